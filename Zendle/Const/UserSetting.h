// The settings keys: every option, one-time flag and small piece of per-user state lives in
// the standard user defaults under one of these keys. UserSetting keys follow the user to
// every device (mirrored to the cloud key-value store); LocalUserSetting keys stay here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendle {

// What a key holds and how it is read (Options.h):
//   flag   isOption, false when absent        number valueForOption, 0 when absent
//   text   stringForOption, "" when absent    object objForOption / defaultsObject, nullopt
//   data   JSON data, nullopt when absent     time   valueForOption (seconds since 1970), 0
//   none   no reader or writer: the key exists only as a case.
enum class SettingKind { none, flag, number, text, object, data, time };

// X(case, stored key, kind), in declaration order.
#define ZENDLE_USER_SETTINGS(X)                                                          \
    X(updatedAt, "updatedAt", time)                                                      \
    X(forceLocKey, "forceLocKey", text)                                                  \
    X(uUserObj, "uUserObj", none)                                                        \
    X(uUserId, "uUserId", none)                                                          \
    X(uToken, "uToken", none)                                                            \
    X(starredIdToOriginalDates, "starredIdToOriginalDates", text)                        \
    X(uAllTags, "allTags", object)                                                       \
    X(uUserName, "kUserName", text)                                                      \
    X(uUserAvatar, "kUserAvatar", object)                                                \
    X(uUserPasscode, "userPasscode", text)                                               \
    X(uResetPasscodeUptime, "uResetPasscodeUptime", number)                              \
    X(uLastBackupDate, "lastBackupDate", time)                                           \
    X(uUnfinishedTodoCount, "kUnfinishedTodoCount", number)                              \
    X(flagVersionIntro, "flagVersionIntro", number)                                      \
    X(flagVeryFirstTime, "veryFirstTime", number)                                        \
    X(flagBubbleNewNoteCount, "flagBubbleNewNoteCount", number)                          \
    X(flagShowedBubbleAdd, "flagShowedBubbleAdd", none)                                  \
    X(flagShowedBubbleNoteCell, "flagShowedBubbleNoteCell", none)                        \
    X(flagShowedBubbleTag, "flagShowedBubbleTag", none)                                  \
    X(flagShowedBubbleCalView, "flagShowedBubbleCalView", none)                          \
    X(flagShowedBubbleCheckTodo, "flagShowedBubbleCheckTodo", none)                      \
    X(flagShowedBubbleTodo, "flagShowedBubbleTodo", flag)                                \
    X(flagShowedBubbleCal, "flagShowedBubbleCal", none)                                  \
    X(flagShowedBubbleCalEdit, "flagShowedBubbleCalEdit", none)                          \
    X(flagShowedIntroSlideWelcome, "flagShowedIntroSlideWelcome1", flag)                 \
    X(flagShowedIntroSlideCalendarIQ, "flagShowedIntroSlideCalendarIQ", none)            \
    X(flagShowedIntroSlideCalendar, "flagShowedIntroSlideCalendar", flag)                \
    X(flagShowedIntroSlideShortcut, "flagShowedIntroSlideShortcut", flag)                \
    X(flagShowedIntroSlideCalendarMic, "flagShowedIntroSlideCalendarMic5", none)         \
    X(flagShowedIntroSlideTodos, "flagShowedIntroSlideTodos1", none)                     \
    X(flagShowedIntroSlideTodosTodayWidget, "flagShowedIntroSlideTodosTodayWidget", flag) \
    X(flagShownFilterModeTip, "flagShownFilterModeTip", flag)                            \
    X(flagLastUpdateDuedRepeatingNotes, "flagLastUpdateDuedRepeatingNotes", none)        \
    X(flagDidManuallyChangeCalAccounts, "flagDidManuallyChangeCalAccounts", flag)        \
    X(flagLastSweepTimestamp, "flagLastSweepTimestamp", time)                            \
    X(optDisableSync, "disableSync", flag)                                               \
    X(optDefaultType, "optDefaultType", text)                                            \
    X(optFontName, "fontName", text)                                                     \
    X(optTodoSoundName, "optTodoSoundName", text)                                        \
    X(optThemeName, "optThemeName", text)                                                \
    X(optDarkThemeName, "optDarkThemeName", text)                                        \
    X(optDarkMode, "nightMode", none)                                                    \
    X(optMacDarkMode, "optMacDarkMode", number)                                          \
    X(optIsDisableSummary, "isDisableSummary", none)                                     \
    X(optUseSpringMeow, "optUseSpringMeow", none)                                        \
    X(optUseFFBdayMeow, "optUseFFBdayMeow", none)                                        \
    X(optFirstLineAsTitle, "firstLineAsTitle", flag)                                     \
    X(optBigFirstLetter, "optBigFirstLetter", flag)                                      \
    X(optHideAiButton, "optHideAiButton", flag)                                          \
    X(optTextSizeLevel, "optTextSizeLevel", number)                                      \
    X(optHideBackButton, "optHideBackButton", flag)                                      \
    X(optLeftAlignTimeline, "leftAlignTimeline", flag)                                   \
    X(optPadLeftAlignTimeline, "optPadLeftAlignTimeline", flag)                          \
    X(optMacLeftAlignTimeline, "optMacLeftAlignTimeline", flag)                          \
    X(optFoldFinishedTodos, "optFoldFinishedTodos", flag)                                \
    X(optShowDueTodos, "optShowDueTodos", flag)                                          \
    X(optDisableTodoTitle, "optDisableTodoTitle", flag)                                  \
    X(optTodoWidgetOrder, "optTodoWidgetOrder", number)                                  \
    X(optTodoMaxLineCount, "optTodoMaxLineCount", number)                                \
    X(optSyncCalTitles, "optSyncCalTitles", text)                                        \
    X(optSyncViewOnlyCalTitles, "optSyncViewOnlyCalTitles", text)                        \
    X(optDefaultCalTitle, "optDefaultCalTitle", text)                                    \
    X(optCalReminder, "calReminder", text)                                               \
    X(optDateFormat, "dateFormat", none)                                                 \
    X(optIsMilitaryTime, "isMilitaryTime", flag)                                         \
    X(optIsWeekStartsOnSunday, "optIsWeekStartsOnSunday", flag)                          \
    X(optDisableFaceId, "kOptDisableTouchID", flag)                                      \
    X(optDisableDelay20SecLock, "optDisableDelay20SecLock", flag)                        \
    X(optDelayLockBySecs, "optDelayLockBySecs", number)                                  \
    X(optDisableUpdateNoteDate, "optDisableUpdateNoteDate", flag)                        \
    X(optReverseTimelineOrder, "reverseTimelineOrder", flag)                             \
    X(optDisableSavePhotoToAlbum, "optDisableSavePhotoToAlbum", flag)                    \
    X(optDisableJournalAutoLoc, "optDisableJournalAutoLoc", flag)                        \
    X(deprecated_localUpdatedAt, "localUpdatedAt", none)                                 \
    X(deprecated_flagTempSweep2, "flagTempSweep2", none)                                 \
    X(deprecated_flagMacWindowWidth, "flagMacWindowWidth", none)                         \
    X(deprecated_flagMacWindowHeight, "flagMacWindowHeight", none)                       \
    X(deprecated_flagMacCheckedMediaData, "flagMacCheckedMediaData", none)               \
    X(deprecated_flagPulledCloudDeletedCalEvents3, "flagPulledCloudDeletedCalEvents3", none) \
    X(deprecated_flagBgUpdatedMetaForTodos, "flagBgUpdatedMetaForTodos1", none)          \
    X(deprecated_flagShowedCoachmarkAdd, "flagShowedCoachmarkAdd", none)                 \
    X(deprecated_flagShowedCoachmarkNoteCell, "flagShowedCoachmarkNoteCell", none)       \
    X(deprecated_flagSaidYesOnYearEndTask19, "flagSaidYesOnYearEndTask19", none)

