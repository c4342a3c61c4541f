/*
 * Turns a Value into tagged JSON text and back so that each kind returns exactly as stored: every
 * node is an array whose first element is a one-letter tag and whose second, when present, is the
 * payload. toStored recurses through arrays and dictionaries to build the tree and
 * encodeStoredValue dumps it; decodeStoredValue parses without exceptions and fromStored walks the
 * tree back, failing the whole decode at the first malformed node. Texts and dictionary keys go
 * through textJson and textOf, which fall back to hex when the bytes are not valid UTF-8.
 */
#include "platform/foundation/StoredValue.h"

#include <cmath>
#include <limits>

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace fnd {

namespace {

// ---- Stored form of a value: tagged JSON, so every kind comes back as it went in ----
// ["n"], ["b",true], ["i",7], ["r",7.5] or ["r","nan"|"inf"|"-inf"], ["s","text"],
// ["S","<hex>"] (text that is not UTF-8), ["t",seconds], ["x","<hex>"] (data), ["a",[...]],
// ["o",[[key,value],...]] (keys as ["s",..]/["S",..] so any bytes survive).

std::string hexOf(const std::string& bytes) {
    // Lowercase hex, high nibble first: byte 0xA5 becomes "a5", so the output is twice as long as
    // the input.
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

// An odd length or any character outside 0-9 and a-f, uppercase included, fails the whole decode;
// "a5" gives the single byte 0xA5.
std::optional<std::string> bytesOfHex(const std::string& hex) {
    if (hex.size() % 2) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int h = nibble(hex[i]), l = nibble(hex[i + 1]);
        if (h < 0 || l < 0) return std::nullopt;
        out += static_cast<char>(h * 16 + l);
    }
    return out;
}

Json textJson(const std::string& s) {
    // JSON text must be valid UTF-8, so other byte strings are stored as hex under tag "S" and
    // come back byte for byte.
    return isValidUtf8(s) ? Json::array({"s", s}) : Json::array({"S", hexOf(s)});
}

std::optional<std::string> textOf(const Json& j) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_string() || !j[1].is_string()) return std::nullopt;
    if (j[0] == "s") return j[1].get<std::string>();
    if (j[0] == "S") return bytesOfHex(j[1].get<std::string>());
    return std::nullopt;
}

Json toStored(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::null: return Json::array({"n"});
        case Value::Kind::boolean: return Json::array({"b", *v.asBool()});
        case Value::Kind::integer: return Json::array({"i", *v.asInt()});
        case Value::Kind::real: {
            double d = *v.asDouble();
            // JSON numbers cannot hold NaN or infinities, so these travel as the texts "nan",
            // "inf" and "-inf".
            if (std::isnan(d)) return Json::array({"r", "nan"});
            if (std::isinf(d)) return Json::array({"r", d > 0 ? "inf" : "-inf"});
            return Json::array({"r", d});
        }
        case Value::Kind::text: return textJson(*v.asText());
        case Value::Kind::date: return Json::array({"t", v.asDate()->secondsSince1970});
        case Value::Kind::data: return Json::array({"x", hexOf(v.asData()->bytes)});
        case Value::Kind::array: {
            Json a = Json::array();
            for (const Value& e : *v.asArray()) a.push_back(toStored(e));
            return Json::array({"a", std::move(a)});
        }
        case Value::Kind::dict: {
            Json a = Json::array();
            // Dictionaries become a list of key/value pairs rather than a JSON object, so keys
            // that are not UTF-8 survive through the same text tagging.
            for (const auto& [k, e] : *v.asDict()) a.push_back(Json::array({textJson(k), toStored(e)}));
            return Json::array({"o", std::move(a)});
        }
    }
    // Reached only for a kind value outside the enumerators, which is stored as null.
    return Json::array({"n"});
}

std::optional<Value> fromStored(const Json& j) {
    if (!j.is_array() || j.empty() || !j[0].is_string()) return std::nullopt;
    const std::string tag = j[0].get<std::string>();
    // The null tag is accepted before the size check, so ["n"] and ["n", anything] both decode to
    // null.
    if (tag == "n") return Value();
    if (j.size() != 2) return std::nullopt;
    const Json& p = j[1];
    if (tag == "b" && p.is_boolean()) return Value(p.get<bool>());
    // Only a JSON integer is taken here; reals are stored under "r" and come back as reals, so 7
    // and 7.0 keep their kinds.
    if (tag == "i" && p.is_number_integer()) return Value(static_cast<long long>(p.get<std::int64_t>()));
    if (tag == "r") {
        // Any JSON number under "r" is read as a double.
        if (p.is_number()) return Value(p.get<double>());
        if (p == "nan") return Value(std::numeric_limits<double>::quiet_NaN());
        if (p == "inf") return Value(std::numeric_limits<double>::infinity());
        if (p == "-inf") return Value(-std::numeric_limits<double>::infinity());
        return std::nullopt;
    }
    if (tag == "s" || tag == "S") {
        if (auto s = textOf(j)) return Value(std::move(*s));
        return std::nullopt;
    }
    if (tag == "t" && p.is_number()) return Value(DateValue{p.get<double>()});
    if (tag == "x" && p.is_string()) {
        if (auto bytes = bytesOfHex(p.get<std::string>())) return Value(DataValue{std::move(*bytes)});
        return std::nullopt;
    }
    if (tag == "a" && p.is_array()) {
        ValueArray a;
        for (const Json& e : p) {
            auto v = fromStored(e);
            // One bad element fails the whole array and with it every enclosing value.
            if (!v) return std::nullopt;
            a.push_back(std::move(*v));
        }
        return Value(std::move(a));
    }
    if (tag == "o" && p.is_array()) {
        ValueDict d;
        for (const Json& pair : p) {
            if (!pair.is_array() || pair.size() != 2) return std::nullopt;
            auto k = textOf(pair[0]);
            auto v = fromStored(pair[1]);
            if (!k || !v) return std::nullopt;
            // A key that occurs twice keeps its last value.
            d.insert_or_assign(std::move(*k), std::move(*v));
        }
        return Value(std::move(d));
    }
    return std::nullopt;
}

}  // namespace

std::string encodeStoredValue(const Value& v) { return toStored(v).dump(); }

std::optional<Value> decodeStoredValue(std::string_view text) {
    Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    // Parsing runs with exceptions off; malformed text yields a discarded value, reported here as
    // nullopt.
    if (j.is_discarded()) return std::nullopt;
    return fromStored(j);
}

}  // namespace fnd
