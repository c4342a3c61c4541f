/*
 * Implements Value's kind mapping, its equality and the platform-style printed form. Arrays and
 * dictionaries sit behind shared_ptr, so copies of a Value share one collection. description()
 * starts describe() at level 0 outside any collection. describe() then recurses into elements with
 * the nested flag set, which switches scalars to quoted form through quotedText(); data always
 * prints through dataText().
 */
#include "platform/foundation/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/foundation/Date.h"
#include "platform/foundation/Text.h"

namespace fnd {

Value::Value(std::u16string_view s) : v_(u8(s)) {}

// Mirrors the order of the variant alternatives in Value.h, from monostate at index 0 to the
// dictionary pointer at 8, so any reordering there must be repeated here.
Value::Kind Value::kind() const {
    switch (v_.index()) {
        case 0: return Kind::null;
        case 1: return Kind::boolean;
        case 2: return Kind::integer;
        case 3: return Kind::real;
        case 4: return Kind::text;
        case 5: return Kind::date;
        case 6: return Kind::data;
        case 7: return Kind::array;
        default: return Kind::dict;
    }
}

const ValueArray* Value::asArray() const {
    auto p = std::get_if<std::shared_ptr<ValueArray>>(&v_);
    return p ? p->get() : nullptr;
}

const ValueDict* Value::asDict() const {
    auto p = std::get_if<std::shared_ptr<ValueDict>>(&v_);
    return p ? p->get() : nullptr;
}

bool Value::operator==(const Value& o) const {
    if (v_.index() != o.v_.index()) return false;
    // Equal indices mean o holds the same kind, so o.asArray() and o.asDict() are non-null here.
    // Collections compare their contents, because variant equality would compare the shared_ptr
    // addresses.
    if (auto a = asArray()) return *a == *o.asArray();
    if (auto d = asDict()) return *d == *o.asDict();
    return v_ == o.v_;
}

namespace {

// Four spaces per level, so level 2 gives eight.
std::string indent(int level) { return std::string(static_cast<std::size_t>(level) * 4, ' '); }

std::string numberText(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

bool isBareChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A text inside a collection: bare when it holds only ASCII letters and digits, else quoted
// with backslash escapes, non-ASCII characters as "\Uxxxx" UTF-16 units.
std::string quotedText(const std::string& s) {
    // An empty text is never bare, so it prints as "".
    bool bare = !s.empty();
    for (unsigned char c : s)
        if (!isBareChar(c)) bare = false;
    if (bare) return s;
    std::string out = "\"";
    // Works on UTF-16 units, so a character outside the Basic Multilingual Plane prints as two
    // escapes, one per surrogate; "é" gives "\U00e9".
    std::u16string units = u16(s);
    for (char16_t c : units) {
        switch (c) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\n': out += "\\n"; break;
            case u'\t': out += "\\t"; break;
            case u'\r': out += "\\r"; break;
            default:
                // Other control characters and every unit from 0x7f up take the escape form. A
                // unit needs at most four hex digits, so the buffer holds the six characters and
                // terminator.
                if (c < 0x20 || c >= 0x7f) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\U%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string dataText(const std::string& bytes) {
    auto hex = [](const std::string& b, std::size_t from, std::size_t to) {
        std::string out;
        for (std::size_t i = from; i < to; ++i) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(b[i]));
            out += buf;
        }
        return out;
    };
    std::string out = "{length = " + std::to_string(bytes.size()) + ", bytes = 0x";
    // Up to 24 bytes print in full. Longer data prints its first 16 and last 8 bytes around " ...
    // ", so 30 bytes show 24 of them while the length still reads 30.
    if (bytes.size() <= 24) {
        out += hex(bytes, 0, bytes.size());
    } else {
        out += hex(bytes, 0, 16) + " ... " + hex(bytes, bytes.size() - 8, bytes.size());
    }
    return out + "}";
}

// `level` is the indentation level of the value's own opening line.
std::string describe(const Value& v, int level, bool nested) {
    switch (v.kind()) {
        case Value::Kind::null: return "<null>";
        case Value::Kind::boolean: return *v.asBool() ? "1" : "0";
        // Inside a collection a number prints like a text: "1.5" and "-3" come quoted.
        case Value::Kind::integer: return nested ? quotedText(std::to_string(*v.asInt())) : std::to_string(*v.asInt());
        case Value::Kind::real: return nested ? quotedText(numberText(*v.asDouble())) : numberText(*v.asDouble());
        case Value::Kind::text: return nested ? quotedText(*v.asText()) : *v.asText();
        case Value::Kind::date: {
            std::string d = Date{v.asDate()->secondsSince1970}.description();
            return nested ? quotedText(d) : d;
        }
        // Data prints the same way at any depth and is never quoted.
        case Value::Kind::data: return dataText(v.asData()->bytes);
        case Value::Kind::array: {
            const ValueArray& a = *v.asArray();
            // Example: an array of 1 and "a b" at level 0 prints "(", then "    1,", then "    \"a
            // b\"", then ")".
            std::string out = indent(level) + "(\n";
            for (std::size_t i = 0; i < a.size(); ++i) {
                const Value& e = a[i];
                bool coll = e.kind() == Value::Kind::array || e.kind() == Value::Kind::dict;
                // A nested collection indents its own opening line from the level passed, so only
                // scalar elements get the prefix here.
                out += coll ? describe(e, level + 1, true) : indent(level + 1) + describe(e, level + 1, true);
                out += i + 1 < a.size() ? ",\n" : "\n";
            }
            return out + indent(level) + ")";
        }
        case Value::Kind::dict: {
            std::string out = indent(level) + "{\n";
            for (const auto& [k, e] : *v.asDict()) {
                // A nested collection opens on the key's line with its own indentation, as
                // the platform prints it ("key =     {").
                out += indent(level + 1) + quotedText(k) + " = " + describe(e, level + 1, true);
                out += ";\n";
            }
            return out + indent(level) + "}";
        }
    }
    return {};
}

}  // namespace

std::string Value::description() const { return describe(*this, 0, false); }

}  // namespace fnd
