// The app-wide notification names: each constant's text is its own identifier.
#pragma once

#include <array>

namespace zendle {

// Each constant's text equals its identifier. The Notif.h helpers turn these pointers into
// std::string before they reach the centre, so the text is what is passed. A new name needs a text
// distinct from every other, since two constants with the same text would reach each other's
// observers.
inline constexpr const char* notifThemeChanged = "notifThemeChanged";
inline constexpr const char* notifCurNoteTagsUpdated = "notifCurNoteTagsUpdated";
inline constexpr const char* notifTagEditDismissed = "notifTagEditDismissed";
inline constexpr const char* notifRefetchData = "notifRefetchData";
inline constexpr const char* notifIncreaseFont = "notifIncreaseFont";
inline constexpr const char* notifDecreaseFont = "notifDecreaseFont";
// This name and notifMenuWillHide are separate texts. Code that reacts to both needs two tokens or
// a single nameless observation, and that observation receives every name.
inline constexpr const char* notifMenuWillShow = "notifMenuWillShow";
inline constexpr const char* notifShortcutAddTodo = "notifShortcutAddTodo";
inline constexpr const char* notifShortcutAddCalEvent = "notifShortcutAddCalEvent";
inline constexpr const char* notifShortcutNewIdea = "notifShortcutNewIdea";
inline constexpr const char* notifShortcutNewPhoto = "notifShortcutNewPhoto";
inline constexpr const char* notifShortcutSearch = "notifShortcutSearch";
inline constexpr const char* notifShortcutTodoList = "notifShortcutTodoList";
inline constexpr const char* notifShortcutToday = "notifShortcutToday";
inline constexpr const char* notifFontChanged = "notifFontChanged";
inline constexpr const char* notifAppBecomeActive = "notifAppBecomeActive";
inline constexpr const char* notifMenuWillHide = "notifMenuWillHide";
inline constexpr const char* notifCalEventsChanged = "notifCalEventsChanged";
inline constexpr const char* notifShouldUpdateRlmNotif = "notifShouldUpdateRlmNotif";
inline constexpr const char* notifReMarkPrevScrollScope = "notifReMarkPrevScrollScope";
inline constexpr const char* notifUpdateTodosCount = "notifUpdateTodosCount";
inline constexpr const char* notifAppIconChanged = "notifAppIconChanged";
inline constexpr const char* notifTimelineLayoutChanged = "notifTimelineLayoutChanged";
inline constexpr const char* notifDateFormatChanged = "notifDateFormatChanged";
inline constexpr const char* notifFirstLineTitleUpdated = "notifFirstLineTitleUpdated";
inline constexpr const char* notifReGenerateTodos = "notifReGenerateTodos";
inline constexpr const char* notifShortcutNow = "notifShortcutNow";
inline constexpr const char* notifShortcutToId = "notifShortcutToId";
inline constexpr const char* notifShortcutToAboutId = "notifShortcutToAboutId";
// These three sync names are distinct texts. An observer of one hears nothing of the other two
// unless it observes with no name (std::nullopt), which delivers every name in this file.
inline constexpr const char* notifSyncStarted = "notifSyncStarted";
inline constexpr const char* notifSyncStopped = "notifSyncStopped";
inline constexpr const char* notifSyncCompleted = "notifSyncCompleted";
inline constexpr const char* notifAppResignActive = "notifAppResignActive";
inline constexpr const char* notifCalEventCantUpdate = "notifCalEventCantUpdate";
inline constexpr const char* notifCalEventOutOfRange = "notifCalEventOutOfRange";
inline constexpr const char* notifSyncDisabledForceSync = "notifSyncDisabledForceSync";
inline constexpr const char* notifNoCloudAccount = "notifNoCloudAccount";
inline constexpr const char* notifShouldDismissPasscode = "notifShouldDismissPasscode";
inline constexpr const char* notifMinutePassed = "notifMinutePassed";
inline constexpr const char* notifReadTodayTodos = "notifReadTodayTodos";
inline constexpr const char* notifWeekStartChanged = "notifWeekStartChanged";
inline constexpr const char* notifReadSharedData = "notifReadSharedData";
inline constexpr const char* notifAppDidEnterBackground = "notifAppDidEnterBackground";
inline constexpr const char* notifAppEnterForeground = "notifAppEnterForeground";
inline constexpr const char* notifAppWillTerminate = "notifAppWillTerminate";
inline constexpr const char* notifNeedPasscode = "notifNeedPasscode";
inline constexpr const char* notifShortcutDarkMode = "notifShortcutDarkMode";
inline constexpr const char* notifShortcutDayMode = "notifShortcutDayMode";
inline constexpr const char* notifLittleGuyChanged = "notifLittleGuyChanged";
inline constexpr const char* notifPassedPasscode = "notifPassedPasscode";
inline constexpr const char* notifUnameChanged = "notifUnameChanged";
inline constexpr const char* notifUserAvatarChanged = "notifUserAvatarChanged";
// Texts from loc use the forced language of the moment on every call. sp, openQuote and closeQuote
// keep the value from their first call.
inline constexpr const char* notifLocLangChanged = "notifLocLangChanged";
inline constexpr const char* notifDefaultCalChanged = "notifDefaultCalChanged";
inline constexpr const char* notifTodoSoundChanged = "notifTodoSoundChanged";
inline constexpr const char* notifForceUpgradeStore = "notifForceUpgradeStore";
inline constexpr const char* notifStoreWillChange = "notifStoreWillChange";
inline constexpr const char* notifStoreChanged = "notifStoreChanged";
inline constexpr const char* notifShouldManualSync = "notifShouldManualSync";
inline constexpr const char* notifToggleLeftPane = "notifToggleLeftPane";
inline constexpr const char* notifToggleRightPane = "notifToggleRightPane";
inline constexpr const char* notifShareZendle = "notifShareZendle";
inline constexpr const char* notifNoNetwork = "notifNoNetwork";
inline constexpr const char* notifFind = "notifFind";
inline constexpr const char* notifNewNote = "notifNewNote";
inline constexpr const char* notifDeleteNote = "notifDeleteNote";
inline constexpr const char* notifReloadData = "notifReloadData";
inline constexpr const char* notifWxSent = "notifWxSent";
// This is the last entry of allNotifNames, whose size is fixed at 69. A new name must be added to
// the list and the size raised, because an extra initializer without a larger size does not
// compile. A constant left out of the list still compiles, as notifNoteCountUpdated below is.
inline constexpr const char* notifTogglePin = "notifTogglePin";

// Every name, in declaration order.
inline constexpr std::array<const char*, 69> allNotifNames{
    notifThemeChanged,
    notifCurNoteTagsUpdated,
    notifTagEditDismissed,
    notifRefetchData,
    notifIncreaseFont,
    notifDecreaseFont,
    notifMenuWillShow,
    notifShortcutAddTodo,
    notifShortcutAddCalEvent,
    notifShortcutNewIdea,
    notifShortcutNewPhoto,
    notifShortcutSearch,
    notifShortcutTodoList,
    notifShortcutToday,
    notifFontChanged,
    notifAppBecomeActive,
    notifMenuWillHide,
    notifCalEventsChanged,
    notifShouldUpdateRlmNotif,
    notifReMarkPrevScrollScope,
    notifUpdateTodosCount,
    notifAppIconChanged,
    notifTimelineLayoutChanged,
    notifDateFormatChanged,
    notifFirstLineTitleUpdated,
    notifReGenerateTodos,
    notifShortcutNow,
    notifShortcutToId,
    notifShortcutToAboutId,
    notifSyncStarted,
    notifSyncStopped,
    notifSyncCompleted,
    notifAppResignActive,
    notifCalEventCantUpdate,
    notifCalEventOutOfRange,
    notifSyncDisabledForceSync,
    notifNoCloudAccount,
    notifShouldDismissPasscode,
    notifMinutePassed,
    notifReadTodayTodos,
    notifWeekStartChanged,
    notifReadSharedData,
    notifAppDidEnterBackground,
    notifAppEnterForeground,
    notifAppWillTerminate,
    notifNeedPasscode,
    notifShortcutDarkMode,
    notifShortcutDayMode,
    notifLittleGuyChanged,
    notifPassedPasscode,
    notifUnameChanged,
    notifUserAvatarChanged,
    notifLocLangChanged,
    notifDefaultCalChanged,
    notifTodoSoundChanged,
    notifForceUpgradeStore,
    notifStoreWillChange,
    notifStoreChanged,
    notifShouldManualSync,
    notifToggleLeftPane,
    notifToggleRightPane,
    notifShareZendle,
    notifNoNetwork,
    notifFind,
    notifNewNote,
    notifDeleteNote,
    notifReloadData,
    notifWxSent,
    notifTogglePin,
};

// Posted by the note store with the number of notes in use as its object, after the timeline's
// window loads and after a count of the notes.
inline constexpr const char* notifNoteCountUpdated = "notifNoteCountUpdated";

}  // namespace zendle