#define ZENDLE_LOCAL_USER_SETTINGS(X)                                                    \
    X(localLastUpdatedAt, "localLastUpdatedAt2", time)                                   \
    X(localFlagMacWindowWidth, "localFlagMacWindowWidth2", number)                       \
    X(localFlagMacWindowHeight, "localFlagMacWindowHeight2", number)                     \
    X(localFlagLaunchStates, "localFlagLaunchStates2", data)                             \
    X(localDeletedIds, "localDeletedIds2", none)                                         \
    X(localCKIcedMetaLatestUpdate, "localCKIcedMetaLatestUpdate2", number)               \
    X(localCKMetaSplitCount, "localCKMetaSplitCount2", number)                           \
    X(localDontShowCKQuotaAlert, "localDontShowCKQuotaAlert2", flag)                     \
    X(localCollapsedIds, "localCollapsedIds", object)                                    \
    X(localServer, "localServer", none)                                                  \
    X(localCurUserId, "localCurUserId", none)                                            \
    X(localLastSeenTrendingAt, "localLastSeenTrendingAt", none)                          \
    X(localStorySeens, "localStorySeens", none)                                          \
    X(localIdToLastFetchedAt, "localIdToLastFetchedAt", none)                            \
    X(localBookmarks, "localBookmarks", none)                                            \
    X(localDrafts, "localDrafts", none)                                                  \
    X(localNewsLogIds, "localNewsLogIds", none)                                          \
    X(localOwnLogIds, "localOwnLogIds", none)                                            \
    X(localLastFetchedAt, "localLastFetchedAt", none)

