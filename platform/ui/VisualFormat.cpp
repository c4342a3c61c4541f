/*
 * Parses a visual format string into layout constraints in two passes. Parser walks the text with
 * one cursor and resolves names against the metrics and views maps; on an error it throws with a
 * caret under the failing offset. constraintsWithVisualFormat collects the parse into steps, each
 * a view with the connection before it. Only then does it build constraints, in a fixed order:
 * size predicates of every view, the leading-bar spacing, spacings between neighbours, the
 * trailing-bar spacing, then one alignment constraint per option for each adjacent pair.
 */
#include "platform/ui/VisualFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// One parsed predicate; its defaults (equal, 0, required) are also what a flush connection turns
// into.
struct Predicate {
    LayoutRelation relation = LayoutRelation::equal;
    gfx::CGFloat constant = 0;
    std::shared_ptr<View> view;  // a view predicate naming another view
    LayoutPriority priority = LayoutPriorityRequired;
};

struct Element {
    std::shared_ptr<View> view;  // null: the superview '|'
    std::vector<Predicate> size;
};

// standard is set for a bare '-' directly followed by a view or a bar; it then carries no
// predicates and connect substitutes the standard spacing.
struct Connection {
    bool present = false;  // false: nothing written (flush)
    std::vector<Predicate> predicates;
    bool standard = false;
};

class Parser {
public:
    Parser(const std::string& format, const VisualFormatMetrics& metrics, const VisualFormatViews& views)
        : s_(format), metrics_(metrics), views_(views) {}

    // The reason repeats the whole format, then a caret line padded with `at` spaces, clamped to
    // the format's length.
    [[noreturn]] void fail(const std::string& why, std::size_t at) const {
        throw fnd::Exception("NSInvalidArgumentException",
                             "Unable to parse constraint format: \n" + why + " \n" + s_ + "\n" +
                                 std::string(std::min(at, s_.size()), ' ') + "^");
    }
    [[noreturn]] void fail(const std::string& why) const { fail(why, pos_); }

