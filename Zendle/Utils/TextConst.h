// The special characters that the text operations share.
#pragma once

#include <string>

namespace zendle {

inline const std::u16string space = u" ";
inline const std::u16string nl = u"\n";
inline const std::u16string nr = u"\r";
inline const std::u16string emDash = u"\u2014";
inline constexpr char16_t emDashChar = u'\u2014';
inline const std::u16string wsp = u"\u2002";   // EN SPACE
inline const std::u16string midDot = u"\u2022";  // BULLET
// The character that stands for an embedded attachment in rich text.
inline const std::u16string attachment = u"\uFFFC";
// The regular-expression class of Unicode format characters.
inline const std::u16string contactSpecialChar = u"\\p{Cf}";
inline const std::u16string partialEmoji = u"\uFFFD";
inline constexpr char32_t emojiRangeStart = U'\u27BF';
inline constexpr char32_t emojiRangeEnd = U'\U0001F300';

}  // namespace zendle
