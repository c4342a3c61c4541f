// The general pasteboard: a list of items, each a map of type identifier -> bytes. Text is
// kept as UTF-8 under "public.utf8-plain-text"; images as their encoded bytes under
// "public.png" or "public.jpeg". The storage is a replaceable backend (in memory by
// default; the host plugs in the desktop clipboard). Safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {

using PasteboardBytes = std::vector<std::uint8_t>;
// One pasteboard item: its representations by type identifier.
using PasteboardItem = std::map<std::string, PasteboardBytes>;

// Type identifiers the application uses.
namespace PasteboardType {
inline constexpr const char* plainText = "public.utf8-plain-text";
inline constexpr const char* utf16PlainText = "public.utf16-plain-text";
inline constexpr const char* text = "public.text";
inline constexpr const char* url = "public.url";
inline constexpr const char* image = "public.image";
inline constexpr const char* png = "public.png";
inline constexpr const char* jpeg = "public.jpeg";
}  // namespace PasteboardType

// Whether a type identifier names text / an image (the types that conform to them).
bool isTextType(const std::string& type);
bool isImageType(const std::string& type);

// Where the items live. Every call replaces or reads the whole list.
class PasteboardBackend {
public:
    virtual ~PasteboardBackend() = default;
    virtual std::vector<PasteboardItem> items() const = 0;
    virtual void setItems(std::vector<PasteboardItem> items) = 0;
    // Bumped by every change (including changes made outside the application).
    virtual std::int64_t changeCount() const = 0;
};

class MemoryPasteboardBackend : public PasteboardBackend {
public:
    std::vector<PasteboardItem> items() const override;
    void setItems(std::vector<PasteboardItem> items) override;
    std::int64_t changeCount() const override;

private:
    mutable std::mutex mutex_;
    std::vector<PasteboardItem> items_;
    std::int64_t changeCount_ = 0;
};

class Pasteboard {
public:
    // The process-wide general pasteboard.
    static std::shared_ptr<Pasteboard> general();

    explicit Pasteboard(std::shared_ptr<PasteboardBackend> backend = nullptr);  // null: in memory

    void setBackend(std::shared_ptr<PasteboardBackend> backend);  // null: a fresh in-memory one
    std::shared_ptr<PasteboardBackend> backend() const;

    // ---- Items ----
    std::vector<PasteboardItem> items() const;
    void setItems(std::vector<PasteboardItem> items);
    void addItems(std::vector<PasteboardItem> items);
    std::size_t numberOfItems() const;
    std::int64_t changeCount() const;

    // The types of the first item (empty when there is none).
    std::vector<std::string> types() const;
    // Whether any item holds one of the types.
    bool containsTypes(const std::vector<std::string>& types) const;
    // The first item's bytes of a type; replacing the pasteboard with one item of one type.
    std::optional<PasteboardBytes> dataForType(const std::string& type) const;
    void setData(PasteboardBytes data, const std::string& type);

    // ---- Text ----
    bool hasStrings() const;
    // The text of the first item holding text.
    std::optional<std::u16string> string() const;
    std::vector<std::u16string> strings() const;
    // Replaces the contents with one text item (an empty text still makes an item).
    void setString(const std::u16string& s);
    void setStrings(const std::vector<std::u16string>& ss);

    // ---- Images (encoded bytes) ----
    bool hasImages() const;
    // The encoded bytes of every item holding a PNG or JPEG (PNG preferred within an item).
    std::vector<PasteboardBytes> imageData() const;
    std::optional<PasteboardBytes> firstImageData() const;
    // Replaces the contents with one item per image, each {type: bytes} (type png or jpeg).
    void setImageData(const std::vector<std::pair<std::string, PasteboardBytes>>& images);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<PasteboardBackend> backend_;
};

}  // namespace ui
