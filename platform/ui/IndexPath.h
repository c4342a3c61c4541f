// A position in a sectioned list: a section and an item (a row, in a table). Ordered by
// section, then item.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

namespace ui {

struct IndexPath {
    int section = 0;
    int item = 0;

    constexpr IndexPath() = default;
    constexpr IndexPath(int section_, int item_) : section(section_), item(item_) {}
    // The platform's argument order: item (or row) first.
    static constexpr IndexPath forItem(int item, int section) { return {section, item}; }
    static constexpr IndexPath forRow(int row, int section) { return {section, row}; }

    // The table view's name for the item.
    constexpr int row() const { return item; }

    constexpr auto operator<=>(const IndexPath&) const = default;
    constexpr bool operator==(const IndexPath&) const = default;
};

// "[section, item]".
std::string toString(const IndexPath& p);
std::ostream& operator<<(std::ostream& os, const IndexPath& p);

}  // namespace ui

template <>
struct std::hash<ui::IndexPath> {
    std::size_t operator()(const ui::IndexPath& p) const noexcept {
        return std::hash<long long>()((static_cast<long long>(p.section) << 32) ^
                                      static_cast<unsigned>(p.item));
    }
};
