// A property-list value: the kinds that user defaults, error user info and JSON objects hold.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace fnd {

struct Date;  // Date.h

class Value;
using ValueArray = std::vector<Value>;
using ValueDict = std::map<std::string, Value>;

// A point in time kept inside a Value (seconds since 1970).
struct DateValue {
    double secondsSince1970 = 0;
    bool operator==(const DateValue&) const = default;
};
// Raw bytes kept inside a Value.
struct DataValue {
    std::string bytes;
    bool operator==(const DataValue&) const = default;
};

class Value {
public:
    enum class Kind { null, boolean, integer, real, text, date, data, array, dict };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}      // text, UTF-8
    Value(std::u16string_view s);                    // text, converted to UTF-8
    Value(DateValue d) : v_(d) {}
    Value(DataValue d) : v_(std::move(d)) {}
    Value(ValueArray a) : v_(std::make_shared<ValueArray>(std::move(a))) {}
    Value(ValueDict d) : v_(std::make_shared<ValueDict>(std::move(d))) {}

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }

    // Exact-kind accessors: null when the kind differs.
    const bool* asBool() const { return std::get_if<bool>(&v_); }
    const std::int64_t* asInt() const { return std::get_if<std::int64_t>(&v_); }
    const double* asDouble() const { return std::get_if<double>(&v_); }
    const std::string* asText() const { return std::get_if<std::string>(&v_); }
    const DateValue* asDate() const { return std::get_if<DateValue>(&v_); }
    const DataValue* asData() const { return std::get_if<DataValue>(&v_); }
    const ValueArray* asArray() const;
    const ValueDict* asDict() const;

    // Same kind and same contents (collections by contents): 1, 1.0 and true all differ.
    bool operator==(const Value& o) const;

    // The platform's printed form (dictionaries as "{\n    key = value;\n}", arrays as
    // "(\n    a,\n    b\n)"; a nested collection opens on its key's line, "key =     {").
    // Inside a collection, texts and numbers are quoted unless they hold only ASCII letters
    // and digits, with "\"", "\\", "\n" escaped and non-ASCII as "\Uxxxx" UTF-16 units;
    // booleans print 1/0, null "<null>", dates "2026-12-17 09:15:02 +0000", data
    // "{length = 3, bytes = 0x616263}". A top-level text or date prints bare.
    std::string description() const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, DateValue, DataValue,
                 std::shared_ptr<ValueArray>, std::shared_ptr<ValueDict>>
        v_;
};

}  // namespace fnd