#define ZENDLE_SETTING_CASE(name, key, kind) name,
enum class UserSetting { ZENDLE_USER_SETTINGS(ZENDLE_SETTING_CASE) };
enum class LocalUserSetting { ZENDLE_LOCAL_USER_SETTINGS(ZENDLE_SETTING_CASE) };
#undef ZENDLE_SETTING_CASE

// The stored key of a case.
const std::string& rawValue(UserSetting s);
const std::string& rawValue(LocalUserSetting s);
// The case of a stored key, or nullopt for any other text ("uAllTags" names no case).
std::optional<UserSetting> userSettingFromRawValue(std::string_view key);
std::optional<LocalUserSetting> localUserSettingFromRawValue(std::string_view key);
// Every case in declaration order.
const std::vector<UserSetting>& allUserSettings();
const std::vector<LocalUserSetting>& allLocalUserSettings();
SettingKind settingKind(UserSetting s);
SettingKind settingKind(LocalUserSetting s);

// The prefix of the per-version first-start keys.
inline constexpr const char* prefixVersionFirstStart = "versionFirstStart";
// Seconds between maintenance sweeps (7 days).
inline constexpr double kSweepCleanupIntervalInSecs = 604800;

// The screen state the timeline restores at launch, kept as JSON under
// "localFlagLaunchStates2" (absent optionals left out).
struct LaunchStates {
    bool isCalMode = false;
    std::optional<std::string> searchQuery;
    std::optional<std::string> tagsVal;
    std::optional<std::int64_t> toggleOnIdx;

    std::string toJson() const;
    // nullopt when the text is not a JSON object, lacks isCalMode or holds a wrong kind.
    static std::optional<LaunchStates> fromJson(std::string_view json);
    // Stores the record straight into the user defaults (no mirror, no stamp, no notification).
    void save() const;
    // The stored record, or nullopt when absent or undecodable.
    static std::optional<LaunchStates> load();
    bool operator==(const LaunchStates&) const = default;
};

// The starred notes, kept under "starredIdToOriginalDates" as "id_date" entries joined by ",".
// Stars `id` with its original date unless the id already occurs in the text (synced, user action).
void star(const std::string& id, std::int64_t originalDate);
// Removes the first entry that begins with `id` and returns its date; nullopt when none.
std::optional<std::int64_t> unstar(const std::string& id);
std::map<std::string, std::int64_t> starredIdToOriginalDateMap();

}  // namespace zendle
