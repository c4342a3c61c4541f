/*
 * Theme-dependent colours, sizes and a PDF export. Static theme colours read a hex from
 * `Themer::shared()` when called. Gray variants read the theme store's dark flag. Dynamic colours
 * choose a producer each time the platform resolves them in an interface style. `toPDF` renders an
 * image to PDF data and, with a file name, also writes it into the Documents folder.
 */
#include "Zendle/Ext/ColorTheme+.h"

#include <iostream>

#include "Zendle/Ext/Color+.h"
#include "Zendle/Helper/DataDir.h"
#include "Zendle/Theme/Themer.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/Pdf.h"

namespace zendle {

gfx::Color themeColor(const std::string& name) {
    // A name the theme store has no hex for falls back to `defaultHex`, so callers always get a
    // colour.
    return colorWithHex(Themer::shared().hex(name).value_or(defaultHex));
}

gfx::Color curTextColor() { return themeColor("text"); }
gfx::Color curBg() { return themeColor("bg"); }

// These three read the stored `cachedIsDarkTheme` field, while `darkGrayTextColor` below calls
// `isDarkTheme()`.
gfx::Color grayBg() { return Themer::shared().cachedIsDarkTheme ? veskLightBlack() : veskLightestGray(); }
gfx::Color milkBg() { return Themer::shared().cachedIsDarkTheme ? veskLightBlack() : veskMilkWhite(); }
gfx::Color dividerGray() {
    return Themer::shared().cachedIsDarkTheme ? veskDividerGray() : veskLightDividerGray();
}
gfx::Color darkGrayTextColor() {
    return Themer::shared().isDarkTheme() ? gfx::Color::lightGray() : gfx::Color::darkGray();
}

gfx::Color dynamicColor(ColorProducer light, ColorProducer dark) {
    // The producers are moved into the closure, which owns them. Any style other than dark,
    // unspecified included, takes `light`.
    return gfx::Color::dynamic([light = std::move(light), dark = std::move(dark)](gfx::InterfaceStyle style) {
        return style == gfx::InterfaceStyle::dark ? dark() : light();
    });
}

gfx::Color pureBg() {
    return dynamicColor([] { return gfx::Color::white(); }, [] { return gfx::Color::black(); });
}
gfx::Color hintBg() {
    return dynamicColor([] { return veskLighterGray(); }, [] { return gfx::Color::darkGray(); });
}
gfx::Color slightGrayTextColor() {
    return dynamicColor([] { return veskDarkestGray(); }, [] { return veskLighterGray(); });
}

std::pair<gfx::Color, gfx::Color> dateTimeColors(const std::optional<fnd::Date>& date) {
    gfx::Color dateColor = themeColor("date");
    gfx::Color timeColor = themeColor("time");
    // A missing date, or one whose interval from now is zero or positive, keeps the theme's
    // separate date and time colours.
    if (!date || date->timeIntervalSince(fnd::Date::now()) >= 0) return {dateColor, timeColor};
    gfx::Color dimmed = colorWithHex(Themer::shared().isDarkTheme() ? "888888" : "aaaaaa");
    return {dimmed, dimmed};
}

gfx::Size thumbSize() { return {thumbWidth, thumbWidth}; }
gfx::Size previewSize() { return {thumbWidth * 3, thumbWidth * 3}; }

std::pair<std::string, std::optional<fnd::URL>> toPDF(const gfx::Image& image,
                                                      const std::optional<std::string>& filename) {
    // A failed PDF render still answers, with empty data.
    std::string data = gfx::pdfData(image).value_or(std::string());
    if (!filename) return {std::move(data), std::nullopt};
    // The platform's Documents folder always exists; ours is made on first need.
    std::string documents = fnd::Dirs::documents();
    // Without a Documents path the data is returned with no URL and nothing is written.
    if (documents.empty()) return {std::move(data), std::nullopt};
    // The folder is created first so that the write below has a directory to land in.
    fnd::Files::createDirectory(documents);
    std::string path = fnd::Files::appendingPathComponent(documents, safeFileName(*filename + ".pdf"));
    if (!fnd::Files::write(path, data, true)) {
        std::cout << "create pdf file err" << std::endl;
        return {std::move(data), std::nullopt};
    }
    return {std::move(data), fnd::URL::fileURL(path)};
}

}  // namespace zendle
