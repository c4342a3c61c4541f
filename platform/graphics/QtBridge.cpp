/*
 * Converts graphics colours and blend modes to Qt. Colours go through their RGBA components
 * clamped to 0...1, and blend modes map onto QPainter composition modes in a switch with one case
 * per enumerator.
 */
#include "platform/graphics/QtBridge.h"

#include <algorithm>

namespace gfx {

QColor toQColor(const Color& c) {
    // A colour with no RGBA value falls back to a default-constructed RGBA.
    RGBA v = c.rgba().value_or(RGBA{});
    // Out-of-range components are clamped before narrowing to float, e.g. red 1.2 becomes 1 and
    // alpha -0.1 becomes 0.
    auto unit = [](CGFloat x) { return std::clamp(x, CGFloat(0), CGFloat(1)); };
    return QColor::fromRgbF(static_cast<float>(unit(v.red)), static_cast<float>(unit(v.green)),
                            static_cast<float>(unit(v.blue)), static_cast<float>(unit(v.alpha)));
}

QPainter::CompositionMode toQt(BlendMode mode) {
    switch (mode) {
        // Ordinary source-over compositing.
        case BlendMode::normal: return QPainter::CompositionMode_SourceOver;
        case BlendMode::multiply: return QPainter::CompositionMode_Multiply;
        case BlendMode::screen: return QPainter::CompositionMode_Screen;
        case BlendMode::overlay: return QPainter::CompositionMode_Overlay;
        case BlendMode::darken: return QPainter::CompositionMode_Darken;
        case BlendMode::lighten: return QPainter::CompositionMode_Lighten;
        case BlendMode::colorDodge: return QPainter::CompositionMode_ColorDodge;
        case BlendMode::colorBurn: return QPainter::CompositionMode_ColorBurn;
        case BlendMode::softLight: return QPainter::CompositionMode_SoftLight;
        case BlendMode::hardLight: return QPainter::CompositionMode_HardLight;
        case BlendMode::difference: return QPainter::CompositionMode_Difference;
        case BlendMode::exclusion: return QPainter::CompositionMode_Exclusion;
        case BlendMode::clear: return QPainter::CompositionMode_Clear;
        // copy replaces the destination with the source, so Qt's Source mode.
        case BlendMode::copy: return QPainter::CompositionMode_Source;
        case BlendMode::sourceIn: return QPainter::CompositionMode_SourceIn;
        case BlendMode::sourceOut: return QPainter::CompositionMode_SourceOut;
        case BlendMode::sourceAtop: return QPainter::CompositionMode_SourceAtop;
        case BlendMode::destinationOver: return QPainter::CompositionMode_DestinationOver;
        case BlendMode::destinationIn: return QPainter::CompositionMode_DestinationIn;
        case BlendMode::destinationOut: return QPainter::CompositionMode_DestinationOut;
        case BlendMode::destinationAtop: return QPainter::CompositionMode_DestinationAtop;
        case BlendMode::xorMode: return QPainter::CompositionMode_Xor;
        // plusLighter adds source and destination, Qt's Plus mode.
        case BlendMode::plusLighter: return QPainter::CompositionMode_Plus;
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer;
    // it falls back to the same mode as normal.
    return QPainter::CompositionMode_SourceOver;
}

}  // namespace gfx
