// Private to the .cpp files of platform/graphics: fonts as Qt fonts. Never include this from
// a header.
#pragma once

#include <QFont>
#include <QPaintDevice>

#include "platform/graphics/Font.h"

namespace gfx {

// A paint device of 72 dots per inch: fonts resolved against it are sized in pixels equal to
// their point size, so one point is one unit of the layout.
QPaintDevice* pointDevice();

// The Qt font for a font value: its resolved family followed by the fallback chain, the size
// in points (resolve against pointDevice()), the weight and italic, without hinting so that
// advances are the same at every scale.
QFont toQFont(const Font& font);

// Weights between the platform's scale (-1...1) and Qt's (1...1000, CSS-like).
int toQtWeight(FontWeight weight);
FontWeight fromQtWeight(int qtWeight);

}  // namespace gfx
