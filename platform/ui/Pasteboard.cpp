/*
 * Reads and writes go through a backend that swaps the whole item list at once, so each call works
 * on a full copy. The Pasteboard mutex guards only which backend is current; the in-memory backend
 * has its own lock around its list and counter. Text readers search each item's types in
 * kTextTypes order, decoding UTF-16 or UTF-8. Image readers take PNG before JPEG. Every setter
 * replaces the whole list, and addItems reads, appends and writes back.
 */
#include "platform/ui/Pasteboard.h"

#include <algorithm>

#include "platform/foundation/Text.h"

namespace ui {

namespace {

PasteboardBytes bytesOf(const std::string& s) { return PasteboardBytes(s.begin(), s.end()); }

// Text types in the order they are read.
const char* const kTextTypes[] = {PasteboardType::plainText, "public.plain-text", PasteboardType::utf16PlainText,
                                  PasteboardType::text, PasteboardType::url};

std::optional<std::u16string> textOf(const PasteboardItem& item) {
    for (const char* type : kTextTypes) {
        auto it = item.find(type);
        if (it == item.end()) continue;
        const PasteboardBytes& b = it->second;
        if (std::string(type) == PasteboardType::utf16PlainText) {
            std::u16string out;
            // Pairs bytes low byte first; an odd trailing byte is dropped, so 5 bytes give 2
            // characters.
            for (std::size_t i = 0; i + 1 < b.size(); i += 2)
                out.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));  // little-endian
            return out;
        }
        // Every other text type, URL included, is read as UTF-8 bytes.
        return fnd::u16(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    return std::nullopt;
}

std::optional<PasteboardBytes> imageOf(const PasteboardItem& item) {
    for (const char* type : {PasteboardType::png, PasteboardType::jpeg}) {
        auto it = item.find(type);
        if (it != item.end()) return it->second;
    }
    return std::nullopt;
}

}  // namespace

bool isTextType(const std::string& type) {
    return std::any_of(std::begin(kTextTypes), std::end(kTextTypes), [&](const char* t) { return type == t; });
}

bool isImageType(const std::string& type) {
    // Wider than imageOf: TIFF, HEIC or GIF entries make hasImages true, while imageData and
    // firstImageData return only PNG or JPEG bytes.
    return type == PasteboardType::image || type == PasteboardType::png || type == PasteboardType::jpeg ||
           type == "public.tiff" || type == "public.heic" || type == "com.compuserve.gif";
}

// ---- MemoryPasteboardBackend ----

std::vector<PasteboardItem> MemoryPasteboardBackend::items() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_;
}

void MemoryPasteboardBackend::setItems(std::vector<PasteboardItem> items) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_ = std::move(items);
    // Every setItems bumps the counter, even when the new list is empty or equal to the old one.
    ++changeCount_;
}

std::int64_t MemoryPasteboardBackend::changeCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return changeCount_;
}

// ---- Pasteboard ----

std::shared_ptr<Pasteboard> Pasteboard::general() {
    // One instance per process, made on first call; it stays in memory until setBackend is called.
    static auto board = std::make_shared<Pasteboard>();
    return board;
}

Pasteboard::Pasteboard(std::shared_ptr<PasteboardBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_shared<MemoryPasteboardBackend>()) {}

void Pasteboard::setBackend(std::shared_ptr<PasteboardBackend> backend) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Together with the constructor, this keeps backend_ from ever being null.
    backend_ = backend ? std::move(backend) : std::make_shared<MemoryPasteboardBackend>();
}

std::shared_ptr<PasteboardBackend> Pasteboard::backend() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return backend_;
}

// The backend pointer is copied under the lock and called outside it, so mutex_ is not held during
// backend calls.
std::vector<PasteboardItem> Pasteboard::items() const { return backend()->items(); }

void Pasteboard::setItems(std::vector<PasteboardItem> items) { backend()->setItems(std::move(items)); }

// Two separate backend calls: read the list, then write it back with the new items appended. The
// change count rises once for the write.
void Pasteboard::addItems(std::vector<PasteboardItem> items) {
    auto b = backend();
    auto all = b->items();
    all.insert(all.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    b->setItems(std::move(all));
}

std::size_t Pasteboard::numberOfItems() const { return items().size(); }

std::int64_t Pasteboard::changeCount() const { return backend()->changeCount(); }

std::vector<std::string> Pasteboard::types() const {
    auto all = items();
    std::vector<std::string> out;
    // Only the first item's types are listed.
    if (!all.empty())
        for (const auto& [type, bytes] : all.front()) out.push_back(type);
    return out;
}

bool Pasteboard::containsTypes(const std::vector<std::string>& types) const {
    for (const auto& item : items())
        for (const auto& t : types)
            if (item.count(t)) return true;
    return false;
}

std::optional<PasteboardBytes> Pasteboard::dataForType(const std::string& type) const {
    auto all = items();
    if (all.empty()) return std::nullopt;
    auto it = all.front().find(type);
    if (it == all.front().end()) return std::nullopt;
    return it->second;
}

void Pasteboard::setData(PasteboardBytes data, const std::string& type) {
    // Every other item and type is cleared.
    setItems({PasteboardItem{{type, std::move(data)}}});
}

bool Pasteboard::hasStrings() const {
    for (const auto& item : items())
        if (textOf(item)) return true;
    return false;
}

std::optional<std::u16string> Pasteboard::string() const {
    for (const auto& item : items())
        if (auto t = textOf(item)) return t;
    return std::nullopt;
}

std::vector<std::u16string> Pasteboard::strings() const {
    std::vector<std::u16string> out;
    for (const auto& item : items())
        if (auto t = textOf(item)) out.push_back(std::move(*t));
    return out;
}

void Pasteboard::setString(const std::u16string& s) { setStrings({s}); }

void Pasteboard::setStrings(const std::vector<std::u16string>& ss) {
    std::vector<PasteboardItem> all;
    // Each string becomes its own item holding only UTF-8 under plainText; an empty list clears
    // the pasteboard.
    for (const auto& s : ss) all.push_back({{PasteboardType::plainText, bytesOf(fnd::u8(s))}});
    setItems(std::move(all));
}

bool Pasteboard::hasImages() const {
    for (const auto& item : items())
        for (const auto& [type, bytes] : item)
            if (isImageType(type)) return true;
    return false;
}

std::vector<PasteboardBytes> Pasteboard::imageData() const {
    std::vector<PasteboardBytes> out;
    for (const auto& item : items())
        if (auto b = imageOf(item)) out.push_back(std::move(*b));
    return out;
}

std::optional<PasteboardBytes> Pasteboard::firstImageData() const {
    for (const auto& item : items())
        if (auto b = imageOf(item)) return b;
    return std::nullopt;
}

void Pasteboard::setImageData(const std::vector<std::pair<std::string, PasteboardBytes>>& images) {
    std::vector<PasteboardItem> all;
    // The type is stored as given. A type other than png or jpeg is kept, but imageData does not
    // return it.
    for (const auto& [type, bytes] : images) all.push_back({{type, bytes}});
    setItems(std::move(all));
}

}  // namespace ui
