#include "Zendle/Parsers/PatternGuards.h"

#include "Zendle/Utils/String+.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace zendle {
namespace {

// Characters whose full case folding has more than one character: under case-insensitive
// matching ICU can match them against the start of a branch written with other letters
// (ß against "ss", ﬆ against "st").
constexpr std::u16string_view kMultiFolding =
    uR"(\u00DF\u0130\u0149\u01F0\u0390\u03B0\u0587\u1E96-\u1E9A\u1E9E\u1F50-\u1F56\u1F80-\u1FFC\uFB00-\uFB06\uFB13-\uFB17)";

// What a part of a pattern can begin with.
struct First {
    std::u16string set;     // the body of a character set: items and nested sets
    bool known = true;      // false when it cannot be told
    bool nullable = false;  // it can match without taking a character
};

// One branch of an alternation: what it begins with and where its text lies in the pattern.
struct Branch {
    First first;
    std::size_t begin, end;
};

bool isHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

std::u16string setItem(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))
        return std::u16string(1, static_cast<char16_t>(c));
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string out = c > 0xFFFF ? u"\\U" : u"\\u";
    const int width = c > 0xFFFF ? 8 : 4;
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
    return out;
}

class Reader {
public:
    Reader(std::u16string_view pattern, bool caseInsensitive, std::size_t minBranches)
        : p_(pattern), caseInsensitive_(caseInsensitive), minBranches_(minBranches) {}

    std::optional<std::u16string> run() {
        std::vector<Branch> branches;
        alternation(false, branches);
        if (!ok_ || i_ != p_.size()) return std::nullopt;
        guard(branches);
        for (const std::size_t end : spaceRuns_)
            if (spaceCannotFollow(end)) inserts_.push_back({end, 0, u"+"});

        // Openers are recorded before the groups inside them, closers after: a stable sort keeps
        // that order where two land on one position.
        std::stable_sort(inserts_.begin(), inserts_.end(), [](const Insert& a, const Insert& b) {
            return a.pos != b.pos ? a.pos < b.pos : a.order < b.order;
        });
        std::u16string out;
        out.reserve(p_.size() + inserts_.size() * 16);
        std::size_t at = 0;
        for (const auto& insert : inserts_) {
            out.append(p_.substr(at, insert.pos - at));
            out += insert.text;
            at = insert.pos;
        }
        out.append(p_.substr(at));
        return out;
    }

private:
    std::u16string_view p_;
    bool caseInsensitive_;
    std::size_t minBranches_;
    std::size_t i_ = 0;
    bool ok_ = true;
    // Texts to insert: position, order among inserts at one position (a possessive mark first,
    // as it belongs to the quantifier before it), text.
    struct Insert {
        std::size_t pos;
        int order;
        std::u16string text;
    };
    std::vector<Insert> inserts_;
    bool record_ = true;  // false in the readers that only look ahead for a continuation
    int lookbehindDepth_ = 0;
    std::vector<std::size_t> spaceRuns_;  // ends of greedy quantifiers on a space
    struct GroupSpan {
        std::size_t bodyBegin;
        bool lookaround;
    };
    std::map<std::size_t, GroupSpan> groups_;  // by the position of the closing parenthesis

    bool at(char16_t c) const { return i_ < p_.size() && p_[i_] == c; }
    bool startsWith(std::u16string_view s) const { return p_.substr(i_).starts_with(s); }

    // Each run of consecutive branches whose first characters are known, and which all take at
    // least one, goes into a (?:) group behind a look-ahead for those characters. Branches keep
    // their order, so the first branch that matches is still the one taken.
    void guard(const std::vector<Branch>& branches) {
        std::size_t k = 0;
        while (k < branches.size()) {
            if (!guardable(branches[k].first)) {
                ++k;
                continue;
            }
            std::size_t end = k;
            std::u16string set;
            while (end < branches.size() && guardable(branches[end].first)) set += branches[end++].first.set;
            if (record_ && end - k >= minBranches_) {
                std::u16string lookahead = u"(?=[" + set;
                if (caseInsensitive_) lookahead += kMultiFolding;
                lookahead += u"])(?:";
                inserts_.push_back({branches[k].begin, 1, std::move(lookahead)});
                inserts_.push_back({branches[end - 1].end, 1, u")"});
            }
            k = end;
        }
    }

