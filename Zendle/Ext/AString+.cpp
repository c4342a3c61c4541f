/*
 * Wraps the platform attributed string's range-taking calls behind one bounds check,
 * containsRange. A bad range is reported through er and goes no further. Readers then return a
 * neutral result (the input string, false, nullopt, or no callbacks), and mutators leave the
 * string unchanged. An omitted range means the whole string. The operators add appending and
 * concatenation of attributed strings with each other and with UTF-16 text.
 */
#include "Zendle/Ext/AString+.h"

#include <utility>

#include "Zendle/Helper/MarkStyles.h"
#include "Zendle/Utils/Report.h"

namespace zendle {

namespace Key = fnd::AttrKey;
using fnd::AttributedString;
using fnd::Range;

namespace {

// Converts the UTF-16 contents to UTF-8 for report messages.
std::string text(const AttributedString& s) { return fnd::u8(s.string()); }

}  // namespace

// The attachment key is not in this list, so removeAllAttrs leaves embedded images in place.
const std::vector<std::string> removeAllAttrsKeys = {
    Key::originalFont,     Key::font,           Key::paragraphStyle,     Key::foregroundColor,
    Key::backgroundColor,  Key::ligature,       Key::kern,               Key::strikethroughStyle,
    Key::underlineStyle,   Key::strokeColor,    Key::strokeWidth,        Key::shadow,
    Key::textEffect,       Key::link,           Key::baselineOffset,     Key::underlineColor,
    Key::strikethroughColor, Key::obliqueness,  Key::expansion,          Key::writingDirection,
    Key::verticalGlyphForm,
};

Range range(const AttributedString& s) { return Range{0, s.length()}; }

// A negative length is reported, while a negative location just fails. Checking length first keeps
// s.length() - r.length non-negative and avoids adding location and length. For a length-10
// string, {8,2} passes and {9,2} fails.
bool containsRange(const AttributedString& s, Range r) {
    if (r.length < 0) {
        er("containsRange range:" + fnd::toString(r) + " length < 0");
        return false;
    }
    if (r.location < 0) return false;
    return r.length <= s.length() && r.location <= s.length() - r.length;
}

AttributedString substring(const AttributedString& s, Range r) {
    if (!containsRange(s, r)) {
        er("substring range outOfBound:" + fnd::toString(r));
        // A bad range yields the whole input, not an empty string.
        return s;
    }
    return s.substring(r);
}

AttributedString mutable_(const AttributedString& s) { return s; }

void enumAttr(const AttributedString& s, const std::string& key, Range r, unsigned options,
              const AttributedString::AttributeBlock& block) {
    if (!containsRange(s, r)) {
        er("enumAttr outOfRange with range:" + fnd::toString(r) + " self.string:" + text(s));
        return;
    }
    // When the range holds no attachments, the block is never called.
    if (key == Key::attachment && !s.containsAttachments(r)) return;
    s.enumerateAttribute(key, r, options, block);
}

void enumAttrs(const AttributedString& s, Range r, unsigned options, const AttributedString::AttributesBlock& block) {
    if (!containsRange(s, r)) {
        er("enumAttrs outOfRange with range:" + fnd::toString(r) + " self.string:" + text(s));
        return;
    }
    s.enumerateAttributes(r, options, block);
}

bool hasAttr(const AttributedString& s, const std::string& key, std::optional<Range> r) {
    bool found = false;
    // Stops at the first run whose value is present, so a run without the attribute does not
    // count.
    enumAttr(s, key, r.value_or(range(s)), fnd::EnumerationNone, [&](const fnd::AttrValue* value, Range, bool& stop) {
        if (value) {
            found = true;
            stop = true;
        }
    });
    return found;
}

std::optional<fnd::Index> rangeOfImageAttachment(const AttributedString& s, const std::shared_ptr<ImageAttachment>& sought) {
    std::optional<fnd::Index> location;
    // Compares pointer identity, not image contents, and reports the location of the first run
    // holding that object.
    enumAttr(s, Key::attachment, range(s), fnd::EnumerationNone, [&](const fnd::AttrValue* value, Range r, bool& stop) {
        if (!value) return;
        const auto image = value->asObject<const ImageAttachment>();
        if (image && image == sought) {
            location = r.location;
            stop = true;
        }
    });
    return location;
}

void addAttrs(AttributedString& s, const fnd::Attributes& attrs, std::optional<Range> r) {
    const Range target = r.value_or(range(s));
    if (!containsRange(s, target)) {
        er("addAttrs range outOfBound:" + fnd::toString(target));
        return;
    }
    s.addAttributes(attrs, target);
}

void addAttr(AttributedString& s, const std::string& key, const fnd::AttrValue& value, std::optional<Range> r) {
    const Range target = r.value_or(range(s));
    if (!containsRange(s, target)) {
        er("addAttr range outOfBound:" + fnd::toString(target));
        return;
    }
    s.addAttribute(key, value, target);
}

void removeAttr(AttributedString& s, const std::string& key, Range r) {
    if (!containsRange(s, r)) {
        er("removeAttr range outOfBound:" + fnd::toString(r));
        return;
    }
    s.removeAttribute(key, r);
}

AttributedString& removeAttrs(AttributedString& s, const std::vector<std::string>& keys, Range r) {
    if (!containsRange(s, r)) {
        er("removeAttrs range outOfBound:" + fnd::toString(r));
        return s;
    }
    for (const std::string& key : keys) s.removeAttribute(key, r);
    return s;
}

AttributedString& removeAllAttrs(AttributedString& s, Range r) { return removeAttrs(s, removeAllAttrsKeys, r); }

void deleteChars(AttributedString& s, Range r) {
    if (!containsRange(s, r)) {
        er("deleteChars range outOfBound:" + fnd::toString(r));
        return;
    }
    s.deleteCharacters(r);
}

void replaceRange(AttributedString& s, Range r, const AttributedString& with) {
    if (!containsRange(s, r)) {
        er("replaceRange outOfRange range:" + fnd::toString(r) + " self:" + s.description());
        return;
    }
    s.replaceCharacters(r, with);
}

void replaceRange(AttributedString& s, Range r, std::u16string_view with) {
    if (!containsRange(s, r)) {
        er("replaceRange outOfRange range:" + fnd::toString(r) + " self:" + s.description());
        return;
    }
    s.replaceCharacters(r, with);
}

void insert(AttributedString& s, std::shared_ptr<ImageAttachment> imageAttachment, fnd::Index loc) {
    const AttributedString wrapped = astrWithAttachment(std::move(imageAttachment));
    // A negative location is reported and clamped to 0, and a location at or past the end appends
    // instead of replacing.
    if (loc < 0) {
        er("insert imageAttachment loc < 0! loc:" + std::to_string(loc));
        loc = 0;
    }
    if (loc >= s.length()) {
        s.append(wrapped);
    } else {
        // A zero-length range inserts at loc without removing any characters.
        s.replaceCharacters(Range{loc, 0}, wrapped);
    }
}

AttributedString& operator+=(AttributedString& left, const AttributedString& right) {
    left.append(right);
    return left;
}

AttributedString operator+(const AttributedString& left, const AttributedString& right) {
    AttributedString joined = left;
    joined.append(right);
    return joined;
}

AttributedString operator+(std::u16string_view left, const AttributedString& right) {
    // The UTF-16 text becomes an attributed string with no attributes before the right side is
    // appended.
    AttributedString joined{std::u16string(left)};
    joined.append(right);
    return joined;
}

AttributedString operator+(const AttributedString& left, std::u16string_view right) {
    AttributedString joined = left;
    joined.append(AttributedString(std::u16string(right)));
    return joined;
}

}  // namespace zendle
