/*
 * Keeps UTF-16 text plus a vector of runs that cover it end to end, and implements attribute
 * values and their equality. Reads find the run holding an index by binary search, then widen or
 * clip it as asked. Attribute edits split runs at the range bounds, change the runs in between,
 * then re-coalesce those runs with their neighbours. Character edits split the same way, splice in
 * the replacement's runs, recompute run locations and coalesce. Every public entry checks its
 * range first and throws Exception "NSRangeException" before changing anything.
 */
#include "platform/foundation/AttributedString.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/foundation/Error.h"

namespace fnd {

namespace {

// Prints a range as "{location, length}", e.g. "{3, 2}".
std::string rangeText(Range r) {
    return "{" + std::to_string(r.location) + ", " + std::to_string(r.length) + "}";
}

std::string shortestDouble(double v) {
    char buf[40];
    // Tries precisions 1 to 17 and keeps the first that reads back as the same double, e.g. 0.1
    // stops at precision 1; 17 significant digits are enough for any finite double.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        double back = 0;
        if (std::sscanf(buf, "%lf", &back) == 1 && back == v) break;
    }
    return buf;
}

const AttrValue* lookup(const Attributes& attrs, const std::string& key) {
    auto it = attrs.find(key);
    return it == attrs.end() ? nullptr : &it->second;
}

bool sameValue(const AttrValue* a, const AttrValue* b) {
    // Two absent values count as the same; absent and present differ.
    if (!a || !b) return a == b;
    return *a == *b;
}

}  // namespace

// ---- AttrValue ----------------------------------------------------------------------------

void AttrValue::throwNullObject() {
    throw std::invalid_argument("AttrValue::object: null object");
}

std::optional<double> AttrValue::number() const {
    // Integers beyond 2^53 lose precision in this conversion.
    if (kind_ == Kind::integer) return static_cast<double>(int_);
    if (kind_ == Kind::real) return real_;
    return std::nullopt;
}

bool AttrValue::operator==(const AttrValue& o) const {
    const bool numeric = kind_ == Kind::integer || kind_ == Kind::real;
    const bool otherNumeric = o.kind_ == Kind::integer || o.kind_ == Kind::real;
    // A number never equals a non-number; two integers compare exactly as integers, mixed kinds as
    // doubles, so 1 equals 1.0.
    if (numeric || otherNumeric) {
        if (!numeric || !otherNumeric) return false;
        if (kind_ == Kind::integer && o.kind_ == Kind::integer) return int_ == o.int_;
        return *number() == *o.number();
    }
    if (kind_ != o.kind_) return false;
    switch (kind_) {
        case Kind::text:
        case Kind::url:
            return text_ == o.text_;
        case Kind::object:
            // The same object is always equal; distinct objects compare by value only when both
            // carry a comparator and were stored with the same type, which holds for boxed values
            // but never for identity objects.
            if (object_ == o.object_) return true;
            if (equal_ && o.equal_ && *type_ == *o.type_) return equal_(object_.get(), o.object_.get());
            return false;
        // Integer and real kinds have already returned above.
        default:
            return false;
    }
}

std::string AttrValue::description() const {
    switch (kind_) {
        case Kind::integer: return std::to_string(int_);
        case Kind::real: return shortestDouble(real_);
        case Kind::text: return "\"" + text_ + "\"";
        case Kind::url: return "<" + text_ + ">";
        case Kind::object: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%p", object_.get());
            return std::string(type_->name()) + "@" + buf;
        }
    }
    return {};
}

std::string description(const Attributes& attrs) {
    std::string out = "{\n";
    for (const auto& [key, value] : attrs) out += "    " + key + " = " + value.description() + ";\n";
    return out + "}";
}

// ---- AttributedString: reading -------------------------------------------------------------

AttributedString::AttributedString(std::u16string text, Attributes attrs) : text_(std::move(text)) {
    // Empty text gets no run, so the run list is empty exactly when the text is, and `attrs` is
    // dropped.
    if (!text_.empty()) runs_.push_back(Run{0, length(), std::move(attrs)});
}

AttributedString AttributedString::withAttachment(std::shared_ptr<TextAttachment> attachment) {
    return AttributedString(std::u16string(1, AttachmentCharacter),
                            {{AttrKey::attachment, AttrValue::object(std::move(attachment))}});
}

void AttributedString::checkRange(Range r, const char* operation) const {
    // The length is tested against the space left after `location` rather than summing them, so a
    // huge location plus length cannot overflow; with length 5, {3, 2} passes and {3, 3} throws.
    if (r.location < 0 || r.length < 0 || r.location > length() || r.length > length() - r.location) {
        throw Exception("NSRangeException", std::string(operation) + ": Range " + rangeText(r) +
                                                " out of bounds; string length " + std::to_string(length()));
    }
}

