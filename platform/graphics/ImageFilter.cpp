/*
 * Runs the two named filters on the input image, working on a float copy of its pixels. named()
 * fixes each filter's keys and defaults, and setValue only changes keys that already exist.
 * outputImage reads the bitmap as premultiplied floats, applies either colour controls or an
 * unsharp mask, and renders a new bitmap. The result has scale 1 and orientation up whatever the
 * input's.
 */
#include "platform/graphics/ImageFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/QtBridge.h"

namespace gfx {

namespace {

// These are the two names named() accepts, and outputImage dispatches on the same strings.
constexpr const char* kColorControls = "CIColorControls";
constexpr const char* kUnsharpMask = "CIUnsharpMask";

// Float RGBA, premultiplied or not as the step needs, row by row.
struct FloatImage {
    int width = 0, height = 0;
    std::vector<float> px;  // 4 floats a pixel
    // Pixel (x, y) starts at float index (y x width + x) x 4. There is no bounds check; callers
    // stay inside width and height.
    float* at(int x, int y) { return &px[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

FloatImage readPremultiplied(const QImage& bm) {
    FloatImage f{bm.width(), bm.height(), {}};
    f.px.resize(static_cast<std::size_t>(f.width) * f.height * 4);
    for (int y = 0; y < f.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(bm.constScanLine(y));
        for (int x = 0; x < f.width; ++x) {
            float* p = f.at(x, y);
            p[0] = qRed(line[x]) / 255.0f;
            p[1] = qGreen(line[x]) / 255.0f;
            p[2] = qBlue(line[x]) / 255.0f;
            p[3] = qAlpha(line[x]) / 255.0f;
        }
    }
    return f;
}

// Fully transparent pixels get colour 0 instead of a division by zero.
void unpremultiply(FloatImage& f) {
    for (std::size_t i = 0; i < f.px.size(); i += 4) {
        const float a = f.px[i + 3];
        for (int c = 0; c < 3; ++c) f.px[i + c] = a > 0 ? f.px[i + c] / a : 0;
    }
}

void premultiply(FloatImage& f) {
    for (std::size_t i = 0; i < f.px.size(); i += 4)
        for (int c = 0; c < 3; ++c) f.px[i + c] *= f.px[i + 3];
}

// Renders premultiplied floats to 8 bits: alpha clamped to 0...1, colour to 0...alpha.
ImagePtr render(FloatImage& f) {
    QImage out(f.width, f.height, QImage::Format_ARGB32_Premultiplied);
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    for (int y = 0; y < f.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < f.width; ++x) {
            const float* p = f.at(x, y);
            // Clamping colour to 0...alpha keeps the premultiplied rule that the bitmap format
            // needs. Unsharp overshoot above 1 or below 0 is cut here.
            const float a = std::clamp(p[3], 0.0f, 1.0f);
            line[x] = qRgba(byte(std::clamp(p[0], 0.0f, a)), byte(std::clamp(p[1], 0.0f, a)),
                            byte(std::clamp(p[2], 0.0f, a)), byte(a));
        }
    }
    return ImageAccess::make(std::move(out), 1, ImageOrientation::up);
}

// A separable Gaussian of `sigma` pixels with the edge pixels repeated.
FloatImage gaussian(const FloatImage& in, double sigma) {
    FloatImage out = in;
    if (sigma <= 0) return out;
    // The kernel reaches 3 sigma on each side, at least one pixel. Sigma 2.5 gives r = 8 and 17
    // taps, normalised to sum 1 so flat areas keep their value.
    const int r = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> k(static_cast<std::size_t>(2 * r + 1));
    float sum = 0;
    for (int i = -r; i <= r; ++i) sum += k[static_cast<std::size_t>(i + r)] = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float& v : k) v /= sum;
    FloatImage tmp = in;
    const int w = in.width, h = in.height;
    auto src = [](const FloatImage& f, int x, int y) { return &f.px[(static_cast<std::size_t>(y) * f.width + x) * 4]; };
    // The horizontal pass reads from in and writes tmp; the vertical pass reads tmp and writes
    // out. Neighbours past an edge read the edge pixel, and all four channels, alpha included, are
    // blurred.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int i = -r; i <= r; ++i) {
                const float* p = src(in, std::clamp(x + i, 0, w - 1), y);
                const float kv = k[static_cast<std::size_t>(i + r)];
                for (int c = 0; c < 4; ++c) acc[c] += kv * p[c];
            }
            std::copy(acc, acc + 4, tmp.at(x, y));
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int i = -r; i <= r; ++i) {
                const float* p = src(tmp, x, std::clamp(y + i, 0, h - 1));
                const float kv = k[static_cast<std::size_t>(i + r)];
                for (int c = 0; c < 4; ++c) acc[c] += kv * p[c];
            }
            std::copy(acc, acc + 4, out.at(x, y));
        }
    return out;
}

}  // namespace

std::optional<ImageFilter> ImageFilter::named(const std::string& name) {
    if (name == kColorControls)
        return ImageFilter(name, {{"inputSaturation", 1}, {"inputBrightness", 0}, {"inputContrast", 1}});
    if (name == kUnsharpMask) return ImageFilter(name, {{"inputRadius", 2.5}, {"inputIntensity", 0.5}});
    return std::nullopt;
}

std::vector<std::string> ImageFilter::inputKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

bool ImageFilter::setValue(const std::string& key, double value) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    it->second = value;
    return true;
}

std::optional<double> ImageFilter::value(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

ImagePtr ImageFilter::outputImage() const {
    // No input, or an empty bitmap, gives null.
    if (!input_) return nullptr;
    const QImage& bm = ImageAccess::bitmap(*input_);
    if (bm.isNull() || bm.width() < 1 || bm.height() < 1) return nullptr;
    FloatImage f = readPremultiplied(bm);
    if (name_ == kColorControls) {
        // at() throws on a missing key. named() creates exactly these keys for this name, and
        // setValue never adds or removes any.
        const float sat = static_cast<float>(values_.at("inputSaturation"));
        const float bright = static_cast<float>(values_.at("inputBrightness"));
        const float contrast = static_cast<float>(values_.at("inputContrast"));
        // The adjustments run on straight colour so a pixel's alpha does not weaken them, and the
        // result is premultiplied again afterwards.
        unpremultiply(f);
        for (std::size_t i = 0; i < f.px.size(); i += 4) {
            float* p = &f.px[i];
            // Saturation mixes toward the weighted grey, brightness adds, and contrast stretches
            // around 0.5. A channel at 0.8 with grey 0.5, saturation 0, brightness 0.1 and
            // contrast 2 becomes 0.5, then 0.6, then 0.7.
            const float grey = 0.2125f * p[0] + 0.7154f * p[1] + 0.0721f * p[2];
            for (int c = 0; c < 3; ++c) {
                float v = grey + (p[c] - grey) * sat;
                v += bright;
                p[c] = (v - 0.5f) * contrast + 0.5f;
            }
        }
        premultiply(f);
        return render(f);
    }
    if (name_ == kUnsharpMask) {
        const float intensity = static_cast<float>(values_.at("inputIntensity"));
        const FloatImage blurred = gaussian(f, values_.at("inputRadius"));
        // Each premultiplied channel moves away from its blurred value by intensity times the
        // difference. At intensity 0.5, a value of 0.6 against a blur of 0.4 becomes 0.7; render
        // clamps any overshoot.
        for (std::size_t i = 0; i < f.px.size(); ++i) f.px[i] += intensity * (f.px[i] - blurred.px[i]);
        return render(f);
    }
    // A name that matches neither filter gives null.
    return nullptr;
}

}  // namespace gfx
