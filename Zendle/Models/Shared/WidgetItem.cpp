/*
 * Maps widget item types to and from raw text, and builds rows from their fields or from a suite
 * dictionary. Decoding uses tolerant lookups that fall back to defaults for any missing or
 * mistyped value. encode writes the same keys the dictionary constructor reads.
 */
#include "Zendle/Models/Shared/WidgetItem.h"

#include <cmath>
#include <utility>

#include "platform/foundation/Text.h"

namespace zendle {

namespace {

// The pointer refers into dict and is valid only while dict is unchanged.
const fnd::Value* find(const fnd::ValueDict& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

std::string textOr(const fnd::ValueDict& dict, const char* key) {
    const fnd::Value* v = find(dict, key);
    const std::string* t = v ? v->asText() : nullptr;
    return t ? *t : std::string();
}

fnd::Date dateOr(const fnd::ValueDict& dict, const char* key, fnd::Date fallback) {
    const fnd::Value* v = find(dict, key);
    const fnd::DateValue* d = v ? v->asDate() : nullptr;
    return d ? fnd::Date{d->secondsSince1970} : fallback;
}

// A number object holding a whole number (an integer, or a real without a fraction that fits).
std::optional<std::int64_t> wholeNumber(const fnd::Value* v) {
    if (!v) return std::nullopt;
    if (const std::int64_t* i = v->asInt()) return *i;
    if (const double* d = v->asDouble()) {
        // 3.0 gives 3, and 3.5 or NaN give none. The bound 9.2e18 lies below 2^63, so the cast to
        // int64 is always defined.
        if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

// A boolean, or a number object holding 0 or 1 (the form a boolean takes in a property list).
std::optional<bool> flag(const fnd::Value* v) {
    if (!v) return std::nullopt;
    if (const bool* b = v->asBool()) return *b;
    // 1.0 gives true and 0 gives false; 2 gives none, so the decoder falls back to false.
    if (auto n = wholeNumber(v); n && (*n == 0 || *n == 1)) return *n == 1;
    return std::nullopt;
}

}  // namespace

const char* rawValue(WidgetItemType type) {
    switch (type) {
        case WidgetItemType::unknown: return "unknown";
        case WidgetItemType::calEvent: return "calEvent";
        case WidgetItemType::todo: return "todo";
    }
    // Reached only for a value outside the three enumerators.
    return "unknown";
}

std::optional<WidgetItemType> widgetItemTypeFromRawValue(std::string_view raw) {
    for (auto t : {WidgetItemType::unknown, WidgetItemType::calEvent, WidgetItemType::todo})
        if (raw == rawValue(t)) return t;
    return std::nullopt;
}

WidgetItem::WidgetItem(WidgetItemType type, std::string id, std::u16string title, std::u16string text,
                       std::optional<std::u16string> address, fnd::Date date, fnd::Date endDate, std::string meta,
                       std::int64_t update, bool isDone, std::string seriesID)
    : type(type),
      id(std::move(id)),
      title(std::move(title)),
      text(std::move(text)),
      address(std::move(address)),
      date(date),
      endDate(endDate),
      meta(std::move(meta)),
      update(update),
      isDone(isDone),
      seriesID(std::move(seriesID)) {}

WidgetItem::WidgetItem(WidgetItemType type, std::string id, std::u16string title, std::u16string text, fnd::Date date,
                       fnd::Date endDate, std::string meta, std::int64_t update, bool isDone, std::string seriesID)
    : WidgetItem(type, std::move(id), std::move(title), std::move(text), std::nullopt, date, endDate, std::move(meta),
                 update, isDone, std::move(seriesID)) {}

WidgetItem::WidgetItem(const fnd::ValueDict& dict) {
    // now is read once, so both date fallbacks and the update fallback share one moment.
    const fnd::Date now = fnd::Date::now();
    type = widgetItemTypeFromRawValue(textOr(dict, "type")).value_or(WidgetItemType::unknown);
    id = textOr(dict, "id");
    title = fnd::u16(textOr(dict, "title"));
    text = fnd::u16(textOr(dict, "text"));
    if (const fnd::Value* v = find(dict, "address"))
        if (const std::string* t = v->asText()) address = fnd::u16(*t);
    date = dateOr(dict, "date", now);
    endDate = dateOr(dict, "endDate", now);
    meta = textOr(dict, "meta");
    // trunc turns a fractional clock such as 1700.9 s into 1700.
    update = wholeNumber(find(dict, "update")).value_or(static_cast<std::int64_t>(std::trunc(now.secondsSince1970)));
    isDone = flag(find(dict, "isDone")).value_or(false);
    seriesID = textOr(dict, "seriesID");
}

fnd::ValueDict WidgetItem::encode() const {
    fnd::ValueDict d;
    d["type"] = fnd::Value(rawValue(type));
    d["id"] = fnd::Value(id);
    d["title"] = fnd::Value(std::u16string_view(title));
    d["text"] = fnd::Value(std::u16string_view(text));
    // Leaving out the key makes a decoded copy come back without an address.
    if (address) d["address"] = fnd::Value(std::u16string_view(*address));
    d["date"] = fnd::Value(fnd::DateValue{date.secondsSince1970});
    d["endDate"] = fnd::Value(fnd::DateValue{endDate.secondsSince1970});
    d["meta"] = fnd::Value(meta);
    d["update"] = fnd::Value(static_cast<long long>(update));
    d["isDone"] = fnd::Value(isDone);
    d["seriesID"] = fnd::Value(seriesID);
    return d;
}

}  // namespace zendle
