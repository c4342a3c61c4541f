// Attributed text: a UTF-16 string with attribute runs.
//
// Every index, length and range counts UTF-16 code units. Runs are kept coalesced: no run is
// empty and two neighbouring runs never hold equal attributes, so the effective range of an
// index is always the longest one. Ranges outside the text raise fnd::Exception named
// "NSRangeException"; callers check their ranges first.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/foundation/Text.h"

namespace fnd {

// Attribute keys (the platform's names).
namespace AttrKey {
inline constexpr const char* font = "NSFont";
inline constexpr const char* originalFont = "NSOriginalFont";
inline constexpr const char* paragraphStyle = "NSParagraphStyle";
inline constexpr const char* foregroundColor = "NSColor";
inline constexpr const char* backgroundColor = "NSBackgroundColor";
inline constexpr const char* ligature = "NSLigature";
inline constexpr const char* kern = "NSKern";
inline constexpr const char* strikethroughStyle = "NSStrikethrough";
inline constexpr const char* strikethroughColor = "NSStrikethroughColor";
inline constexpr const char* underlineStyle = "NSUnderline";
inline constexpr const char* underlineColor = "NSUnderlineColor";
inline constexpr const char* strokeColor = "NSStrokeColor";
inline constexpr const char* strokeWidth = "NSStrokeWidth";
inline constexpr const char* shadow = "NSShadow";
inline constexpr const char* textEffect = "NSTextEffect";
inline constexpr const char* link = "NSLink";
inline constexpr const char* baselineOffset = "NSBaselineOffset";
inline constexpr const char* obliqueness = "NSObliqueness";
inline constexpr const char* expansion = "NSExpansion";
inline constexpr const char* writingDirection = "NSWritingDirection";
inline constexpr const char* verticalGlyphForm = "NSVerticalGlyphForm";
inline constexpr const char* attachment = "NSAttachment";
// Markdown presentation: inline bit flags (see InlinePresentationIntent in Markdown.h), the
// block structure, and the source of an image.
inline constexpr const char* inlinePresentationIntent = "NSInlinePresentationIntent";
inline constexpr const char* presentationIntent = "NSPresentationIntent";
inline constexpr const char* imageURL = "NSImageURL";
}  // namespace AttrKey

// An embedded object in attributed text (an image, a file). The text holds one
// AttachmentCharacter where it stands, with the attachment under AttrKey::attachment.
// Attachments are reference objects: a value equals only the very same attachment. Editors
// derive their own kinds from it and read them back with AttrValue::asObject<Derived>().
class TextAttachment {
public:
    TextAttachment() = default;
    TextAttachment(const TextAttachment&) = delete;
    TextAttachment& operator=(const TextAttachment&) = delete;
    virtual ~TextAttachment() = default;
};
// The object replacement character that stands for an attachment.
inline constexpr char16_t AttachmentCharacter = u'\uFFFC';

// Underline and strikethrough styles.
inline constexpr std::int64_t UnderlineStyleSingle = 1;

// An attribute value: an integer, a double, a text, a URL (kept as its text), or an object.
// Numbers compare by numeric value (1 equals 1.0); texts and URLs are different kinds even
// with the same characters. Objects compare by identity (`object`: attachments and other
// reference types) or by value (`boxed`: value types with operator==, e.g. a paragraph style).
class AttrValue {
public:
    enum class Kind { integer, real, text, url, object };

    AttrValue(int v) : kind_(Kind::integer), int_(v) {}
    AttrValue(long v) : kind_(Kind::integer), int_(v) {}
    AttrValue(long long v) : kind_(Kind::integer), int_(v) {}
    AttrValue(double v) : kind_(Kind::real), real_(v) {}
    AttrValue(std::string text) : kind_(Kind::text), text_(std::move(text)) {}   // UTF-8
    AttrValue(const char* text) : AttrValue(std::string(text)) {}
    AttrValue(std::u16string_view text) : AttrValue(u8(text)) {}
    static AttrValue url(std::string text) {
        AttrValue v(std::move(text));
        v.kind_ = Kind::url;
        return v;
    }