    static bool guardable(const First& f) { return f.known && !f.nullable && !f.set.empty(); }

    // Whether the space run ending at `end` may keep every space it took (` *` becoming ` *+`).
    //
    // Walk what follows the run, through the ends of the groups around it: further optional
    // space runs, negative look-behinds for one character other than a space (true after any
    // space), and optional items that cannot begin with a space, up to the first item that must
    // take a character; that one must not be able to take a space either. Then on every path that
    // matches, the spaces after the run are taken by the runs alone, and the first other
    // character is taken where the spaces end. The path on which this run took all the spaces and
    // the later runs none is then a match too, with every item between taking nothing as before,
    // and ICU tries it before any path on which the run gives spaces back: keeping them changes no
    // match and no group. Anything else (the end of the pattern, another assertion, an item that
    // may take nothing but is required, a group that may come again and begin with a space) keeps
    // the run as it is.
    bool spaceCannotFollow(std::size_t end) const {
        std::u16string set;
        std::size_t pos = end;
        while (pos < p_.size()) {
            if (p_[pos] == u'|') {
                pos = closingParenthesis(pos + 1);
                continue;
            }
            if (p_[pos] == u')') {
                const auto group = groups_.find(pos);
                if (group == groups_.end() || group->second.lookaround) return false;
                Reader after = reader(pos + 1);
                const Quantifier q = after.quantifier();
                if (!after.ok_) return false;
                if (q.repeats) {
                    Reader body = reader(group->second.bodyBegin);
                    std::vector<Branch> branches;
                    const First again = body.alternation(false, branches);
                    if (!body.ok_ || !again.known || again.nullable) return false;
                    set += again.set;
                }
                pos = after.i_;
                continue;
            }
            if (p_.substr(pos).starts_with(u"(?<!")) {
                Reader inner = reader(pos + 4);
                bool zeroWidth = false;
                const First one = inner.item(true, zeroWidth);
                if (!inner.ok_ || zeroWidth || !one.known || one.nullable || !inner.at(u')') || matchesSpace(one.set))
                    return false;
                pos = inner.i_ + 1;
                continue;
            }
            Reader r = reader(pos);
            const bool space = r.at(u' ');
            bool zeroWidth = false;
            const First f = r.item(false, zeroWidth);
            const Quantifier q = r.quantifier();
            if (!r.ok_ || zeroWidth || !f.known) return false;
            if (space) {
                if (!q.optional) return false;  // a space it needs could be one given back
            } else {
                set += f.set;
                if (!q.optional) return !f.nullable && !matchesSpace(set);
            }
            pos = r.i_;
        }
        return false;  // the end of the pattern: the run may give back spaces before it
    }

    Reader reader(std::size_t pos) const {
        Reader r(p_, caseInsensitive_, minBranches_);
        r.record_ = false;
        r.i_ = pos;
        return r;
    }

    // Whether a space belongs to the set (and when the set cannot be read, that it may).
    bool matchesSpace(const std::u16string& set) const {
        const unsigned options = caseInsensitive_ ? unsigned{fnd::Regex::caseInsensitive} : 0u;
        const auto regex = fnd::Regex::make(u"[" + set + u"]", options);
        return !regex || regex->firstMatch(u" ").has_value();
    }

    // The closing parenthesis of the group that `pos` lies in (the pattern's size at top level).
    std::size_t closingParenthesis(std::size_t pos) const {
        int depth = 0;
        while (pos < p_.size()) {
            const char16_t c = p_[pos];
            if (c == u'\\') {
                pos += 2;
            } else if (c == u'[') {
                int classDepth = 0;
                while (pos < p_.size()) {
                    if (p_[pos] == u'\\') {
                        pos += 2;
                        continue;
                    }
                    if (p_[pos] == u'[') ++classDepth;
                    if (p_[pos] == u']' && --classDepth == 0) break;
                    ++pos;
                }
                ++pos;
            } else if (c == u'(') {
                ++depth;
                ++pos;
            } else if (c == u')') {
                if (depth == 0) return pos;
                --depth;
                ++pos;
            } else {
                ++pos;
            }
        }
        return p_.size();
    }

