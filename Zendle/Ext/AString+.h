// Range-checked editing of attributed text. Every operation that takes a range checks it
// against the current text first; a range that does not fit is reported through `er` with
// the operation's message and the edit is skipped (the text stays as it was). Positions and
// lengths count UTF-16 code units.
//
// The platform's immutable and mutable attributed texts are one value type here
// (fnd::AttributedString): the read operations take it by const reference, the edits by
// reference and change it in place.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Zendle/Helper/ImageAttachment.h"
#include "platform/foundation/AttributedString.h"

namespace zendle {

// ---- Reading ----

// The whole text: {0, length}.
fnd::Range range(const fnd::AttributedString& s);
// Whether `range` fits: location >= 0, length >= 0 and location + length <= the length. A
// negative length is reported ("containsRange range:{r} length < 0"); a negative location is
// refused silently.
bool containsRange(const fnd::AttributedString& s, fnd::Range range);
// The attributed substring; the whole text when the range does not fit.
fnd::AttributedString substring(const fnd::AttributedString& s, fnd::Range range);
// A copy to edit. (Every fnd::AttributedString can be edited, so no text is reported as
// immutable here.)
fnd::AttributedString mutable_(const fnd::AttributedString& s);

// The runs of one attribute over `range` (fnd::AttributedString::enumerateAttribute). The
// block is never called when the range does not fit, nor for the attachment key when the
// range holds no attachment.
void enumAttr(const fnd::AttributedString& s, const std::string& key, fnd::Range range, unsigned options,
              const fnd::AttributedString::AttributeBlock& block);
// The runs of all attributes over `range`.
void enumAttrs(const fnd::AttributedString& s, fnd::Range range, unsigned options,
               const fnd::AttributedString::AttributesBlock& block);
// Whether any run in `range` (the whole text when none) has a value for `key`.
bool hasAttr(const fnd::AttributedString& s, const std::string& key, std::optional<fnd::Range> range = std::nullopt);

// Where `sought` stands: the location of the first attachment run holding that very
// ImageAttachment, none when the text does not hold it.
std::optional<fnd::Index> rangeOfImageAttachment(const fnd::AttributedString& s,
                                                 const std::shared_ptr<ImageAttachment>& sought);

// ---- Editing in place ----

// Over `range`, the whole text when none.
void addAttrs(fnd::AttributedString& s, const fnd::Attributes& attrs, std::optional<fnd::Range> range = std::nullopt);
void addAttr(fnd::AttributedString& s, const std::string& key, const fnd::AttrValue& value,
             std::optional<fnd::Range> range = std::nullopt);
void removeAttr(fnd::AttributedString& s, const std::string& key, fnd::Range range);
// Removes each key in list order; answers `s`.
fnd::AttributedString& removeAttrs(fnd::AttributedString& s, const std::vector<std::string>& keys, fnd::Range range);
// removeAttrs with removeAllAttrsKeys: every styling key, but not the attachment, so an image
// keeps its attachment.
fnd::AttributedString& removeAllAttrs(fnd::AttributedString& s, fnd::Range range);
extern const std::vector<std::string> removeAllAttrsKeys;

void deleteChars(fnd::AttributedString& s, fnd::Range range);
// Replaces the characters in `range`. Plain text takes the attributes of the first replaced
// character (fnd::AttributedString::replaceCharacters).
void replaceRange(fnd::AttributedString& s, fnd::Range range, const fnd::AttributedString& with);
void replaceRange(fnd::AttributedString& s, fnd::Range range, std::u16string_view with);
// Inserts the attachment (not null), wrapped by astrWithAttachment, before the character at
// `loc`; a location at or past the end appends it; a negative one is reported and taken as 0.
void insert(fnd::AttributedString& s, std::shared_ptr<ImageAttachment> imageAttachment, fnd::Index loc);

// ---- Joining ----
// `left += right` appends to `left` and answers it (the join that changes its left operand).
// The `+` forms answer a new text and leave both operands as they were; plain text joins
// without attributes.
fnd::AttributedString& operator+=(fnd::AttributedString& left, const fnd::AttributedString& right);
fnd::AttributedString operator+(const fnd::AttributedString& left, const fnd::AttributedString& right);
fnd::AttributedString operator+(std::u16string_view left, const fnd::AttributedString& right);
fnd::AttributedString operator+(const fnd::AttributedString& left, std::u16string_view right);

}  // namespace zendle
