// The visual format language for constraints, the subset this program writes:
//
//   [H:|V:] [ '|' connection ] view ( connection view )* [ connection '|' ]
//   view        := '[' name [ '(' predicate (',' predicate)* ')' ] ']'
//   connection  := ''                  flush (spacing 0)
//                | '-'                 standard spacing (8 between views, 20 to the superview)
//                | '-' number|metric '-'
//                | '-(' predicate (',' predicate)* ')-'
//   predicate   := [ '==' | '<=' | '>=' ] ( number | metric | view name ) [ '@' number|metric ]
//
// A view predicate sizes the view along the format's axis (width for H, height for V); a
// view name there relates it to that view's size. '|' is the superview of the view next to
// it. View names come from `views`, metric names from `metrics`. Options align every view of
// the format on an attribute of the other axis (AlignAllCenterX for a V: format ...) and pick
// the horizontal direction. The result is a list of inactive constraints.
//
// A bad format, an unknown name, '|' next to a view without a superview or an alignment on
// the format's own axis throw fnd::Exception "NSInvalidArgumentException" whose reason says
// what and where.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/LayoutConstraint.h"

namespace ui {

class View;

// The platform's raw option values (bit n aligns on the attribute of raw value n).
enum LayoutFormatOptions : unsigned {
    AlignAllLeft = 1u << 1,
    AlignAllRight = 1u << 2,
    AlignAllTop = 1u << 3,
    AlignAllBottom = 1u << 4,
    AlignAllLeading = 1u << 5,
    AlignAllTrailing = 1u << 6,
    AlignAllCenterX = 1u << 9,
    AlignAllCenterY = 1u << 10,
    AlignAllLastBaseline = 1u << 11,
    AlignAllFirstBaseline = 1u << 12,
    DirectionLeadingToTrailing = 0u << 16,
    DirectionLeftToRight = 1u << 16,
    DirectionRightToLeft = 2u << 16,
    DirectionMask = 3u << 16,
};

using VisualFormatViews = std::map<std::string, std::shared_ptr<View>>;
using VisualFormatMetrics = std::map<std::string, gfx::CGFloat>;

// Standard spacings the '-' connection stands for.
inline constexpr gfx::CGFloat kStandardSiblingSpacing = 8;
inline constexpr gfx::CGFloat kStandardSuperviewSpacing = 20;

std::vector<std::shared_ptr<LayoutConstraint>> constraintsWithVisualFormat(const std::string& format,
                                                                           unsigned options,
                                                                           const VisualFormatMetrics& metrics,
                                                                           const VisualFormatViews& views);

}  // namespace ui