    // Branches up to the closing parenthesis (not taken) or the end.
    First alternation(bool inLookaround, std::vector<Branch>& branches) {
        First all;
        while (ok_) {
            const std::size_t begin = i_;
            const First branch = sequence(inLookaround);
            branches.push_back({branch, begin, i_});
            all.known = all.known && branch.known;
            all.nullable = all.nullable || branch.nullable;
            all.set += branch.set;
            if (!at(u'|')) break;
            ++i_;
        }
        return all;
    }

    First sequence(bool inLookaround) {
        First seq;
        seq.nullable = true;
        bool settled = false;  // an item that must take a character was seen, or an unknown one
        while (ok_ && i_ < p_.size() && !at(u'|') && !at(u')')) {
            bool zeroWidth = false;
            const bool space = at(u' ');
            const First f = item(inLookaround, zeroWidth);
            const Quantifier q = quantifier();
            const bool optional = q.optional;
            if (space && q.present && q.greedy && record_ && !inLookaround) spaceRuns_.push_back(i_);
            if (zeroWidth || settled) continue;
            if (!f.known) {
                seq.known = false;
                settled = true;
                continue;
            }
            seq.set += f.set;
            if (!f.nullable && !optional) {
                seq.nullable = false;
                settled = true;
            }
        }
        return seq;
    }

    struct Quantifier {
        bool present = false;
        bool optional = false;  // allows zero repetitions
        bool repeats = false;   // allows more than one
        bool greedy = true;     // neither lazy nor possessive
    };

    // The quantifier after an item, if any.
    Quantifier quantifier() {
        Quantifier q;
        if (at(u'?')) {
            q = {true, true, false};
            ++i_;
        } else if (at(u'*')) {
            q = {true, true, true};
            ++i_;
        } else if (at(u'+')) {
            q = {true, false, true};
            ++i_;
        } else if (at(u'{')) {
            std::size_t j = i_ + 1;
            std::size_t digits = 0;
            bool zeroMin = true;
            while (j < p_.size() && p_[j] >= u'0' && p_[j] <= u'9') {
                if (p_[j] != u'0') zeroMin = false;
                ++j, ++digits;
            }
            if (digits == 0) return fail(), q;
            const std::size_t afterMin = j;
            while (j < p_.size() && (p_[j] == u',' || (p_[j] >= u'0' && p_[j] <= u'9'))) ++j;
            if (j >= p_.size() || p_[j] != u'}') return fail(), q;
            // {0} and {1} repeat nothing; any other form may take the item more than once.
            const std::u16string_view body = p_.substr(i_ + 1, j - i_ - 1);
            q = {true, zeroMin, !(afterMin == j && (body == u"0" || body == u"1"))};
            i_ = j + 1;
        } else {
            return q;
        }
        if (at(u'?') || at(u'+')) {
            q.greedy = false;  // lazy or possessive
            ++i_;
        }
        return q;
    }

    bool fail() {
        ok_ = false;
        return false;
    }

    static First unknown() {
        First f;
        f.known = false;
        return f;
    }

    First literal(char32_t c) {
        First f;
        f.set = setItem(c);
        return f;
    }

