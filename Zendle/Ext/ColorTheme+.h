// Colours that many screens share: colours of the theme in force by name, colours that switch
// between a light and a dark variant, the colours of a note's date and time labels, the two
// thumbnail sizes, and a one-page PDF of an image.
//
// Two rules decide between light and dark:
//  - the application's own dark state, read from the theme store when the function is called
//    (curTextColor ... darkGrayTextColor, dateTimeColors): the colour answered does not change
//    later; callers ask again after notifThemeChanged;
//  - the interface style the colour is resolved in (dynamicColor and the colours built on it):
//    such a colour follows the style by itself every time it is resolved.
// Main thread (the theme store is read there).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace zendle {

// The theme colour of `name`: the theme store's hex, else defaultHex, as an rgb colour (a text
// that is no colour gives transparent black).
gfx::Color themeColor(const std::string& name);

gfx::Color curTextColor();       // theme colour "text"
gfx::Color curBg();              // theme colour "bg"
gfx::Color grayBg();             // lightest gray; light black while cachedIsDarkTheme
gfx::Color milkBg();             // milk white; light black while cachedIsDarkTheme
gfx::Color dividerGray();        // light divider gray; divider gray while cachedIsDarkTheme
gfx::Color darkGrayTextColor();  // dark gray; light gray while isDarkTheme()

// A colour that calls `dark` when resolved in the dark style and `light` otherwise (light and
// unspecified), anew at every resolution. The producers are kept for as long as the colour
// lives and may run on any thread at any later time.
using ColorProducer = std::function<gfx::Color()>;
gfx::Color dynamicColor(ColorProducer light, ColorProducer dark);
gfx::Color pureBg();               // white / black
gfx::Color hintBg();               // lighter gray / dark gray
gfx::Color slightGrayTextColor();  // darkest gray / lighter gray

// The colours of a note's date label and time label: the theme colours "date" and "time" for
// no date or a date now or later; for a date in the past one dimmed colour for both, "888888"
// while isDarkTheme() and "aaaaaa" otherwise.
std::pair<gfx::Color, gfx::Color> dateTimeColors(const std::optional<fnd::Date>& date);

gfx::Size thumbSize();    // thumbWidth by thumbWidth
gfx::Size previewSize();  // three times thumbSize on both sides

// A one-page PDF whose page is the image's size in points (empty data for an empty image),
// and, with a file name, the file "<name>.pdf" in Documents that holds it (the name made one
// path component; an existing file replaced). A failed write prints "create pdf file err" to
// standard output and answers no URL.
std::pair<std::string, std::optional<fnd::URL>> toPDF(const gfx::Image& image,
                                                      const std::optional<std::string>& filename);

}  // namespace zendle
