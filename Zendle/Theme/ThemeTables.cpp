// The colour tables of every theme.
#include <array>

#include "Zendle/Theme/Theme.h"

namespace zendle {

namespace {

// One colour key and its value in each table, in the column order base, warm, cooba, pink,
// yellowPurple, grayGreen, fay, everlast, dark (both dark themes share the one column).
// nullptr: the table does not hold the key.
struct Row {
    // The colour key as screens look it up; keys holding "/" name image assets.
    const char* key;
    // Nine columns: the eight light themes in enum order, then the dark column.
    std::array<const char*, 9> values;
};

constexpr Row kRows[] = {
    {"tint", {"f0a453", "f0a453", "f0a453", "efb2ac", "fbc83f", "9cc3c0", "4c5c76", "a4c7c2", "ca8131"}},
    {"Nav/toTimeline", {"c6c5bf", "c6c5bf", "c6c5bf", "f3c6c1", "fcda6c", "9cc3c0", "4c5c76", "a4c7c2", "333333"}},
    {"Nav/toCalView", {"c6c5bf", "c6c5bf", "c6c5bf", "f3c6c1", "fcda6c", "9cc3c0", "4c5c76", "a4c7c2", "333333"}},
    {"Nav/navCircle", {"c6c5bf", "c6c5bf", "c6c5bf", "f3c6c1", "fcda6c", "9cc3c0", "4c5c76", "a4c7c2", "333333"}},
    {"searchBg", {"efefef", "fffcf1", "efefef", "efefef", "fffcf1", "efefef", "efefef", "efefef", "333333"}},
    {"bg", {"f9f9f9", "f9f6ea", "ffffff", "f9f2df", "fffcf1", "e5f1f1", "e4e7ec", "e4e1de", "191919"}},
    {"title", {"3a3a41", "13131d", "3a3a41", "756c61", "5a5099", "679a9d", "3c7660", "6c6867", "eaeaea"}},
    {"text", {"23232d", "23232d", "23232d", "857c71", "6a60a9", "77aaad", "4c8670", "7c7877", "f1f1f1"}},
    {"placeholder", {"C1C1C4", "C1C1C4", "C1C1C4", "C1C1C4", "C1C1C4", "C1C1C4", "C1C1C4", "C1C1C4", "929292"}},
    {"time", {"d87d1d", "d87d1d", "d87d1d", "e78a8a", "baa0e2", "77aaad", "6e819c", "a19c9a", "ecb064"}},
    {"timeFutureBlue", {"0084e0", "0084e0", "0084e0", "e78a8a", "baa0e2", "77aaad", "0084e0", "0084e0", "0fb9ff"}},
    {"date", {"d87d1d", "d87d1d", "d87d1d", "eb9f9f", "baa0e2", "77aaad", "6e819c", "a19c9a", "ecb064"}},
    {"dateUpcomingRed", {"f24444", "f24444", "f24444", "eb9f9f", "baa0e2", "77aaad", "f24444", "f24444", "f26666"}},
    {"dateUpcomingOrange", {"da7205", "da7205", "da7205", "eb9f9f", "baa0e2", "77aaad", "da7205", "da7205", "da7715"}},
    {"dateFutureBlue", {"0074c6", "0074c6", "0074c6", "eb9f9f", "baa0e2", "77aaad", "0074c6", "0074c6", "0098da"}},
    {"inline", {"575757", "575757", "575757", "707070", "707070", "707070", "707070", "707070", "969696"}},
    {"Tagger/addTag", {"575757", "575757", "575757", "707070", "707070", "707070", "707070", "707070", "969696"}},
    {"toastBg", {"cccccc", "cccccc", "cccccc", "cccccc", "cccccc", "cccccc", "cccccc", "cccccc", "5e5e5e"}},
    {"tagsCoBg", {"f0eee0", "f0eee0", "f0eee0", "f0eee0", "f0eee0", "f0eee0", "f0eee0", "f0eee0", "444445"}},
    {"tagEditBg", {"f0f0f0", "f0f0f0", "f0f0f0", "f0f0f0", "f0f0f0", "f0f0f0", "f0f0f0", "f0f0f0", "515151"}},
    {"todoCross", {"0b8640", "0b8640", "0b8640", "0b8640", "0b8640", "0b8640", "0C9548", "0b8640", "0b8640"}},
    {"todoCrossRed", {"b40000", "b40000", "b40000", "b40000", "b40000", "b40000", "b40000", "b40000", "b40000"}},
    {"menuBg", {"fcfcfc", "faf9f5", "fcfcfc", "fcfcfc", "fcfcfc", "fcfcfc", "fcfcfc", "fcfcfc", "2c2c2c"}},
    {"menuUser", {"ffffff", "ffffff", "ffffff", "ffffff", "ffffff", "ffffff", "ffffff", "ffffff", "c0c0c0"}},
    {"menuDivider", {"efefef", "efefef", "efefef", "efefef", "efefef", "efefef", "efefef", "efefef", "454545"}},
    {"menuSelected", {"efefef", "efefef", "efefef", "f8f2e6", "f8f5e6", "e5f1f1", "e4e7ec", "ede9e6", "a8a8a8"}},
    {"menuIcon", {"98999a", "98999a", "98999a", "98999a", "98999a", "98999a", "98999a", "98999a", "a4a5a5"}},
    {"menuText", {"3a3a3a", "3a3a3a", "3a3a3a", "3a3a3a", "3a3a3a", "3a3a3a", "3a3a3a", "3a3a3a", "2a2a2a"}},
    {"Timeline/line", {"f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "cc8538"}},
    {"Timeline/up", {"f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "cc8538"}},
    {"Timeline/down", {"f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "f0a453", "cc8538"}},
    {"Timeline/dashedLine", {"c3c3c3", "c3c3c3", "a3a3a3", "c3c3c3", "c3c3c3", "c3c3c3", "c3c3c3", "c3c3c3", "bbbbbb"}},
    {"Type/journal", {"7f93a7", "7f93a7", "7f93a7", "b2c2d1", "b9c5cf", "b9c5cf", "9dadbc", "a9b5c0", "707f8e"}},
    {"Type/todo", {"cace86", "cace86", "cace86", "cbcd9d", "cbcca7", "cbcca7", "c0c299", "c0c19d", "aaae77"}},
    {"Type/todo empty", {"cace86", "cace86", "cace86", "cbcd9d", "cbcca7", "cbcca7", "c0c299", "c0c19d", "aaae77"}},
    {"Type/todo text", {"a4a945", "a4a945", "a4a945", "969860", "969860", "969860", "969860", "969860", "848851"}},
    {"Type/note", {"fbc73f", "fbc73f", "fbc73f", "fdd977", "fdd977", "fdd977", "fdd977", "fdd977", "d9ad34"}},
    {"Type/calendar", {"d17765", "d17765", "d17765", "d5b3ac", "d0b4af", "d0b4af", "c9aaa4", "ccaca6", "ac685b"}},
    {"Type/calendar empty", {"d17765", "d17765", "d17765", "cca39b", "d0b4af", "d0b4af", "c9aaa4", "ccaca6", "ac685b"}},
    {"Type/calendar text", {"d17765", "cb6651", "d17765", "d78978", "d78978", "d78978", "d78978", "a67065", "ac685b"}},
    {"Type/contact", {"cebb70", "cebb70", "cebb70", "d3bd98", "d1be9b", "d1be9b", "d1be9b", "c5b69a", "ad9e65"}},
    {"Type/instagram", {"cf6296", "CF6296", "CF6296", "CF6296", "CF6296", "CF6296", "CF6296", "CF6296", "CF6296"}},
    {"Type/wechat", {"7ea283", "7ea283", "7ea283", "a3b9a7", "aec2b1", "aec2b1", "a0b7a3", "aec2b1", "6f8a72"}},
    {"Type/weibo", {"c77785", "c77785", "c77785", "d1b7bc", "cbb0b5", "cbb0b5", "cbb0b5", "c7aab0", "ba707c"}},
    {"Type/facebook", {"8d98b3", "8d98b3", "8d98b3", "b5bdd0", "b5bbcc", "b5bbcc", "a7b2c6", "aab2bf", "7c8498"}},
    {"Type/twitter", {"72a4a5", "72a4a5", "72a4a5", "a2c2c3", "aac9c9", "aac9c9", "98bdbe", "a7c4c5", "638a89"}},
    {"Type/email", {"85acb9", "85acb9", "85acb9", "aacad4", "aac4cc", "aac4cc", "99bac4", "a8bdc4", "75929d"}},
    {"Type/message", {"9daa74", "9daa74", "9daa74", "bec89d", "bac49a", "bac49a", "bac49a", "b6bca2", "859067"}},
    {"Type/share", {"9ea3d7", "9ea3d7", "9ea3d7", "b4b7e0", "b4b7e0", "b4b7e0", "b4b7e0", "b4b7e0", "777baa"}},
    {"Type/snapshot", {"9fb5ad", "9fb5ad", "9fb5ad", "b2c3bd", "b2c3bd", "b2c3bd", "b2c3bd", "b2c3bd", "8fa29b"}},
    {"Type/sharePDF", {"72A4A5", "72A4A5", "72A4A5", "8eb6b7", "8eb6b7", "8eb6b7", "8eb6b7", "8eb6b7", "72A4A5"}},
    {"Type/shareMD", {"8D98B3", "8D98B3", "8D98B3", "a3acc2", "a3acc2", "a3acc2", "a3acc2", "a3acc2", "8D98B3"}},
    {"Type/help", {"dea16f", "dea16f", "dea16f", "e8bc98", "e8bc98", "e8bc98", "e8bc98", "e8bc98", "bf8b60"}},
    {"Type/love", {"e37d9b", "e37d9b", "e37d9b", "f1bccb", "f1bccb", "f1bccb", "f1bccb", "f1bccb", "bf6983"}},
    {"TodayWidget/xCircle", {"98999a", "98999a", "98999a", "98999a", "98999a", "98999a", "98999a", "98999a", "98999a"}},
    {"menuHeader", {nullptr, nullptr, nullptr, "f3c6c1", "fcda6c", "9cc3c0", "4c5c76", "b4d1cd", nullptr}},
    {"markElemDivider", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "f1f1f1"}},
    {"Todo/checkbox", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "959595"}},
    {"Todo/checkboxCheck", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "959595"}},
    {"Todo/checkboxCross", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "959595"}},
};

// The dark column comes right after the eight light columns, so light theme i reads column i.
constexpr std::size_t kDarkColumn = 8;

// Adds one entry for each row whose cell is set. std::map orders the keys, so iterating a table
// gives alphabetical order, not row order.
ColorTable buildTable(std::size_t column) {
    ColorTable table;
    for (const Row& row : kRows)
        if (const char* value = row.values[column]) table.emplace(row.key, value);
    return table;
}

}  // namespace

const ColorTable& colorTable(Theme theme) {
    // Function-local statics: built once, on first use, by whichever thread gets there first.
    static const std::array<ColorTable, 8> tables = [] {
        // All eight light tables are built together on the first request for any light theme.
        std::array<ColorTable, 8> built;
        for (std::size_t i = 0; i < built.size(); ++i) built[i] = buildTable(i);
        return built;
    }();
    // Indexing relies on the enum's values 0 to 7 following the column order base to everlast. A
    // new theme needs a column in Row, a slot in this array and an entry in allThemes.
    return tables[static_cast<std::size_t>(theme)];
}

const ColorTable& colorTable(DarkTheme theme) {
    // Both dark tables come from the same column, so they hold equal contents as separate objects;
    // giving one dark theme its own colours needs its own column.
    static const ColorTable baseTable = buildTable(kDarkColumn);
    static const ColorTable coobaTable = buildTable(kDarkColumn);
    // Any dark value other than cooba gets the base table.
    return theme == DarkTheme::cooba ? coobaTable : baseTable;
}

}  // namespace zendle
