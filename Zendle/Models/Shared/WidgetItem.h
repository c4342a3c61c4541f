// The widget row: one upcoming calendar note or one unfinished to-do as the application
// publishes it for the widgets, and its dictionary form in the app-group suite. The
// application, the widget program and the share program all build rows from this one
// definition. (The weekly maintenance interval kSweepCleanupIntervalInSecs is in
// Zendle/Const/UserSetting.h.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace zendle {

// Row slots per list: slot indices 0 to 10.
inline constexpr int maxWidgetItemCount = 11;
// The most event rows the events widget shows.
inline constexpr int maxUpcomingEventsToShow = 6;

// Widget kinds whose timelines the application reloads after a publication.
inline constexpr const char* widgetKindEvents = "events.widget.tovrin.zendle";
inline constexpr const char* widgetKindTodos = "todos.widget.tovrin.zendle";
inline constexpr const char* widgetKindCombined = "combined.widget.tovrin.zendle";

enum class WidgetItemType { unknown, calEvent, todo };

// "unknown", "calEvent", "todo".
const char* rawValue(WidgetItemType type);
// The case of a raw value; none for any other text.
std::optional<WidgetItemType> widgetItemTypeFromRawValue(std::string_view raw);

struct WidgetItem {
    WidgetItemType type = WidgetItemType::unknown;
    std::string id;
    std::u16string title;
    std::u16string text;
    std::optional<std::u16string> address;
    fnd::Date date;
    fnd::Date endDate;
    std::string meta;
    std::int64_t update = 0;
    bool isDone = false;
    std::string seriesID;

    WidgetItem(WidgetItemType type, std::string id, std::u16string title, std::u16string text,
               std::optional<std::u16string> address, fnd::Date date, fnd::Date endDate, std::string meta,
               std::int64_t update, bool isDone, std::string seriesID);
    // Without an address.
    WidgetItem(WidgetItemType type, std::string id, std::u16string title, std::u16string text, fnd::Date date,
               fnd::Date endDate, std::string meta, std::int64_t update, bool isDone, std::string seriesID);
    // Decodes the dictionary form; never fails. A missing key or a value of another kind takes
    // the default: type unknown (also for an unknown raw value), empty texts, no address, the
    // clock's now for both dates and for update (whole seconds), isDone false.
    explicit WidgetItem(const fnd::ValueDict& dict);

    // The dictionary form: the field names as keys; "type" its raw value, texts as texts, the
    // dates as dates, "update" an integer, "isDone" a boolean; no "address" key without one.
    fnd::ValueDict encode() const;

    // Rows are the same row when their ids are.
    bool operator==(const WidgetItem& other) const { return id == other.id; }
};

}  // namespace zendle