    // A reference object, equal only to itself. A pointer to const can be read back only as
    // const. A null pointer is refused (std::invalid_argument). Text attachments of any
    // derived kind are kept as TextAttachment, so that every reader finds them.
    template <class T>
    static AttrValue object(std::shared_ptr<T> p) {
        if constexpr (isAttachment<T>) return makeObject<AttachmentBase<T>>(std::move(p), nullptr);
        else return makeObject<T>(std::move(p), nullptr);
    }
    // A value kept in a shared box, equal to any box of the same type holding an equal value.
    template <class T>
    static AttrValue boxed(T value) {
        using U = std::remove_cv_t<T>;
        return makeObject<const U>(std::make_shared<const U>(std::move(value)), [](const void* a, const void* b) {
            return *static_cast<const U*>(a) == *static_cast<const U*>(b);
        });
    }

    Kind kind() const { return kind_; }
    // Exact-kind accessors: null when the kind differs.
    const std::int64_t* asInt() const { return kind_ == Kind::integer ? &int_ : nullptr; }
    const double* asDouble() const { return kind_ == Kind::real ? &real_ : nullptr; }
    const std::string* asText() const { return kind_ == Kind::text ? &text_ : nullptr; }
    const std::string* asURL() const { return kind_ == Kind::url ? &text_ : nullptr; }
    // An integer or a double as a double.
    std::optional<double> number() const;
    // The object when it was stored with type T (a const-stored object only as const T). A
    // text attachment is found as TextAttachment or as the derived kind it was made as.
    template <class T>
    std::shared_ptr<T> asObject() const {
        if constexpr (isAttachment<T>) {
            return std::dynamic_pointer_cast<T>(exactObject<AttachmentBase<T>>());
        } else {
            return exactObject<T>();
        }
    }
    // The object's address (identity), null for other kinds.
    const void* objectIdentity() const { return kind_ == Kind::object ? object_.get() : nullptr; }

    bool operator==(const AttrValue& o) const;

    // A short printed form for logs and test failures: 12, 1.5, "text", <url>, object@0x...
    std::string description() const;

private:
    using Equal = bool (*)(const void*, const void*);
    template <class T>
    static constexpr bool isAttachment = std::is_base_of_v<TextAttachment, std::remove_cv_t<T>>;
    template <class T>
    using AttachmentBase = std::conditional_t<std::is_const_v<T>, const TextAttachment, TextAttachment>;

    AttrValue() = default;
    template <class T>
    std::shared_ptr<T> exactObject() const {
        if (kind_ != Kind::object || *type_ != typeid(std::remove_cv_t<T>)) return nullptr;
        if (!std::is_const_v<T> && !mutable_) return nullptr;
        return std::static_pointer_cast<T>(std::const_pointer_cast<void>(object_));
    }
    template <class T>
    static AttrValue makeObject(std::shared_ptr<T> p, Equal eq) {
        if (!p) throwNullObject();
        AttrValue v;
        v.kind_ = Kind::object;
        v.type_ = &typeid(std::remove_cv_t<T>);
        v.mutable_ = !std::is_const_v<T>;
        v.object_ = std::static_pointer_cast<const void>(std::const_pointer_cast<const T>(p));
        v.equal_ = eq;
        return v;
    }
    [[noreturn]] static void throwNullObject();

