// Image filters by name with numeric input keys.
//
// Pixel model: a filter reads the input's stored bitmap (orientation ignored, extent
// (0, 0, pixel width, pixel height)) as floating-point RGBA in sRGB values. Colour steps
// work on unpremultiplied colour; convolutions (blurs) work on premultiplied values with
// the edge pixels repeated beyond the extent. Nothing is clamped between steps; values are
// clamped to 0...1 (colour to at most alpha) only when the result is rendered to 8 bits.
// The output covers the input's extent, at scale 1 and orientation up.
//
// Filters:
//   "CIColorControls": inputSaturation (1), inputBrightness (0), inputContrast (1).
//       grey = 0.2125 r + 0.7154 g + 0.0721 b; c = grey + (c - grey) * saturation;
//       c = c + brightness; c = (c - 0.5) * contrast + 0.5.
//   "CIUnsharpMask": inputRadius (2.5), inputIntensity (0.5).
//       out = in + intensity * (in - gaussian(in, sigma = radius)), on premultiplied values.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace gfx {

class ImageFilter {
public:
    // The filter of that name with its default inputs; none for an unknown name.
    static std::optional<ImageFilter> named(const std::string& name);

    const std::string& name() const { return name_; }
    // The filter's numeric input keys.
    std::vector<std::string> inputKeys() const;
    // Sets a numeric input; false (nothing set) for a key the filter does not have.
    bool setValue(const std::string& key, double value);
    std::optional<double> value(const std::string& key) const;
    void setInputImage(ImagePtr image) { input_ = std::move(image); }
    const ImagePtr& inputImage() const { return input_; }

    // The filtered image; none without an input image or for an empty one.
    ImagePtr outputImage() const;

private:
    explicit ImageFilter(std::string name, std::map<std::string, double> values)
        : name_(std::move(name)), values_(std::move(values)) {}

    std::string name_;
    std::map<std::string, double> values_;
    ImagePtr input_;
};

}  // namespace gfx
