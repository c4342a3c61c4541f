/*
 * Builds the app's images from a JSON catalogue in the main bundle. Each entry is either artwork
 * painted in code or an SVG from the icon theme folder, rendered at the entry's size and the
 * screen scale, optionally solidified, recoloured and marked template. loadImage builds a cache
 * key from the name, suffix, themed flag, override colour and resize. It then tints a plain load,
 * defers to themedImage, or looks the entry up by the last part of its name. themedImage picks a
 * tint from the Themer's current colours and caches per theme in the Themer's maps. The logo
 * helpers combine catalogue logos with the user's name.
 */
#include "Zendle/Theme/ThemedImages.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "Zendle/Const/Options.h"
#include "Zendle/Ext/Color+.h"
#include "Zendle/Ext/Image+.h"
#include "Zendle/Helper/Session.h"
#include "Zendle/Theme/Fonter.h"
#include "Zendle/Theme/Themer.h"
#include "Zendle/Utils/Report.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace zendle {

namespace {

// An asset's icon path and ".svg" are appended to this folder.
constexpr const char* iconThemeDir = "/usr/share/icons/Adwaita/scalable/";
constexpr gfx::CGFloat defaultAssetSide = 24;

// One catalogue entry; fields the JSON omits or gives the wrong type keep these defaults,
// including the 24 by 24 size.
struct Asset {
    std::string name;  // the full image name of the catalogue entry
    std::string icon;  // <context>/<icon name>, or empty for drawn artwork
    // Names artwork painted by drawArtwork; when set, it wins over icon in renderAsset.
    std::string drawn;
    gfx::Size size{defaultAssetSide, defaultAssetSide};
    // Hex used instead of black when an icon is recoloured.
    std::optional<std::string> color;
    bool isTemplate = false;
    bool solid = false;  // a faint icon drawn at full strength
};

std::string lastPart(const std::string& name) {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The catalogue by asset name, read once from the main bundle.
const std::map<std::string, Asset>& catalogue() {
    // Built once. Parsing runs without exceptions, so a missing or malformed catalogue leaves an
    // empty map: one error is reported and every lookup then yields null.
    static const std::map<std::string, Asset> assets = [] {
        std::map<std::string, Asset> out;
        auto path = fnd::Bundle::main()->pathForResource("Images", "json");
        std::optional<std::string> bytes = path ? fnd::Files::read(*path) : std::nullopt;
        if (!bytes) {
            er("Missing image catalogue");
            return out;
        }
        const auto json = fnd::Json::parse(*bytes, nullptr, false);
        if (json.is_discarded() || !json.contains("assets") || !json["assets"].is_object()) {
            er("Invalid image catalogue");
            return out;
        }
        for (const auto& [name, entry] : json["assets"].items()) {
            // Entries that are not objects are skipped.
            if (!entry.is_object()) continue;
            Asset asset;
            asset.name = name;
            if (entry.contains("icon") && entry["icon"].is_string()) asset.icon = entry["icon"].get<std::string>();
            if (entry.contains("drawn") && entry["drawn"].is_string()) asset.drawn = entry["drawn"].get<std::string>();
            if (entry.contains("size")) {
                const auto& size = entry["size"];
                // A single number gives a square; a two-number array gives width and height;
                // anything else keeps 24 by 24.
                if (size.is_number()) asset.size = {size.get<double>(), size.get<double>()};
                else if (size.is_array() && size.size() == 2 && size[0].is_number() && size[1].is_number())
                    asset.size = {size[0].get<double>(), size[1].get<double>()};
            }
            if (entry.contains("color") && entry["color"].is_string()) asset.color = entry["color"].get<std::string>();
            if (entry.contains("solid") && entry["solid"].is_boolean()) asset.solid = entry["solid"].get<bool>();
            if (entry.contains("template") && entry["template"].is_boolean()) asset.isTemplate = entry["template"].get<bool>();
            // Keyed by the last part, so "Nav/toTimeline" is found as "toTimeline"; an entry with
            // the same last part replaces the earlier one.
            out[lastPart(name)] = std::move(asset);
        }
        return out;
    }();
    return assets;
}

gfx::CGFloat screenScale() { return ui::Screen::main()->scale(); }

// Fills the rectangle with a vertical gradient between two colours, one band per pixel row.
void fillVerticalGradient(gfx::Context& ctx, const gfx::Rect& rect, const gfx::Color& top, const gfx::Color& bottom) {
    // One device pixel in points, e.g. 0.5 at scale 2, so each band covers one pixel row.
    const gfx::CGFloat step = 1 / ctx.scale();
    // A colour without an RGBA form counts as all zeros.
    const gfx::RGBA t = top.rgba().value_or(gfx::RGBA{}), b = bottom.rgba().value_or(gfx::RGBA{});
    for (gfx::CGFloat y = 0; y < rect.size.height; y += step) {
        // f runs from 0 towards 1, so the last band stops just short of the bottom colour.
        const gfx::CGFloat f = rect.size.height > 0 ? y / rect.size.height : 0;
        ctx.setFillColor(gfx::Color::fromRGBA(t.red + (b.red - t.red) * f, t.green + (b.green - t.green) * f,
                                              t.blue + (b.blue - t.blue) * f, t.alpha + (b.alpha - t.alpha) * f));
        ctx.fillRect({rect.origin.x, rect.origin.y + y, rect.size.width, step});
    }
}

gfx::ImagePtr drawArtwork(const Asset& asset) {
    const gfx::Size size = asset.size;
    gfx::Context ctx(size, screenScale());
    const gfx::Rect all{0, 0, size.width, size.height};
    if (asset.drawn == "circle") {
        ctx.setFillColor(colorWithHex(std::string_view("c6c5bf")));
        // A circle inset 2 points on every side.
        ctx.fill(gfx::Path::oval(all.insetBy(2, 2)));
    } else if (asset.drawn == "line") {
        ctx.setFillColor(colorWithHex(std::string_view("f0a453")));
        // A 2-point-wide vertical line through the centre.
        ctx.fillRect({size.width / 2 - 1, 0, 2, size.height});
    } else if (asset.drawn == "dashedLine") {
        ctx.setFillColor(colorWithHex(std::string_view("c3c3c3")));
        // Dashes 3 points long every 6 points: a height of 24 gives dashes at 0, 6, 12 and 18.
        for (gfx::CGFloat y = 0; y < size.height; y += 6) ctx.fillRect({size.width / 2 - 1, y, 2, 3});
    } else if (asset.drawn == "gradient") {
        // Clipped to corners of radius 16 before the fill.
        ctx.clip(gfx::Path::roundedRect(all, 16));
        fillVerticalGradient(ctx, all, colorWithHex(std::string_view("fce3b8")), colorWithHex(std::string_view("f0a453")));
    } else if (asset.drawn == "badge" || asset.drawn == "logo") {
        // A rounded badge with a round emblem on its left; the cat badge leaves room at the
        // right for the user's name.
        const gfx::Rect badge = all.insetBy(size.height * 0.05, size.height * 0.05);
        fillVerticalGradient(ctx, badge, colorWithHex(std::string_view("fbd38d")), colorWithHex(std::string_view("f0a453")));
        ctx.saveGState();
        // destinationIn keeps only the gradient under the rounded rectangle, trimming its corners.
        // Saving and restoring the state keeps the blend mode away from the white fills that
        // follow.
        ctx.setBlendMode(gfx::BlendMode::destinationIn);
        ctx.setFillColor(gfx::Color::black());
        ctx.fill(gfx::Path::roundedRect(badge, badge.size.height * 0.3));
        ctx.restoreGState();
        // The emblem's diameter is 0.6 of the badge height and it sits 0.2 heights in. A 40-high
        // asset gives a badge of 36, a circle of 21.6 and an offset of 7.2.
        const gfx::CGFloat d = badge.size.height * 0.6;
        ctx.setFillColor(gfx::Color::white());
        ctx.fill(gfx::Path::oval({badge.origin.x + badge.size.height * 0.2, badge.origin.y + badge.size.height * 0.2, d, d}));
        if (asset.drawn == "logo") {
            // The bar starts one badge height from the left, spans the width less 1.2 heights and
            // runs from 0.45 to 0.55 of the height.
            ctx.fillRect({badge.origin.x + badge.size.height, badge.origin.y + badge.size.height * 0.45,
                          badge.size.width - badge.size.height * 1.2, badge.size.height * 0.1});
        }
    } else {
        er("Unknown artwork: " + asset.drawn);
        // Unknown artwork is reported and yields null.
        return nullptr;
    }
    return ctx.makeImage();
}

// The shape with its coverage stretched so that the strongest pixel is fully opaque (black).
gfx::ImagePtr solidified(const gfx::Image& image) {
    int strongest = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) strongest = std::max<int>(strongest, image.pixel(x, y).alpha);
    if (strongest == 0 || strongest == 255) return std::make_shared<gfx::Image>(image);
    auto out = std::make_shared<gfx::Image>(image);
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            // Integer scaling truncates: with strongest 128, alpha 64 becomes 127 and alpha 128
            // becomes 255.
            const int a = std::min(255, image.pixel(x, y).alpha * 255 / strongest);
            out->setPixel(x, y, {0, 0, 0, static_cast<std::uint8_t>(a)});
        }
    return out;
}

