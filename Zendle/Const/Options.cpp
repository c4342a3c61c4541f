#include "Zendle/Const/Options.h"

#include <cmath>

#include "Zendle/Utils/Helpers.h"
#include "Zendle/Utils/Report.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

namespace zendle {
namespace {

// A number printed as a whole integer when it is one (and fits), else in its printed form.
std::string numberText(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2e18) {
        return std::to_string(static_cast<std::int64_t>(v));
    }
    return fnd::formatDouble(v);
}

}  // namespace

std::string stringForOption(const std::string& key) {
    auto value = fnd::UserDefaults::standard()->object(key);
    if (!value) return {};
    if (const auto* s = value->asText()) return *s;
    if (const auto* i = value->asInt()) return std::to_string(*i);
    if (const auto* d = value->asDouble()) return numberText(*d);
    if (const auto* b = value->asBool()) return *b ? "1" : "0";
    return {};
}

double valueForOption(const std::optional<std::string>& key) {
    if (!key) return 0;
    auto value = fnd::UserDefaults::standard()->object(*key);
    if (!value || value->isNull()) return 0;
    if (const auto* d = value->asDouble()) return *d;
    if (const auto* i = value->asInt()) return static_cast<double>(*i);
    if (const auto* b = value->asBool()) return *b ? 1 : 0;
    if (const auto* s = value->asText()) {
        if (auto n = numBeforeSpace(fnd::u16(*s))) return static_cast<double>(*n);
    }
    er("Unexpected object:" + value->description());
    return 0;
}

}  // namespace zendle
