// JSON over nlohmann::json, with conversions to and from Value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/Value.h"

namespace fnd {

using Json = nlohmann::json;
// Bytes -> top-level object; nullopt when not JSON or not an object. Never throws.
std::optional<ValueDict> jsonObject(std::string_view bytes);
// Whether the dictionary can be written as JSON (no dates, data or non-finite numbers).
bool isValidJsonObject(const ValueDict& dict);
// Compact JSON text; nullopt when not valid.
std::optional<std::string> jsonData(const ValueDict& dict);
Value valueFromJson(const Json& j);
std::optional<Json> jsonFromValue(const Value& v);

}  // namespace fnd
