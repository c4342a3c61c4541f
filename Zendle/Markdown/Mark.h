// Note meta marks: lines of a note's text of the form ":" + mark name + ": " + value, where the
// mark name may be written in any interface language.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zendle {

enum class Mark { pause, id, title, fontSize, tags, source, destination, address, url, original, timezone };

// The mark's key ("pause", "id", ... "timezone").
const char* markName(Mark mark);
// The names a mark line may use: the key and its text in each interface language.
const std::vector<std::u16string>& markNamesInAllLangs(Mark mark);
// The rest of the first line that begins ":" + the mark's name + ": "; none when there is no
// such line or the text is empty.
std::optional<std::u16string> markValueInText(Mark mark, const std::u16string& text);
// The text without its mark lines (lines beginning ":" + any mark's name + ": ").
std::u16string removingMarkLines(const std::u16string& text);

}  // namespace zendle
