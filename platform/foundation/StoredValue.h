// The stored form of a Value in the SQLite-backed stores: tagged JSON text from which every
// kind (integers, reals incl. NaN and infinities, texts that are not UTF-8, dates, data,
// arrays, dictionaries with any keys) comes back exactly as it went in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace fnd {

std::string encodeStoredValue(const Value& v);
// Nullopt when the text is not a stored value.
std::optional<Value> decodeStoredValue(std::string_view text);

}  // namespace fnd