gfx::ImagePtr renderAsset(const Asset& asset) {
    if (!asset.drawn.empty()) return drawArtwork(asset);
    // A path holding ".." is rejected, so the icon file always lies under the icon folder.
    if (asset.icon.empty() || asset.icon.find("..") != std::string::npos) return nullptr;
    auto image = gfx::Image::fromSVGFile(iconThemeDir + asset.icon + ".svg", asset.size, screenScale());
    if (!image) return nullptr;
    // Solidifying comes before recolouring, so the stretched coverage is what gets tinted.
    if (asset.solid) image = solidified(*image);
    // Symbolic icons are shapes: their own grey is replaced by black (or the asset's fixed
    // colour), so a later tint shows the theme colour itself.
    image = image->tinted(asset.color ? colorWithHex(std::string_view(*asset.color)) : gfx::Color::black());
    if (!image) return nullptr;
    // Template mode is set last, on the recoloured image.
    if (asset.isTemplate) image = image->withRenderingMode(gfx::ImageRenderingMode::alwaysTemplate);
    return image;
}

// Decimal text with a fraction, as 44 gives "44.0".
std::string decimalText(gfx::CGFloat value) {
    char buf[64];
    // "%.15g" drops a zero fraction; ".0" is added unless there is a point, an exponent or an "n"
    // (nan, inf). So 44 gives "44.0" and 44.5 gives "44.5".
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string text = buf;
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

std::map<std::string, gfx::ImagePtr>& imageCache() {
    // Holds loadImage's results by composite key; nothing here removes entries.
    static std::map<std::string, gfx::ImagePtr> cache;
    return cache;
}

gfx::ImagePtr resizedTo(const gfx::ImagePtr& image, gfx::Size size) {
    return resized(image, size, std::nullopt, gfx::InterpolationQuality::high);
}

}  // namespace

