/*
 * Text forms of an index path: section 2, item 5 becomes "[2, 5]", and streams write the same
 * text.
 */
#include "platform/ui/IndexPath.h"

#include <ostream>

namespace ui {

std::string toString(const IndexPath& p) {
    return "[" + std::to_string(p.section) + ", " + std::to_string(p.item) + "]";
}

std::ostream& operator<<(std::ostream& os, const IndexPath& p) { return os << toString(p); }

}  // namespace ui
