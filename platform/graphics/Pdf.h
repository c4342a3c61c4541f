// PDF documents made from images.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace gfx {

// A one-page PDF whose page is the image's size in points with the image filling it
// (orientation applied; its pixels kept at full resolution). None for an empty image.
std::optional<std::string> pdfData(const Image& image);
// One page per image, each the size of its image; none when the list is empty or holds
// a null or empty image.
std::optional<std::string> pdfData(const std::vector<ImagePtr>& pages);

}  // namespace gfx