void AttributedString::checkIndex(Index i, const char* operation) const {
    if (i < 0 || i >= length()) {
        throw Exception("NSRangeException", std::string(operation) + ": Index " + std::to_string(i) +
                                                " out of bounds; string length " + std::to_string(length()));
    }
}

std::size_t AttributedString::runIndex(Index index) const {
    // Finds the first run starting after `index`; the run before it holds `index`. With runs at 0,
    // 4 and 7, index 5 stops at run 2 and yields run 1. Requires 0 <= index < length, so at least
    // one run exists and the first starts at 0.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                               [](Index i, const Run& r) { return i < r.location; });
    return static_cast<std::size_t>(it - runs_.begin()) - 1;
}

const Attributes& AttributedString::attributes(Index index, Range* effectiveRange) const {
    checkIndex(index, "attributes(at:effectiveRange:)");
    const Run& run = runs_[runIndex(index)];
    // Because neighbouring runs never hold equal attributes, this run is already the longest range
    // with these attributes.
    if (effectiveRange) *effectiveRange = Range{run.location, run.length};
    return run.attrs;
}

std::optional<AttrValue> AttributedString::attribute(const std::string& key, Index index,
                                                     Range* effectiveRange) const {
    return attribute(key, index, effectiveRange, Range{0, length()});
}

std::optional<AttrValue> AttributedString::attribute(const std::string& key, Index index,
                                                     Range* longestEffectiveRange, Range rangeLimit) const {
    checkIndex(index, "attribute(_:at:effectiveRange:)");
    checkRange(rangeLimit, "attribute(_:at:longestEffectiveRange:in:)");
    if (index < rangeLimit.location || index >= rangeLimit.end()) {
        throw Exception("NSRangeException", "attribute(_:at:longestEffectiveRange:in:): Index " +
                                                std::to_string(index) + " outside range " + rangeText(rangeLimit));
    }
    const std::size_t at = runIndex(index);
    const AttrValue* value = lookup(runs_[at].attrs, key);
    if (longestEffectiveRange) {
        // Widens across neighbours whose value for `key` matches, even if their other attributes
        // differ, stopping once a run reaches the limit. Runs {0,3}{kern 1}, {3,2}{kern 1, font},
        // {5,4}{} with key kern at index 4 give {0, 5}.
        std::size_t first = at, last = at;
        while (first > 0 && runs_[first].location > rangeLimit.location &&
               sameValue(lookup(runs_[first - 1].attrs, key), value))
            --first;
        while (last + 1 < runs_.size() && runs_[last].location + runs_[last].length < rangeLimit.end() &&
               sameValue(lookup(runs_[last + 1].attrs, key), value))
            ++last;
        // The widened run span is clipped to `rangeLimit`.
        const Index start = std::max(runs_[first].location, rangeLimit.location);
        const Index end = std::min(runs_[last].location + runs_[last].length, rangeLimit.end());
        *longestEffectiveRange = Range{start, end - start};
    }
    // An absent key yields null, and the range then spans neighbours that also lack it.
    if (!value) return std::nullopt;
    return *value;
}

AttributedString AttributedString::substring(Range range) const {
    checkRange(range, "attributedSubstring(from:)");
    AttributedString out;
    out.text_ = text_.substr(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length));
    // An empty substring keeps no runs, matching the empty-text rule.
    if (range.length == 0) return out;
    // Each overlapping run is clipped and shifted to start from 0; clipping leaves attributes
    // untouched, so neighbours still differ.
    for (std::size_t i = runIndex(range.location); i < runs_.size() && runs_[i].location < range.end(); ++i) {
        const Index start = std::max(runs_[i].location, range.location);
        const Index end = std::min(runs_[i].location + runs_[i].length, range.end());
        out.runs_.push_back(Run{start - range.location, end - start, runs_[i].attrs});
    }
    return out;
}

bool AttributedString::containsAttachments(Range range) const {
    checkRange(range, "containsAttachments(in:)");
    // An empty range overlaps no run, and runIndex would be out of range when location equals
    // length.
    if (range.length == 0) return false;
    for (std::size_t i = runIndex(range.location); i < runs_.size() && runs_[i].location < range.end(); ++i) {
        if (runs_[i].attrs.count(AttrKey::attachment)) return true;
    }
    return false;
}

