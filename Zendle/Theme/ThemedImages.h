// Themed images: every icon is loaded by a path-like name ("Type/todo", "Nav/navCircle",
// "Control/Tint/switchOn"). The part after the last "/" names the asset; the part before it
// picks the family rule the theme store applies (tint from the table in force, " Night"
// artwork for menus in the dark theme, 44 x 44 navigation icons, inline and control icons in
// the theme's inline and tint colours, note-type icons at the note-type icon side). The
// cooba theme prefers an asset named with "_cooba" appended when it exists.
//
// The asset catalogue is resources/Images.json: each asset is either a symbolic icon of the
// installed Adwaita icon theme, rendered from its SVG, or artwork drawn here (circles, lines,
// gradients, the logo badges).
//
// An empty image is a null ImagePtr; it is never cached, so a later request asks the
// catalogue again. Main thread only; the caches have no lock and only grow.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace zendle {

// The side, in points, at which "Type/" icons are loaded when no size is asked for: 0.12 of
// the key window's width (the main screen's without a window), at most 52. Computed once.
gfx::CGFloat noteTypeIconSide();

// The asset catalogue: the image of an asset name (the last part of an image name), or none
// when the catalogue has no such asset.
gfx::ImagePtr catalogueImage(const std::string& assetName);
// Every image name the catalogue knows ("Type/todo", "Menu/timeline Night", ...).
std::vector<std::string> catalogueNames();

// The image of a name: with an override colour the plain image tinted in it; themed, the
// theme store's image of the name; else the catalogue's asset (the preferred suffix first).
// Sized to `resizeTo`, else "Type/" names to the note-type icon side. Null (the empty image)
// when no asset exists.
gfx::ImagePtr loadImage(const std::string& name, const std::optional<std::string>& preferredSuffix = std::nullopt,
                        bool themed = false, const std::optional<gfx::Color>& overrideColor = std::nullopt,
                        const std::optional<gfx::Size>& resizeTo = std::nullopt);

// The image of a name as the current theme shows it; the grey variant is tinted 777777 in
// the dark theme and cccccc otherwise. Cached per theme in the theme store.
gfx::ImagePtr themedImage(const std::string& name, bool gray = false);

// The name with "Cn" (simplified) or "TCn" (traditional Chinese) appended when that asset
// exists, else the name itself.
gfx::ImagePtr loadLocalizedImage(const std::string& name, bool simplifiedChinese, bool traditionalChinese,
                                 bool themed);

// The logo for shared pictures, w x h points: the cat badge with the user's name on it, or
// the application logo when no user name is set.
gfx::ImagePtr shareLogoImage(gfx::CGFloat width, gfx::CGFloat height);
// A copy of the image with the 60 x 40 logo drawn 5 points above its bottom edge, centred or
// 20 points from the right edge.
gfx::ImagePtr imageWithLogo(const gfx::ImagePtr& image, bool centered);

}  // namespace zendle