    void skipSpaces() {
        while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    }
    // atEnd and peek skip spaces first, as do name and number, so spaces may stand between any two
    // tokens.
    bool atEnd() {
        skipSpaces();
        return pos_ >= s_.size();
    }
    char peek() {
        skipSpaces();
        return pos_ < s_.size() ? s_[pos_] : '\0';
    }
    bool accept(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    void expect(char c, const char* what) {
        if (!accept(c)) fail(std::string("Expected ") + what);
    }

    // Returns an identifier that starts with a letter or '_'. When none starts here it returns an
    // empty string and moves the cursor only past spaces.
    std::string name() {
        skipSpaces();
        std::size_t start = pos_;
        if (pos_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) {
            ++pos_;
            while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
                ++pos_;
        }
        return s_.substr(start, pos_ - start);
    }

    // Scans an optional sign, then any run of digits and dots. With neither, the cursor goes back
    // to before the sign and nothing is returned, so the caller can try a name. strtod must
    // consume the whole run: "1.2.3" stops at the second dot and fails at the number's start.
    std::optional<gfx::CGFloat> number(bool signedOk) {
        skipSpaces();
        std::size_t start = pos_;
        if (signedOk && pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
        std::size_t digits = pos_;
        while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) ++pos_;
        if (pos_ == digits) {
            pos_ = start;
            return std::nullopt;
        }
        std::string text = s_.substr(start, pos_ - start);
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        if (!end || *end != '\0') fail("Expected a number", start);
        return v;
    }

    gfx::CGFloat metric(const std::string& n, std::size_t at) {
        auto it = metrics_.find(n);
        if (it == metrics_.end()) fail(n + " is not a key in the metrics dictionary.", at);
        return it->second;
    }

    std::shared_ptr<View> viewNamed(const std::string& n, std::size_t at) {
        auto it = views_.find(n);
        if (it == views_.end()) fail(n + " is not a key in the views dictionary.", at);
        if (!it->second) fail(n + " has no view in the views dictionary.", at);
        return it->second;
    }

    // number | metric (| view name when views are allowed)
    void object(Predicate& p, bool viewsAllowed, bool signedOk) {
        if (auto v = number(signedOk)) {
            p.constant = *v;
            return;
        }
        std::size_t at = pos_;
        std::string n = name();
        if (n.empty()) fail("Expected a number, metric or view name");
        // A number is tried before a name, and a name is looked up in the metrics first, so a key
        // present in both maps reads as a metric.
        if (metrics_.count(n)) {
            p.constant = metrics_.at(n);
        } else if (viewsAllowed && views_.count(n)) {
            p.view = viewNamed(n, at);
        } else {
            fail(n + (viewsAllowed ? " is not a key in the metrics or views dictionary."
                                   : " is not a key in the metrics dictionary."),
                 at);
        }
    }

    Predicate predicate(bool viewsAllowed) {
        Predicate p;
        skipSpaces();
        // Two-character relation operators are matched at the cursor. Without one the relation
        // stays equal, so "(50)" and "(==50)" give the same predicate.
        auto rel = s_.compare(pos_, 2, "==") == 0   ? std::optional(LayoutRelation::equal)
                   : s_.compare(pos_, 2, "<=") == 0 ? std::optional(LayoutRelation::lessThanOrEqual)
                   : s_.compare(pos_, 2, ">=") == 0 ? std::optional(LayoutRelation::greaterThanOrEqual)
                                                    : std::nullopt;
        if (rel) {
            p.relation = *rel;
            pos_ += 2;
        }
        object(p, viewsAllowed, true);
        if (accept('@')) {
            // The priority is an unsigned number or a metric name, converted to LayoutPriority. It
            // must lie above 0 and no higher than LayoutPriorityRequired.
            if (auto v = number(false)) {
                p.priority = static_cast<LayoutPriority>(*v);
            } else {
                std::size_t at = pos_;
                std::string n = name();
                if (n.empty()) fail("Expected a priority");
                p.priority = static_cast<LayoutPriority>(metric(n, at));
            }
            if (p.priority <= 0 || p.priority > LayoutPriorityRequired) fail("Priorities run from 1 to 1000");
        }
        return p;
    }

    std::vector<Predicate> predicateList(bool viewsAllowed) {
        std::vector<Predicate> out;
        expect('(', "'('");
        // At least one predicate is required and each ',' demands another, so "()" and a trailing
        // comma both fail inside predicate.
        do out.push_back(predicate(viewsAllowed));
        while (accept(','));
        expect(')', "')' or ','");
        return out;
    }

    // After '-': a simple predicate or a parenthesised list, then the closing '-'.
    Connection connection() {
        Connection c;
        // Without a '-' the connection is flush: present stays false and nothing is consumed.
        if (!accept('-')) return c;
        c.present = true;
        char next = peek();
        // A '-' right before a view or a bar is the standard spacing; the following token is left
        // for the caller.
        if (next == '[' || next == '|') {
            c.standard = true;
            return c;
        }
        if (next == '(') {
            c.predicates = predicateList(false);
        } else {
            Predicate p;
            object(p, false, false);
            c.predicates.push_back(p);
        }
        expect('-', "'-'");
        return c;
    }

    Element element() {
        Element e;
        expect('[', "a view");
        std::size_t at = pos_;
        std::string n = name();
        if (n.empty()) fail("Expected a view name");
        e.view = viewNamed(n, at);
        // Size predicates, unlike connection predicates, may name another view.
        if (peek() == '(') e.size = predicateList(true);
        expect(']', "']'");
        return e;
    }

    std::size_t pos() const { return pos_; }
    void setPos(std::size_t p) { pos_ = p; }
    const std::string& text() const { return s_; }

private:
    const std::string& s_;
    std::size_t pos_ = 0;
    const VisualFormatMetrics& metrics_;
    const VisualFormatViews& views_;
};

// Relies on bit n of the options standing for the attribute with raw value n.
LayoutAttribute alignmentFor(unsigned bit) { return static_cast<LayoutAttribute>(bit); }

}  // namespace

