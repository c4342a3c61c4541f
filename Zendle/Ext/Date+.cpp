#include "Zendle/Ext/Date+.h"

#include <string_view>
#include <vector>

namespace zendle {

std::string timeDesc(const fnd::Date& date) {
    std::string printed = date.description();
    std::vector<std::string_view> parts;
    std::string_view rest = printed;
    while (!rest.empty()) {
        auto blank = rest.find(' ');
        std::string_view part = rest.substr(0, blank);
        if (!part.empty()) parts.push_back(part);
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
    return parts.size() < 2 ? std::string() : std::string(parts[1]);
}

const fnd::Date& nilDate() {
    static const fnd::Date date{0};
    return date;
}

}  // namespace zendle