void AttributedString::enumerateAttribute(const std::string& key, Range range, unsigned options,
                                          const AttributeBlock& block) const {
    checkRange(range, "enumerateAttribute(_:in:options:using:)");
    // By default stretches are widened to the longest range with an equal value for `key`.
    const bool longest = !(options & EnumerationLongestEffectiveRangeNotRequired);
    bool stop = false;
    if (options & EnumerationReverse) {
        // Characters before the stretch handed to the block are never moved by a change
        // inside it, so walking backwards needs no adjustment.
        Index pos = range.end();
        const Index start = range.location;
        while (pos > start && !stop) {
            std::size_t r = runIndex(pos - 1);
            const AttrValue* value = lookup(runs_[r].attrs, key);
            // Walks back over previous runs holding the same value, stopping at a run that begins
            // at or before `start`.
            while (longest && r > 0 && runs_[r].location > start &&
                   sameValue(lookup(runs_[r - 1].attrs, key), value))
                --r;
            const Index segStart = std::max(runs_[r].location, start);
            // The block gets its own copy, so changes it makes to the runs cannot alter or
            // invalidate the value it is reading.
            std::optional<AttrValue> copy;
            if (value) copy = *value;
            block(copy ? &*copy : nullptr, Range{segStart, pos - segStart}, stop);
            pos = segStart;
        }
        return;
    }
    Index pos = range.location;
    Index end = range.end();
    while (pos < end && !stop) {
        std::size_t r = runIndex(pos);
        const AttrValue* value = lookup(runs_[r].attrs, key);
        while (longest && r + 1 < runs_.size() && runs_[r].location + runs_[r].length < end &&
               sameValue(lookup(runs_[r + 1].attrs, key), value))
            ++r;
        const Index segEnd = std::min(runs_[r].location + runs_[r].length, end);
        std::optional<AttrValue> copy;
        if (value) copy = *value;
        // The length change made by the block shifts both the next position and the end. Given
        // stretch {2, 3} replaced by five characters, delta is 2, so the walk resumes at 7 and the
        // end moves 2 later.
        const Index before = length();
        block(copy ? &*copy : nullptr, Range{pos, segEnd - pos}, stop);
        const Index delta = length() - before;
        pos = segEnd + delta;
        end += delta;
    }
}

void AttributedString::enumerateAttributes(Range range, unsigned options, const AttributesBlock& block) const {
    checkRange(range, "enumerateAttributes(in:options:using:)");
    bool stop = false;
    if (options & EnumerationReverse) {
        Index pos = range.end();
        while (pos > range.location && !stop) {
            // Reverse walks report each stored run clipped to the range, with no length
            // adjustment.
            const Run& run = runs_[runIndex(pos - 1)];
            const Index segStart = std::max(run.location, range.location);
            // Copied so edits made by the block to this string cannot change or invalidate the map
            // being read.
            const Attributes copy = run.attrs;
            block(copy, Range{segStart, pos - segStart}, stop);
            pos = segStart;
        }
        return;
    }
    Index pos = range.location;
    Index end = range.end();
    while (pos < end && !stop) {
        const Run& run = runs_[runIndex(pos)];
        const Index segEnd = std::min(run.location + run.length, end);
        const Attributes copy = run.attrs;
        const Index before = length();
        block(copy, Range{pos, segEnd - pos}, stop);
        const Index delta = length() - before;
        pos = segEnd + delta;
        end += delta;
    }
}

bool AttributedString::operator==(const AttributedString& o) const {
    // Run lists are coalesced, so equal text with equal attributes gives equal lists; AttrValue
    // equality lets 1 and 1.0 match.
    return text_ == o.text_ && runs_ == o.runs_;
}

std::string AttributedString::description() const {
    std::string out;
    for (const Run& run : runs_) {
        out += u8(std::u16string_view(text_).substr(static_cast<std::size_t>(run.location),
                                                    static_cast<std::size_t>(run.length)));
        out += fnd::description(run.attrs);
    }
    return out;
}

// ---- AttributedString: changing ------------------------------------------------------------

std::size_t AttributedString::splitAt(Index index) {
    // No run starts at or past the end, so runs_.size() is returned as the end bound.
    if (index >= length()) return runs_.size();
    const std::size_t i = runIndex(index);
    Run& run = runs_[i];
    if (run.location == index) return i;
    // Head and tail keep the same attributes, breaking the neighbours-differ rule until
    // mergeAround runs. Run {2, 5} split at 4 becomes {2, 2} and {4, 3}, returning the tail's
    // index.
    Run tail{index, run.location + run.length - index, run.attrs};
    run.length = index - run.location;
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
    return i + 1;
}