std::vector<std::shared_ptr<LayoutConstraint>> constraintsWithVisualFormat(const std::string& format,
                                                                           unsigned options,
                                                                           const VisualFormatMetrics& metrics,
                                                                           const VisualFormatViews& views) {
    Parser p(format, metrics, views);
    bool vertical = false;
    // An orientation prefix is recognised only at offset 0 and is skipped by moving the cursor;
    // without one the format is horizontal.
    if (format.compare(0, 2, "V:") == 0) {
        vertical = true;
        p.setPos(2);
    } else if (format.compare(0, 2, "H:") == 0) {
        p.setPos(2);
    }
    if (p.atEnd()) p.fail("The format holds no view");

    unsigned direction = options & DirectionMask;
    // Both direction bits set is the one value with no meaning. A vertical format ignores
    // direction and always uses top and bottom. DirectionRightToLeft in an H format gives start
    // right and end left, and reversed flips the spacing constraints in connect.
    if (direction == DirectionMask) p.fail("Unknown direction option", 0);
    bool reversed = !vertical && direction == DirectionRightToLeft;
    LayoutAttribute start = vertical                                  ? LayoutAttribute::top
                            : direction == DirectionLeadingToTrailing ? LayoutAttribute::leading
                            : reversed                                ? LayoutAttribute::right
                                                                      : LayoutAttribute::left;
    LayoutAttribute end = vertical                                  ? LayoutAttribute::bottom
                          : direction == DirectionLeadingToTrailing ? LayoutAttribute::trailing
                          : reversed                                ? LayoutAttribute::left
                                                                    : LayoutAttribute::right;
    LayoutAttribute size = vertical ? LayoutAttribute::height : LayoutAttribute::width;

    // Alignment attributes must lie across the format's axis.
    std::vector<LayoutAttribute> align;
    // Bits 7 and 8 name no alignment and are refused. An alignment must cross the format's axis:
    // AlignAllTop passes in an H format, while AlignAllLeft there fails.
    for (unsigned bit = 1; bit <= 12; ++bit) {
        if (!(options & (1u << bit))) continue;
        if (bit > 12 || bit == 7 || bit == 8) p.fail("Unknown alignment option", 0);
        LayoutAttribute a = alignmentFor(bit);
        bool horizontalAttr = axisOf(a) == LayoutConstraintAxis::horizontal;
        if (horizontalAttr != vertical)
            p.fail(std::string("Options align the views on ") + toString(a) +
                       ", which is on the same axis as the format itself",
                   0);
        align.push_back(a);
    }
    // 0x1E7E covers bits 1 to 6 and 9 to 12, the alignment bits; any other bit outside the
    // direction field is rejected.
    if (options & ~(DirectionMask | 0x1E7Eu)) p.fail("Unknown option bits", 0);

    // Parse: [ '|' connection ] element ( connection element )* [ connection '|' ]
    struct Step {
        Connection before;
        Element element;
    };
    // A leading bar must be followed by a connection or directly by a view: "| [a]" is a flush
    // edge, while "|x" fails.
    bool leadingBar = p.accept('|');
    Connection first = leadingBar ? p.connection() : Connection{};
    if (leadingBar && !first.present && p.peek() != '[') p.fail("Expected '-' or a view after '|'");
    std::vector<Step> steps;
    steps.push_back(Step{first, p.element()});
    bool trailingBar = false;
    Connection last;
    // Each round reads one connection, then either a closing bar, which ends the loop, or another
    // view. The first view is parsed before the loop, so every format has at least one view.
    while (!p.atEnd()) {
        Connection c = p.connection();
        if (p.accept('|')) {
            trailingBar = true;
            last = c;
            break;
        }
        if (p.peek() != '[') p.fail(c.present ? "Expected a view or '|'" : "Expected '-', a view or '|'");
        steps.push_back(Step{c, p.element()});
    }
    // Reached with text left only after a closing bar, since otherwise the loop runs to the end.
    if (!p.atEnd()) p.fail("Nothing may follow the closing '|'");

    std::vector<std::shared_ptr<LayoutConstraint>> out;
    // The superview is looked up only after the whole format has parsed, so a bar next to an
    // unparented view fails with offset 0 rather than at the bar.
    auto superOf = [&](const std::shared_ptr<View>& v) {
        auto s = v->superview();
        if (!s)
            p.fail("Unable to interpret '|' character, because the related view doesn't have a superview", 0);
        return s;
    };
    // Spacing between `earlier` (its end edge) and `later` (its start edge).
    auto connect = [&](const ConstraintItem& earlier, LayoutAttribute earlierEnd, const ConstraintItem& later,
                       LayoutAttribute laterStart, const Connection& c, bool toSuperview) {
        std::vector<Predicate> preds = c.predicates;
        // A flush connection becomes one required equal-0 spacing; a standard '-' uses 20 against
        // a bar and 8 between views.
        if (!c.present) preds = {Predicate{}};
        if (c.standard) {
            Predicate s;
            s.constant = toSuperview ? kStandardSuperviewSpacing : kStandardSiblingSpacing;
            preds = {s};
        }
        for (const Predicate& pr : preds) {
            std::shared_ptr<LayoutConstraint> k;
            // Normally later.start == earlier.end + constant: "[a]-10-[b]" gives b.leading ==
            // a.trailing + 10. With right-to-left the first view sits rightmost, so the pair
            // becomes earlier.end == later.start + constant, that is a.left == b.right + 10.
            if (reversed)  // positions fall along the format: earlier.end relation later.start + spacing
                k = LayoutConstraint::make(earlier, earlierEnd, pr.relation, later, laterStart, 1, pr.constant);
            else
                k = LayoutConstraint::make(later, laterStart, pr.relation, earlier, earlierEnd, 1, pr.constant);
            k->setPriority(pr.priority);
            out.push_back(k);
        }
    };

    for (const Step& st : steps) {
        for (const Predicate& pr : st.element.size) {
            // A predicate holds either a view or a constant. A view relates the two sizes with
            // multiplier 1 and no offset, so "[a(==b)]" in H makes a.width equal b.width.
            auto k = pr.view ? LayoutConstraint::make(st.element.view, size, pr.relation, pr.view, size, 1, 0)
                             : LayoutConstraint::make(st.element.view, size, pr.relation, pr.constant);
            k->setPriority(pr.priority);
            out.push_back(k);
        }
    }
    if (leadingBar) {
        const auto& v = steps.front().element.view;
        // The superview is the earlier item here, so "|-[a]" gives a.leading == superview.leading
        // + 20 in the default direction.
        connect(superOf(v), start, v, start, steps.front().before, true);
    }
    for (std::size_t i = 1; i < steps.size(); ++i)
        connect(steps[i - 1].element.view, end, steps[i].element.view, start, steps[i].before, false);
    if (trailingBar) {
        const auto& v = steps.back().element.view;
        // The superview is the later item at its end edge, so "[a]-5-|" gives superview.trailing
        // == a.trailing + 5 in the default direction.
        connect(v, end, superOf(v), end, last, true);
    }
    // Alignment chains each view to the one before it at the default priority: three views and one
    // option give two constraints.
    for (LayoutAttribute a : align)
        for (std::size_t i = 1; i < steps.size(); ++i)
            out.push_back(LayoutConstraint::make(steps[i].element.view, a, LayoutRelation::equal,
                                                 steps[i - 1].element.view, a, 1, 0));
    return out;
}

}  // namespace ui