// Computed once from the window width, or the screen width when there is no window: 12% capped at
// 52. A width of 390 gives 46.8 and 500 gives 52. Later size changes are not seen.
gfx::CGFloat noteTypeIconSide() {
    static const gfx::CGFloat side = [] {
        gfx::CGFloat width = ui::Screen::main()->bounds().size.width;
        if (auto window = Sessioner::shared()->window()) width = window->bounds().size.width;
        return std::min<gfx::CGFloat>(width * 0.12, 52);
    }();
    return side;
}

gfx::ImagePtr catalogueImage(const std::string& assetName) {
    const auto& assets = catalogue();
    auto it = assets.find(assetName);
    // Unknown names give null; found assets are rendered again on each call.
    if (it == assets.end()) return nullptr;
    return renderAsset(it->second);
}

std::vector<std::string> catalogueNames() {
    std::vector<std::string> names;
    // Returns the full catalogue names, not the last-part keys, in key order.
    for (const auto& [assetName, asset] : catalogue()) names.push_back(asset.name);
    return names;
}

gfx::ImagePtr loadImage(const std::string& name, const std::optional<std::string>& preferredSuffix, bool themed,
                        const std::optional<gfx::Color>& overrideColor, const std::optional<gfx::Size>& resizeTo) {
    std::optional<std::string> key = name;
    // Example: "Nav/toTimeline" with suffix "_cooba" and a 44 by 44 resize gives the key
    // "Nav/toTimeline_cooba_w_44.0_h_44.0".
    if (preferredSuffix) *key += *preferredSuffix;
    if (themed) *key += "_themed";
    if (overrideColor) {
        // A colour without a hex form gets no key, so its result is never cached.
        if (auto hex = hexVal(*overrideColor, false)) *key += "_" + *hex;
        else key.reset();
    }
    if (key && resizeTo) *key += "_w_" + decimalText(resizeTo->width) + "_h_" + decimalText(resizeTo->height);

    auto& cache = imageCache();
    if (key) {
        // A hit is returned whatever branch made it.
        if (auto it = cache.find(*key); it != cache.end()) return it->second;
    }

    gfx::ImagePtr image;
    if (overrideColor) {
        // The plain image comes from its own cache entry and is then tinted.
        image = loadImage(name);
        if (image) image = tinted(image, *overrideColor);
    } else if (themed) {
        // This branch returns before the cache step, so themed results are cached only by
        // themedImage, and a resize is redone on every call.
        image = themedImage(name, false);
        if (!image) return image;
        if (resizeTo) return resizedTo(image, *resizeTo);
        if (startsWith(name, "Type/")) return resizedTo(image, {noteTypeIconSide(), noteTypeIconSide()});
        return image;
    } else {
        const std::string path = startsWith(name, "Images/") ? name : "Images/" + name;
        const std::string assetName = lastPart(path);
        // The suffixed entry, such as "toTimeline_cooba", is tried first, then the plain one.
        if (preferredSuffix) image = catalogueImage(assetName + *preferredSuffix);
        if (!image) image = catalogueImage(assetName);
    }

    if (!image) return nullptr;
    if (resizeTo) image = resizedTo(image, *resizeTo);
    else if (startsWith(name, "Type/")) image = resizedTo(image, {noteTypeIconSide(), noteTypeIconSide()});
    if (key) cache[*key] = image;
    return image;
}