void AttributedString::mergeAround(std::size_t first, std::size_t last) {
    if (runs_.empty()) return;
    // Includes the run before `first` and the run at `last`, the first run after the changed span,
    // since either may now equal a changed run; `last` may be runs_.size(), hence the clamp.
    const std::size_t lo = first > 0 ? first - 1 : 0;
    const std::size_t hi = std::min(last, runs_.size() - 1);
    if (lo >= hi) return;
    std::size_t w = lo;
    // Compacts in place: a run equal to the last kept one adds its length to it, otherwise it
    // moves down to the next slot. Runs A, B, A with B turned into A, first 1, last 2, merge into
    // one run; kept runs already start earliest, so locations stay right.
    for (std::size_t r = lo + 1; r <= hi; ++r) {
        if (runs_[r].attrs == runs_[w].attrs) {
            runs_[w].length += runs_[r].length;
        } else if (++w != r) {
            runs_[w] = std::move(runs_[r]);
        }
    }
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(w) + 1,
                runs_.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
}

void AttributedString::relocate(std::size_t from) {
    // Locations restart from the end of the preceding run; after a splice the inserted runs still
    // carry the replacement's 0-based locations.
    Index loc = from == 0 ? 0 : runs_[from - 1].location + runs_[from - 1].length;
    for (std::size_t i = from; i < runs_.size(); ++i) {
        runs_[i].location = loc;
        loc += runs_[i].length;
    }
}

template <class F>
void AttributedString::modify(Range range, const char* operation, F&& change) {
    checkRange(range, operation);
    // An empty range changes nothing and is left unsplit.
    if (range.length == 0) return;
    const std::size_t first = splitAt(range.location);
    // The second split lands at or after `first`, so its insertion does not move the run at
    // `first`.
    const std::size_t last = splitAt(range.end());
    for (std::size_t i = first; i < last; ++i) change(runs_[i].attrs);
    mergeAround(first, last);
}

void AttributedString::setAttributes(const Attributes& attrs, Range range) {
    modify(range, "setAttributes(_:range:)", [&](Attributes& a) { a = attrs; });
}

void AttributedString::addAttribute(const std::string& key, const AttrValue& value, Range range) {
    modify(range, "addAttribute(_:value:range:)", [&](Attributes& a) { a.insert_or_assign(key, value); });
}

void AttributedString::addAttributes(const Attributes& attrs, Range range) {
    modify(range, "addAttributes(_:range:)", [&](Attributes& a) {
        for (const auto& [key, value] : attrs) a.insert_or_assign(key, value);
    });
}

void AttributedString::removeAttribute(const std::string& key, Range range) {
    modify(range, "removeAttribute(_:range:)", [&](Attributes& a) { a.erase(key); });
}

void AttributedString::replaceCharacters(Range range, const AttributedString& replacement) {
    checkRange(range, "replaceCharacters(in:with:)");
    // Replacing with itself works on a copy, because the splice below reads the replacement's runs
    // while editing runs_.
    if (&replacement == this) {
        const AttributedString copy = replacement;
        replaceCharacters(range, copy);
        return;
    }
    const std::size_t first = splitAt(range.location);
    const std::size_t last = splitAt(range.end());
    // For an empty range both splits give the same index and nothing is erased; inserting at the
    // string's end uses index runs_.size().
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs_.begin() + static_cast<std::ptrdiff_t>(last));
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(first), replacement.runs_.begin(),
                 replacement.runs_.end());
    text_.replace(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length),
                  replacement.text_);
    relocate(first);
    // Coalesces the inserted runs with each other and with the runs on both sides; when the whole
    // text is deleted the list is empty and nothing merges.
    mergeAround(first, first + replacement.runs_.size());
}

void AttributedString::replaceCharacters(Range range, std::u16string_view text) {
    checkRange(range, "replaceCharacters(in:with:)");
    Attributes inherited;
    // Empty text needs no attributes, because an empty replacement has no runs. Inserting into
    // "ab" at 2 takes the attributes at index 1; an empty receiver gives none.
    if (!text.empty()) {
        if (range.length > 0) inherited = attributes(range.location);
        else if (range.location > 0) inherited = attributes(range.location - 1);
        else if (length() > 0) inherited = attributes(0);
    }
    replaceCharacters(range, AttributedString(std::u16string(text), std::move(inherited)));
}

void AttributedString::insert(const AttributedString& text, Index location) {
    // Unlike checkIndex, location may equal the length, which appends.
    if (location < 0 || location > length()) {
        throw Exception("NSRangeException", "insert(_:at:): Index " + std::to_string(location) +
                                                " out of bounds; string length " + std::to_string(length()));
    }
    replaceCharacters(Range{location, 0}, text);
}

void AttributedString::deleteCharacters(Range range) {
    checkRange(range, "deleteCharacters(in:)");
    // Replacing with an empty string removes the characters and their runs.
    replaceCharacters(range, AttributedString());
}

void AttributedString::append(const AttributedString& text) {
    replaceCharacters(Range{length(), 0}, text);
}

}  // namespace fnd
