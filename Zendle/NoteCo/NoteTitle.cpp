/*
 * Builds a note's one-line title from its text; titleOrFirstLine uses the first line only when the
 * given title is empty and the note is a calendar note or the first-line option is on, else it
 * answers empty.
 */
#include "Zendle/NoteCo/NoteTitle.h"

#include <array>

#include "Zendle/Const/Options.h"
#include "Zendle/Models/Records.h"
#include "Zendle/Utils/String+.h"

namespace zendle {

namespace {

// Leading markers a first line may carry: to-do boxes first (they begin with "- "), then the
// list bullets.
constexpr std::array<std::u16string_view, 9> kLineMarkers = {
    u"- [ ]", u"- [v]", u"- [x]", u"- [-]", u"- ", u"* ", u"+ ", u"\u2022", u"\u00B7 ",
};

std::u16string withoutLeadingMarker(std::u16string line) {
    // Markers are tried in array order and only the first hit is cut, so "- [x] buy" loses "-
    // [x]", not just "- ".
    for (auto marker : kLineMarkers) {
        if (line.size() >= marker.size() && std::u16string_view(line).substr(0, marker.size()) == marker)
            return line.substr(marker.size());
    }
    return line;
}

}  // namespace

std::u16string firstLineAsTitle(std::u16string_view text, std::int64_t maxLength) {
    std::u16string line = trimmed(firstLine(text, /*trimmed=*/true));
    // Trimmed again for the space a marker leaves behind.
    line = trimmed(withoutLeadingMarker(std::move(line)));
    for (auto& c : line)
        if (c == u'\t') c = u' ';
    return substringTo(line, maxLength, false, /*expectOverflow=*/true);
}

std::u16string titleOrFirstLine(std::u16string_view title, std::u16string_view text, std::int64_t maxLength,
                                std::string_view type) {
    if (!title.empty()) return std::u16string(title);
    if (type == NoteType::calendar || isOption(UserSetting::optFirstLineAsTitle))
        return firstLineAsTitle(text, maxLength);
    return u"";
}

}  // namespace zendle