gfx::ImagePtr themedImage(const std::string& name, bool gray) {
    Themer& themer = Themer::shared();
    const bool dark = themer.isDarkTheme();
    // Caches are keyed by the current theme's raw value in the light or dark map, so each theme
    // keeps its own images; gray results go under name + "Gray".
    const std::string themeKey = dark ? rawValue(themer.cachedCurDarkTheme) : rawValue(themer.cachedCurTheme);
    auto& cache = (dark ? themer.darkThemeToNameToImages : themer.themeToNameToImages)[themeKey];
    const std::string cacheName = gray ? name + "Gray" : name;
    if (auto it = cache.find(cacheName); it != cache.end()) return it->second;

    const std::optional<std::string> suffix =
        themeKey == "cooba" ? std::optional<std::string>("_cooba") : std::nullopt;
    std::optional<std::string> tint;
    if (gray) {
        // Gray requests take a fixed tint instead of a theme colour.
        tint = dark ? "777777" : "cccccc";
    } else if (startsWith(name, "Type/calendar anniversary") || startsWith(name, "Type/calendar birthday")) {
        // Anniversary and birthday images share the "Type/calendar empty" colour.
        tint = themer.hex("Type/calendar empty");
    } else {
        // The image name is looked up as a colour key, so names present in the colour table, such
        // as "Nav/toTimeline", are tinted in that colour.
        tint = themer.hex(name);
    }

    gfx::ImagePtr image;
    // An empty hex counts as no tint.
    if (tint && !tint->empty()) {
        image = loadImage(name, suffix, false);
        if (image) image = tinted(image, colorWithHex(std::string_view(*tint)));
    } else {
        // In the dark theme, "Menu/" images load their " Night" variant untinted.
        const std::string toLoad = dark && startsWith(name, "Menu/") ? name + " Night" : name;
        image = loadImage(toLoad, suffix, false);
        if (image) {
            // Without a table colour, Nav images are scaled to 44 by 44, and Inline and
            // Control/Tint images take the inline or tint colour.
            if (startsWith(name, "Nav/")) image = resizedTo(image, {44, 44});
            else if (startsWith(name, "Inline/")) image = tinted(image, colorWithHex(std::string_view(themer.inlineHex())));
            else if (startsWith(name, "Control/Tint/")) image = tinted(image, colorWithHex(std::string_view(themer.tintHex())));
        }
    }
    // An empty image stays out of the cache, so a later request asks the catalogue again.
    if (image) cache[cacheName] = image;
    return image;
}