    First item(bool inLookaround, bool& zeroWidth) {
        const char16_t c = p_[i_];
        if (c == u'(') return group(inLookaround, zeroWidth);
        if (c == u'[') return charClass();
        if (c == u'\\') return escape(zeroWidth);
        if (c == u'.') {
            ++i_;
            return unknown();
        }
        if (c == u'^' || c == u'$') {
            ++i_;
            zeroWidth = true;
            return {};
        }
        if (c == u'*' || c == u'+' || c == u'?' || c == u'{') {
            fail();
            return unknown();
        }
        if (c >= 0xD800 && c <= 0xDBFF && i_ + 1 < p_.size() && p_[i_ + 1] >= 0xDC00 && p_[i_ + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((c - 0xD800) << 10) + (p_[i_ + 1] - 0xDC00);
            i_ += 2;
            return literal(cp);
        }
        ++i_;
        return literal(c);
    }

    First group(bool inLookaround, bool& zeroWidth) {
        ++i_;  // (
        bool lookaround = false, lookbehind = false;
        if (startsWith(u"?:") || startsWith(u"?>")) {
            i_ += 2;
        } else if (startsWith(u"?=") || startsWith(u"?!")) {
            i_ += 2;
            lookaround = true;
        } else if (startsWith(u"?<=") || startsWith(u"?<!")) {
            i_ += 3;
            lookaround = lookbehind = true;
        } else if (startsWith(u"?<")) {  // a named group
            const auto close = p_.find(u'>', i_);
            if (close == std::u16string_view::npos) return fail(), unknown();
            i_ = close + 1;
        } else if (at(u'?')) {  // inline flags or a comment: not read
            fail();
            return unknown();
        }
        const std::size_t bodyBegin = i_;
        std::vector<Branch> branches;
        if (lookbehind) ++lookbehindDepth_;
        First body = alternation(inLookaround || lookaround, branches);
        if (lookbehind) --lookbehindDepth_;
        if (!ok_ || !at(u')')) return fail(), unknown();
        if (record_) groups_[i_] = {bodyBegin, lookaround || inLookaround};
        ++i_;  // )
        // Look-behinds keep their texts: ICU wants to know how far back they reach.
        if (!lookbehind && lookbehindDepth_ == 0) guard(branches);
        if (lookaround) {
            zeroWidth = true;
            return {};
        }
        return body;
    }

    First charClass() {
        const std::size_t begin = i_;
        int depth = 0;
        while (i_ < p_.size()) {
            const char16_t c = p_[i_];
            if (c == u'\\') {
                i_ += 2;
                continue;
            }
            if (c == u'[') ++depth;
            if (c == u']' && --depth == 0) {
                ++i_;
                First f;
                f.set = std::u16string(p_.substr(begin, i_ - begin));
                return f;
            }
            ++i_;
        }
        fail();
        return unknown();
    }

    First escape(bool& zeroWidth) {
        if (i_ + 1 >= p_.size()) return fail(), unknown();
        const char16_t e = p_[i_ + 1];
        const std::size_t begin = i_;
        i_ += 2;
        switch (e) {
            case u'b': case u'B': case u'A': case u'z': case u'Z': case u'G':
                zeroWidth = true;
                return {};
            case u'd': case u'D': case u'w': case u'W': case u's': case u'S': {
                First f;
                f.set = std::u16string(p_.substr(begin, 2));
                return f;
            }
            case u'p': case u'P': {
                if (at(u'{')) {
                    const auto close = p_.find(u'}', i_);
                    if (close == std::u16string_view::npos) return fail(), unknown();
                    i_ = close + 1;
                } else if (i_ < p_.size()) {
                    ++i_;
                }
                First f;
                f.set = std::u16string(p_.substr(begin, i_ - begin));
                return f;
            }
            case u'u': {
                if (i_ + 4 > p_.size()) return fail(), unknown();
                char32_t cp = 0;
                for (int k = 0; k < 4; ++k) {
                    if (!isHex(p_[i_])) return fail(), unknown();
                    cp = cp * 16 + hexValue(p_[i_++]);
                }
                return literal(cp);
            }
            case u'n': return literal(U'\n');
            case u't': return literal(U'\t');
            case u'r': return literal(U'\r');
            case u'f': return literal(U'\f');
            case u'a': return literal(U'\a');
            case u'e': return literal(U'\x1B');
            default:
                if ((e >= u'0' && e <= u'9') || (e >= u'a' && e <= u'z') || (e >= u'A' && e <= u'Z')) {
                    // Back-references, \x, \N{}, \Q, \h, \R, \X, \c and the like: not read.
                    fail();
                    return unknown();
                }
                return literal(e);  // an escaped punctuation mark stands for itself
        }
    }

    static char32_t hexValue(char16_t c) {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        return c - u'A' + 10;
    }
};

struct Registry {
    std::mutex mutex;
    std::vector<GuardedExpression> list;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

std::u16string guardAlternations(std::u16string_view pattern, bool caseInsensitive, std::size_t minBranches) {
    Reader reader(pattern, caseInsensitive, std::max<std::size_t>(minBranches, 1));
    if (auto guarded = reader.run()) return *std::move(guarded);
    return std::u16string(pattern);
}

std::shared_ptr<const fnd::Regex> toGuardedRegex(std::u16string_view pattern, unsigned options) {
    auto regex = toRegex(guardAlternations(pattern, (options & fnd::Regex::caseInsensitive) != 0), options);
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.list.push_back({std::u16string(pattern), options, regex});
    return regex;
}

std::vector<GuardedExpression> guardedExpressions() {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    return r.list;
}

}  // namespace zendle