    Kind kind_ = Kind::integer;
    std::int64_t int_ = 0;
    double real_ = 0;
    std::string text_;
    std::shared_ptr<const void> object_;
    const std::type_info* type_ = nullptr;
    bool mutable_ = false;
    Equal equal_ = nullptr;   // null: identity
};

// Attributes of one run, by key.
using Attributes = std::map<std::string, AttrValue>;
std::string description(const Attributes& attrs);   // "{key = value; ...}"

// Enumeration options (bit flags).
enum EnumerationOptions : unsigned {
    EnumerationNone = 0,
    EnumerationReverse = 1u << 1,
    // Report runs as stored, not merged into the longest range with an equal value.
    EnumerationLongestEffectiveRangeNotRequired = 1u << 20,
};

class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::u16string text, Attributes attrs = {});
    // One AttachmentCharacter holding `attachment` (not null) under AttrKey::attachment.
    static AttributedString withAttachment(std::shared_ptr<TextAttachment> attachment);

    const std::u16string& string() const { return text_; }
    Index length() const { return static_cast<Index>(text_.size()); }

    // Attributes at `index` (< length) and, when asked, the range of that run.
    const Attributes& attributes(Index index, Range* effectiveRange = nullptr) const;
    // The value of `key` at `index` (< length), null when absent, and, when asked, the longest
    // range around `index` over which the value is the same (or absent throughout).
    std::optional<AttrValue> attribute(const std::string& key, Index index,
                                       Range* effectiveRange = nullptr) const;
    // Same, with the effective range limited to `rangeLimit` (which must hold `index`).
    std::optional<AttrValue> attribute(const std::string& key, Index index, Range* longestEffectiveRange,
                                       Range rangeLimit) const;

    AttributedString substring(Range range) const;
    // Whether any run overlapping `range` holds an attachment.
    bool containsAttachments(Range range) const;

    // Calls `block` for each stretch of `range` over which `key`'s value is the same, with
    // the value (null where absent) and the stretch clipped to `range`. With
    // EnumerationLongestEffectiveRangeNotRequired the stretches are the stored runs. The
    // block may change attributes or characters inside the stretch it was given; enumeration
    // goes on after that stretch, shifted by any change of length.
    using AttributeBlock = std::function<void(const AttrValue* value, Range range, bool& stop)>;
    void enumerateAttribute(const std::string& key, Range range, unsigned options,
                            const AttributeBlock& block) const;
    // Calls `block` for each run overlapping `range`, clipped to it.
    using AttributesBlock = std::function<void(const Attributes& attrs, Range range, bool& stop)>;
    void enumerateAttributes(Range range, unsigned options, const AttributesBlock& block) const;

    // Attribute changes over a range.
    void setAttributes(const Attributes& attrs, Range range);
    void addAttribute(const std::string& key, const AttrValue& value, Range range);
    void addAttributes(const Attributes& attrs, Range range);
    void removeAttribute(const std::string& key, Range range);

    // Character changes. Plain text takes the attributes of the first replaced character; for
    // an empty range, those of the character before it, else of the one after it.
    void replaceCharacters(Range range, std::u16string_view text);
    void replaceCharacters(Range range, const AttributedString& text);
    void insert(const AttributedString& text, Index location);
    void deleteCharacters(Range range);
    void append(const AttributedString& text);

    bool operator==(const AttributedString& o) const;

    // The text with each run's attributes: "ab{\n    NSKern = 2;\n}cd{\n}".
    std::string description() const;

private:
    struct Run {
        Index location;
        Index length;
        Attributes attrs;
        bool operator==(const Run&) const = default;
    };

    void checkRange(Range r, const char* operation) const;
    void checkIndex(Index i, const char* operation) const;
    std::size_t runIndex(Index index) const;          // run holding index (< length)
    std::size_t splitAt(Index index);                   // run starting at index (may be runs_.size())
    void mergeAround(std::size_t first, std::size_t last);   // coalesce runs [first-1, last]
    void relocate(std::size_t from);                    // recompute locations from run `from`
    template <class F>
    void modify(Range range, const char* operation, F&& change);

    std::u16string text_;
    std::vector<Run> runs_;   // ordered, no gaps, no empty run, neighbours differ
};

}  // namespace fnd