gfx::ImagePtr loadLocalizedImage(const std::string& name, bool simplifiedChinese, bool traditionalChinese,
                                 bool themed) {
    // Simplified Chinese wins when both flags are set; the name gains "Cn" or "TCn".
    if (simplifiedChinese || traditionalChinese) {
        auto image = loadImage(name + (simplifiedChinese ? "Cn" : "TCn"), std::nullopt, themed);
        // An image with a zero size counts as missing, so the plain name is used instead.
        if (image && (image->size().width != 0 || image->size().height != 0)) return image;
    }
    return loadImage(name, std::nullopt, themed);
}

gfx::ImagePtr shareLogoImage(gfx::CGFloat width, gfx::CGFloat height) {
    const std::string userName = stringForOption("kUserName");
    const bool dark = Themer::shared().isDarkTheme();
    // In the dark theme the logo is tinted with the override colour and so goes through
    // loadImage's override branch.
    const std::optional<gfx::Color> override = dark ? std::optional<gfx::Color>(veskDarkerGray()) : std::nullopt;
    // Without a stored user name, the plain logo is returned with no text.
    if (userName.empty()) {
        auto logo = loadImage("Personal/logoZendle", std::nullopt, true, override);
        return logo ? resizedTo(logo, {width, height}) : logo;
    }
    auto logo = loadImage("Personal/logoCat", std::nullopt, true, override);
    if (!logo) return logo;
    logo = resizedTo(logo, {width, height});
    const gfx::Size s = logo->size();
    // At 60 by 40 the font size is 40 / 2.8 ≈ 14.3 and the name is drawn at about (23.1, 9.5).
    // When the named face cannot be had, the stored choice is used without the offset.
    const gfx::CGFloat fontSize = s.height / 2.8;
    gfx::Font font = Fonter::fontNamed("STYuanti-SC-Light", fontSize)
                         .value_or(Fonter::shared().font(std::nullopt, fontSize, false));
    return addText(logo, fnd::u16(userName), dark ? veskLighterGray() : gfx::Color::black(), font,
                   {s.width / 2.6, s.height / 4.2});
}

gfx::ImagePtr imageWithLogo(const gfx::ImagePtr& image, bool centered) {
    if (!image) return image;
    // The logo is asked for at 60 by 40.
    auto logo = shareLogoImage(60, 40);
    if (!logo) return image;
    const gfx::Size size = image->size();
    if (size.width <= 0 || size.height <= 0) {
        er("Shouldn't draw a logo on a zero sized image");
        return image;
    }
    gfx::Context ctx(size, screenScale());
    ctx.drawImage(*image, {0, 0, size.width, size.height});
    const gfx::Size l = logo->size();
    // Centred, or 20 points from the right edge; it sits 5 points above the bottom. A 300-wide
    // image with a 60-wide logo puts it at x 120 centred or 220 otherwise.
    const gfx::CGFloat x = centered ? (size.width - l.width) * 0.5 : size.width - l.width - 20;
    ctx.drawImage(*logo, {x, size.height - l.height - 5, l.width, l.height});
    return ctx.makeImage();
}

}  // namespace zendle
