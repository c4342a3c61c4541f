/*
 * Converts between JSON text, nlohmann::json trees and Value trees. Parsing goes from bytes to
 * Json with exceptions off and then through valueFromJson. Writing goes through isValidJsonObject,
 * jsonFromValue and dump. Each writing step refuses dates, data, non-finite doubles and malformed
 * UTF-8 in texts or keys, so dump is not handed values JSON cannot spell. valueFromJson yields a
 * Value for every node, while jsonFromValue returns nullopt at the first element it cannot
 * convert.
 */
#include "platform/foundation/Json.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace fnd {

namespace {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool wellFormedUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte promises n continuation bytes, so index i + n must still lie inside s; a
        // sequence cut off at the end fails.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest scalar each sequence length may encode: C0 80 decodes to 0, which is below
        // 0x80, so it is refused as overlong.
        static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Applies the same rules as jsonFromValue, but checks them without building a tree.
bool validValue(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::null:
        case Value::Kind::boolean:
        case Value::Kind::integer: return true;
        // NaN and the infinities have no JSON spelling.
        case Value::Kind::real: return std::isfinite(*v.asDouble());
        case Value::Kind::text: return wellFormedUtf8(*v.asText());
        case Value::Kind::date:
        case Value::Kind::data: return false;
        case Value::Kind::array:
            for (const Value& e : *v.asArray())
                if (!validValue(e)) return false;
            return true;
        case Value::Kind::dict:
            for (const auto& [k, e] : *v.asDict())
                if (!wellFormedUtf8(k) || !validValue(e)) return false;
            return true;
    }
    return false;
}

}  // namespace

std::optional<ValueDict> jsonObject(std::string_view bytes) {
    Json j = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a parse error gives a discarded value. A valid non-object such as "[1]"
    // is refused too. Because the top level is then an object, valueFromJson returns a dictionary
    // for the dereference below.
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    Value v = valueFromJson(j);
    return *v.asDict();
}

bool isValidJsonObject(const ValueDict& dict) {
    for (const auto& [k, e] : dict)
        if (!wellFormedUtf8(k) || !validValue(e)) return false;
    return true;
}

std::optional<std::string> jsonData(const ValueDict& dict) {
    if (!isValidJsonObject(dict)) return std::nullopt;
    auto j = jsonFromValue(Value(dict));
    if (!j) return std::nullopt;
    // dump throws on invalid UTF-8 in strings. Texts and keys were checked beforehand, and the
    // catch turns anything that still throws into nullopt.
    try {
        return j->dump();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

Value valueFromJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded: return Value();
        case Json::value_t::boolean: return Value(j.get<bool>());
        case Json::value_t::number_integer: return Value(static_cast<long long>(j.get<std::int64_t>()));
        case Json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            // Unsigned values above the int64 maximum become doubles and lose precision past 2^53;
            // for example, 18446744073709551615 becomes about 1.8446744073709552e19.
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return Value(static_cast<long long>(u));
            return Value(static_cast<double>(u));
        }
        case Json::value_t::number_float: return Value(j.get<double>());
        case Json::value_t::string: return Value(j.get<std::string>());
        // Binary values arise only from binary formats, not from JSON text; they map to data,
        // which jsonFromValue will not write back.
        case Json::value_t::binary: {
            const auto& b = j.get_binary();
            return Value(DataValue{std::string(b.begin(), b.end())});
        }
        case Json::value_t::array: {
            ValueArray a;
            a.reserve(j.size());
            for (const auto& e : j) a.push_back(valueFromJson(e));
            return Value(std::move(a));
        }
        case Json::value_t::object: {
            ValueDict d;
            for (const auto& [k, e] : j.items()) d.emplace(k, valueFromJson(e));
            return Value(std::move(d));
        }
    }
    return Value();
}

std::optional<Json> jsonFromValue(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::null: return Json(nullptr);
        case Value::Kind::boolean: return Json(*v.asBool());
        case Value::Kind::integer: return Json(*v.asInt());
        case Value::Kind::real:
            if (!std::isfinite(*v.asDouble())) return std::nullopt;
            return Json(*v.asDouble());
        case Value::Kind::text:
            if (!wellFormedUtf8(*v.asText())) return std::nullopt;
            return Json(*v.asText());
        case Value::Kind::date:
        case Value::Kind::data: return std::nullopt;
        case Value::Kind::array: {
            Json a = Json::array();
            for (const Value& e : *v.asArray()) {
                auto je = jsonFromValue(e);
                if (!je) return std::nullopt;
                a.push_back(std::move(*je));
            }
            return a;
        }
        case Value::Kind::dict: {
            Json o = Json::object();
            for (const auto& [k, e] : *v.asDict()) {
                if (!wellFormedUtf8(k)) return std::nullopt;
                auto je = jsonFromValue(e);
                if (!je) return std::nullopt;
                o[k] = std::move(*je);
            }
            return o;
        }
    }
    return std::nullopt;
}

}  // namespace fnd
