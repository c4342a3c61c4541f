/*
 * Turns Markdown text into an AttributedString in one of two modes, chosen by Markdown::parse from
 * the options' syntax. In inline-only mode, InlineParser reads the whole text in one left-to-right
 * scan and keeps line endings as ordinary characters. In full mode, BlockParser splits the input
 * into lines and grows a tree of Block nodes by continuing or opening blocks line by line, then
 * closes everything when the input ends. Its render walks the tree and runs InlineParser, in block
 * mode, over each paragraph and heading. Every leaf's text is then tagged with a
 * PresentationIntent that lists the leaf and its enclosing blocks, innermost first. Both parsers
 * replace unpaired surrogates before they scan, and PresentationIntent's find and description read
 * those component lists.
 */
#include "platform/foundation/Markdown.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unicode/uchar.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/URL.h"

namespace fnd {

namespace {

// UTF-16 surrogate ranges. They are used to recognise valid pairs in repairSurrogates,
// scalarBefore and scalarAt.
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The text with every unpaired surrogate replaced by U+FFFD (same length).
std::u16string repairSurrogates(std::u16string_view s) {
    std::u16string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A high surrogate directly followed by a low one is a valid pair. The extra ++i skips the
        // low half so it is not then judged to be alone.
        if (isHighSurrogate(out[i]) && i + 1 < out.size() && isLowSurrogate(out[i + 1])) {
            ++i;
        } else if (isHighSurrogate(out[i]) || isLowSurrogate(out[i])) {
            out[i] = 0xFFFD;
        }
    }
    return out;
}

// The four ASCII punctuation ranges: "!" to "/", ":" to "@", "[" to "`", and "{" to "~". Backslash
// escapes only apply before these characters.
bool isAsciiPunctuation(char32_t c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

// CommonMark's Unicode whitespace: general category Zs, tab, line feed, form feed, CR.
bool isMdWhitespace(char32_t c) {
    // u_charType comes from ICU. A delimiter run at the start or end of the text sees '\n' here,
    // because scalarBefore and scalarAt return it at the edges.
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

// CommonMark's punctuation: ASCII punctuation or a general category P*.
bool isMdPunctuation(char32_t c) { return isAsciiPunctuation(c) || u_ispunct(static_cast<UChar32>(c)); }

bool isAsciiAlpha(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char16_t c) { return isAsciiAlpha(c) || isAsciiDigit(c); }
bool isHexDigit(char16_t c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Only '\n' and '\r' count as line endings here. The "\r\n" pair is merged by the callers
// (skipSpace and the line splitter in BlockParser).
bool isLineEnding(char16_t c) { return c == '\n' || c == '\r'; }

// Named character references understood besides the numeric ones: the common ones. Others
// stay literal text.
const std::map<std::u16string, char32_t>& namedEntities() {
    // A function-local static, built once on first use. Lookups are exact and case-sensitive, so
    // "&AMP;" is not found and stays literal.
    static const std::map<std::u16string, char32_t> table = {
        {u"amp", U'&'},       {u"lt", U'<'},         {u"gt", U'>'},         {u"quot", U'"'},
        {u"apos", U'\''},     {u"nbsp", 0xA0},       {u"copy", 0xA9},       {u"reg", 0xAE},
        {u"trade", 0x2122},   {u"hellip", 0x2026},   {u"mdash", 0x2014},    {u"ndash", 0x2013},
        {u"lsquo", 0x2018},   {u"rsquo", 0x2019},    {u"ldquo", 0x201C},    {u"rdquo", 0x201D},
        {u"laquo", 0xAB},     {u"raquo", 0xBB},      {u"middot", 0xB7},     {u"bull", 0x2022},
        {u"deg", 0xB0},       {u"times", 0xD7},      {u"divide", 0xF7},     {u"euro", 0x20AC},
        {u"pound", 0xA3},     {u"yen", 0xA5},        {u"cent", 0xA2},       {u"sect", 0xA7},
        {u"para", 0xB6},      {u"plusmn", 0xB1},     {u"larr", 0x2190},     {u"rarr", 0x2192},
        {u"uarr", 0x2191},    {u"darr", 0x2193},     {u"hearts", 0x2665},   {u"check", 0x2713},
    };
    return table;
}

// A character reference at `pos` ('&'): the characters it stands for and the position after
// it, or nothing when the text there is not a reference.
std::optional<std::pair<std::u16string, std::size_t>> parseEntity(std::u16string_view s, std::size_t pos) {
    // q starts just after the '&'.
    std::size_t q = pos + 1;
    if (q < s.size() && s[q] == '#') {
        ++q;
        // "&#x" or "&#X" selects hex digits; a plain "&#" reads decimal digits.
        const bool hex = q < s.size() && (s[q] == 'x' || s[q] == 'X');
        if (hex) ++q;
        const std::size_t start = q;
        char32_t cp = 0;
        // At most 6 hex or 7 decimal digits are read, which also keeps cp far from overflow. A
        // longer run leaves a digit at s[q], so the ';' test below fails. For example,
        // "&#12345678;" reads seven digits, stops at '8', and gives nothing.
        while (q < s.size() && (hex ? isHexDigit(s[q]) : isAsciiDigit(s[q])) && q - start < (hex ? 6u : 7u)) {
            const char16_t c = s[q];
            // OR-ing with 0x20 lowercases an ASCII letter, so 'A' and 'a' both give 10.
            const unsigned digit = isAsciiDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
            cp = cp * (hex ? 16 : 10) + digit;
            ++q;
        }
        // At least one digit and a closing ';' are required. "&#;" and "&#12" are not references.
        if (q == start || q >= s.size() || s[q] != ';') return std::nullopt;
        // Zero, values past U+10FFFF and surrogate values all become U+FFFD. For example,
        // "&#xD800;" yields U+FFFD.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        std::u16string out;
        out += fromScalar(cp);
        // The returned position is the index just past the ';'.
        return std::make_pair(out, q + 1);
    }
    const std::size_t start = q;
    while (q < s.size() && isAsciiAlnum(s[q]) && q - start < 32) ++q;
    if (q == start || q >= s.size() || s[q] != ';') return std::nullopt;
    const auto& table = namedEntities();
    // For example, "&amp;" at pos gives "&" and the position pos + 5.
    auto it = table.find(std::u16string(s.substr(start, q - start)));
    // An unknown name such as "&foo;" gives nothing, and the caller keeps the '&' as literal text.
    if (it == table.end()) return std::nullopt;
    std::u16string out;
    out += fromScalar(it->second);
    return std::make_pair(out, q + 1);
}

// Backslash escapes and character references resolved (link destinations).
std::u16string unescape(std::u16string_view s) {
    // A backslash before anything other than ASCII punctuation is kept as written. For example,
    // "a\)b" becomes "a)b", while "a\b" stays "a\b".
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '\\' && i + 1 < s.size() && isAsciiPunctuation(s[i + 1])) {
            out.push_back(s[i + 1]);
            i += 2;
        } else if (s[i] == '&') {
            if (auto entity = parseEntity(s, i)) {
                out += entity->first;
                i = entity->second;
            } else {
                out.push_back(s[i++]);
            }
        } else {
            out.push_back(s[i++]);
        }
    }
    return out;
}

// The text goes to URL::parse as UTF-8. When that parse fails, the caller keeps the bracket or
// angle text literal instead of linking it.
std::optional<std::string> validURL(std::u16string_view text) {
    auto url = URL::parse(u8(text));
    if (!url) return std::nullopt;
    return url->absoluteString();
}

// The inline parser: CommonMark's algorithm over a list of text nodes. Delimiter runs and
// brackets are nodes of their own; a match records a span of nodes (emphasis flags, a link, an
// image) and trims the delimiter characters it used. The spans are applied when the text is
// assembled, so the nodes never move.
//
// Preserving white space, line endings are plain characters. Inside a block of the full
// syntax (`blockContent`, lines joined by "\n" without leading or trailing spaces), a line
// ending is a soft or hard break and code spans turn line endings into spaces.
class InlineParser {
public:
    // Indexes every backtick run by its exact length. Start positions go in ascending order
    // because the scan is left to right, which is what lets backticks() use lower_bound. For
    // example, "a``b``" gives runs[2] = {1, 4}.
    explicit InlineParser(std::u16string_view text, bool blockContent = false)
        : src_(repairSurrogates(text)), block_(blockContent) {
        for (std::size_t i = 0; i < src_.size();) {
            if (src_[i] != '`') {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < src_.size() && src_[j] == '`') ++j;
            backtickRuns_[j - i].push_back(i);
            i = j;
        }
    }

    // Each handler advances pos_ by at least one character, so the loop ends. Afterwards,
    // processEmphasis(-1) pairs the delimiters still listed (every node index exceeds -1), and
    // assemble turns nodes and spans into attributed text.
    AttributedString run() {
        while (pos_ < src_.size()) {
            const char16_t c = src_[pos_];
            switch (c) {
                case '\\': backslash(); break;
                case '`': backticks(); break;
                case '*':
                case '_':
                case '~': delimiterRun(c); break;
                case '[': openBracket(false, 1); break;
                case '!':
                    // "!" opens an image only when "[" follows it; a lone "!" is one character of
                    // text.
                    if (pos_ + 1 < src_.size() && src_[pos_ + 1] == '[') openBracket(true, 2);
                    else literal(pos_, 1);
                    break;
                case ']': closeBracket(); break;
                case '<': angle(); break;
                case '&': entity(); break;
                case '\n':
                    // Only in block mode is '\n' a break. In inline-only mode it falls to
                    // plainText, which stops only at special characters and so keeps the line
                    // ending inside the text.
                    if (block_) {
                        lineEnding();
                        break;
                    }
                    plainText();
                    break;
                default: plainText(); break;
            }
        }
        processEmphasis(-1);
        return assemble();
    }

private:
    // One piece of output text. Delimiter and bracket nodes are trimmed or emptied in place rather
    // than removed, so the node indices held by Delim, Bracket and Span stay valid.
    struct Node {
        std::u16string text;
        bool code = false;
        // Only addText creates mergeable nodes. Nodes made by addNode (delimiters, brackets, code,
        // autolinks) never absorb later text.
        bool mergeable = false;   // plain text that later plain text may join
        // Non-zero only on the nodes that lineEnding adds.
        std::int64_t flags = 0;   // InlinePresentationIntent of a break
    };
    // The delimiters form a doubly linked list through prev/next indices into delims_. unlink
    // rewires the neighbours, but the vector itself never shrinks.
    struct Delim {
        char16_t ch;
        int count;   // characters still unused
        // The written length stays fixed while count drops. Both the rule of three and bottomKey
        // read orig.
        int orig;    // length of the run as written
        bool canOpen, canClose;
        long node;
        int prev = -1, next = -1;
    };
    // node is the index of the "[" or "![" node. active turns false once an enclosing link has
    // closed, after which the bracket can only be literal text.
    struct Bracket {
        long node;
        bool image;
        bool active = true;
    };
    enum class SpanKind { flag, link, image };
    struct Span {
        // first can exceed last, for example when an emphasis pair encloses no node. assemble
        // skips such spans.
        long first, last;   // node indices, inclusive
        SpanKind kind;
        std::int64_t flag = 0;
        std::string url;
    };

    // Every character run() dispatches on except '\n'. plainText stops before any of them.
    static bool isSpecial(char16_t c) {
        switch (c) {
            case '\\': case '`': case '*': case '_': case '~': case '[': case '!': case ']': case '<': case '&':
                return true;
            default:
                return false;
        }
    }

    // Is -1 while there are no nodes.
    long lastNode() const { return static_cast<long>(nodes_.size()) - 1; }

    // Consecutive plain text is joined into one node. Empty text adds nothing, so no empty
    // mergeable node is ever made.
    void addText(std::u16string_view text) {
        if (text.empty()) return;
        if (!nodes_.empty() && nodes_.back().mergeable) {
            nodes_.back().text += text;
        } else {
            nodes_.push_back(Node{std::u16string(text), false, true});
        }
    }
    // Always makes a new, non-mergeable node and returns its index.
    long addNode(std::u16string text, bool code = false) {
        nodes_.push_back(Node{std::move(text), code, false});
        return lastNode();
    }
    void literal(std::size_t at, std::size_t n) {
        addText(std::u16string_view(src_).substr(at, n));
        pos_ = at + n;
    }

    // Always takes the current character, even when run() sent a '\n' here in inline-only mode. It
    // then stops before the next special character, or before a '\n' in block mode.
    void plainText() {
        std::size_t end = pos_ + 1;
        while (end < src_.size() && !isSpecial(src_[end]) && !(block_ && src_[end] == '\n')) ++end;
        literal(pos_, end - pos_);
    }

    // A line ending inside a block: a hard break after a backslash or two spaces, else a soft
    // one. Spaces before it go.
    void lineEnding() {
        // Set when a backslash came just before this line ending.
        bool hard = hardBreakPending_;
        hardBreakPending_ = false;
        if (!nodes_.empty() && nodes_.back().mergeable) {
            std::u16string& text = nodes_.back().text;
            const std::size_t kept = text.find_last_not_of(u' ') + 1;   // npos + 1 == 0
            // Two or more trailing spaces make the break hard. For example, "a  \nb" leaves the
            // text "a", then a "\n" node with lineBreak, then "b".
            if (text.size() - kept >= 2) hard = true;
            text.resize(kept);
        }
        // The break node is not mergeable, so the next line's text starts a node of its own. A
        // hard break's text is "\n" and a soft break's is " ".
        nodes_.push_back(Node{hard ? u"\n" : u" ", false, false,
                              hard ? InlinePresentationIntent::lineBreak : InlinePresentationIntent::softBreak});
        ++pos_;
        while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t')) ++pos_;
    }

    void backslash() {
        if (pos_ + 1 < src_.size() && isAsciiPunctuation(src_[pos_ + 1])) {
            // The escaped character is emitted as text, so "\*" can never become a delimiter.
            literal(pos_ + 1, 1);
        } else if (pos_ + 1 < src_.size() && isLineEnding(src_[pos_ + 1])) {
            // A hard line break: the backslash goes, the line ending stays.
            hardBreakPending_ = block_;
            // Only the backslash is skipped. The line ending is read on the next pass: lineEnding
            // consumes the pending flag in block mode, while in inline-only mode the flag stays
            // false and the '\n' is plain text.
            ++pos_;
        } else {
            literal(pos_, 1);
        }
    }

    void backticks() {
        std::size_t end = pos_;
        while (end < src_.size() && src_[end] == '`') ++end;
        const std::size_t n = end - pos_;
        // A closer must have exactly the same length, because runs are keyed by length; a run of
        // three never closes a run of two. For example, in "``a`b``" with n = 2, runs[2] = {0, 5},
        // lower_bound(2) finds 5, and the content is "a`b".
        auto it = backtickRuns_.find(n);
        if (it != backtickRuns_.end()) {
            auto closer = std::lower_bound(it->second.begin(), it->second.end(), end);
            if (closer != it->second.end()) {
                std::u16string content = src_.substr(end, *closer - end);
                if (block_) std::replace(content.begin(), content.end(), u'\n', u' ');
                // One space is stripped from each side only when both are present and the content
                // is not all spaces. "` a `" gives "a"; "`  `" stays two spaces.
                if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ' &&
                    content.find_first_not_of(u' ') != std::u16string::npos) {
                    content = content.substr(1, content.size() - 2);
                }
                addNode(std::move(content), true);
                // Parsing resumes just after the closing run.
                pos_ = *closer + n;
                return;
            }
        }
        // With no closer, the whole run becomes text, so none of its backticks is tried again as
        // an opener.
        literal(pos_, n);
    }

    char32_t scalarBefore(std::size_t at) const {
        // The start of the text counts as a line ending, which is whitespace for the flanking
        // rules.
        if (at == 0) return U'\n';
        const char16_t c = src_[at - 1];
        if (isLowSurrogate(c) && at >= 2 && isHighSurrogate(src_[at - 2]))
            return 0x10000 + ((src_[at - 2] - 0xD800) << 10) + (c - 0xDC00);
        return c;
    }
    char32_t scalarAt(std::size_t at) const {
        // The end of the text also counts as a line ending.
        if (at >= src_.size()) return U'\n';
        const char16_t c = src_[at];
        if (isHighSurrogate(c) && at + 1 < src_.size() && isLowSurrogate(src_[at + 1]))
            return 0x10000 + ((c - 0xD800) << 10) + (src_[at + 1] - 0xDC00);
        return c;
    }

    void delimiterRun(char16_t c) {
        std::size_t end = pos_;
        while (end < src_.size() && src_[end] == c) ++end;
        const int n = static_cast<int>(end - pos_);
        const char32_t before = scalarBefore(pos_), after = scalarAt(end);
        const bool beforeSpace = isMdWhitespace(before), afterSpace = isMdWhitespace(after);
        const bool beforePunct = isMdPunctuation(before), afterPunct = isMdPunctuation(after);
        // The CommonMark left- and right-flanking tests. In "a*b", both neighbours are letters, so
        // the run is both left- and right-flanking.
        const bool left = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
        const bool right = !beforeSpace && (!beforePunct || afterSpace || afterPunct);
        bool canOpen = left, canClose = right;
        if (c == '_') {
            // An underscore inside a word (letters on both sides) can neither open nor close. So
            // "a_b_c" stays plain while "a*b*c" emphasises "b".
            canOpen = left && (!right || beforePunct);
            canClose = right && (!left || afterPunct);
        }
        if (c == '~' && n > 2) canOpen = canClose = false;   // strikethrough takes one or two
        // The node is added even when the run can neither open nor close, so its characters still
        // appear as text.
        const long node = addNode(src_.substr(pos_, static_cast<std::size_t>(n)));
        pos_ = end;
        // Runs that cannot delimit never enter the delimiter list.
        if (!canOpen && !canClose) return;
        Delim d{c, n, n, canOpen, canClose, node};
        // The new delimiter is appended at the tail; lastDelim_ always names the tail.
        d.prev = lastDelim_;
        const int index = static_cast<int>(delims_.size());
        if (lastDelim_ >= 0) delims_[static_cast<std::size_t>(lastDelim_)].next = index;
        delims_.push_back(d);
        lastDelim_ = index;
    }

    void openBracket(bool image, std::size_t n) {
        // n is 1 for "[" and 2 for "![". The node keeps the bracket text and is emptied only when
        // a link or image actually forms.
        const long node = addNode(src_.substr(pos_, n));
        brackets_.push_back(Bracket{node, image});
        pos_ += n;
    }

    void closeBracket() {
        const std::size_t at = pos_;
        // A "]" with no open bracket is plain text.
        if (brackets_.empty()) return literal(at, 1);
        const Bracket b = brackets_.back();
        // The nearest opener is removed even when no link forms, so an unmatched "]" consumes it.
        brackets_.pop_back();
        // Keeps deactivatedBelow_ no larger than the shrunk stack.
        deactivatedBelow_ = std::min(deactivatedBelow_, brackets_.size());
        if (!b.active) return literal(at, 1);
        auto dest = inlineLinkTail(at + 1);
        std::optional<std::string> url;
        // The raw destination has its escapes and references resolved before it is validated as a
        // URL.
        if (dest) url = validURL(unescape(dest->first));
        if (!url) return literal(at, 1);

        // Emphasis inside the link text is resolved first, above the bracket's node.
        // processEmphasis then removes those delimiters, so none of them can pair with a delimiter
        // outside the link.
        processEmphasis(b.node);
        // The span covers the link text: every node after the bracket up to the last one. The "]"
        // and the destination never become nodes.
        spans_.push_back(Span{b.node + 1, lastNode(), b.image ? SpanKind::image : SpanKind::link, 0, *url});
        nodes_[static_cast<std::size_t>(b.node)].text.clear();
        // Making the last node non-mergeable keeps text after ")" from joining it and inheriting
        // the link's URL.
        if (!nodes_.empty()) nodes_.back().mergeable = false;
        if (!b.image) {
            // No link inside a link: every earlier "[" is spent. Those below
            // deactivatedBelow_ already are, which keeps this linear.
            for (std::size_t i = deactivatedBelow_; i < brackets_.size(); ++i) {
                // Brackets of images stay active, so a link may still form around an image that
                // contains one.
                if (!brackets_[i].image) brackets_[i].active = false;
            }
            deactivatedBelow_ = brackets_.size();
        }
        // dest is set here, because url is only ever filled when dest exists.
        pos_ = dest->second;
    }

    // Spaces and tabs with at most one line ending among them.
    std::size_t skipSpace(std::size_t q) const {
        bool newline = false;
        while (q < src_.size()) {
            const char16_t c = src_[q];
            if (c == ' ' || c == '\t') {
                ++q;
            } else if (isLineEnding(c) && !newline) {
                newline = true;
                // "\r\n" counts as a single line ending, and a second line ending stops the skip.
                q += (c == '\r' && q + 1 < src_.size() && src_[q + 1] == '\n') ? 2 : 1;
            } else {
                break;
            }
        }
        return q;
    }

    static constexpr int kMaxParenDepth = 32;

    // "(destination "title")" at `q`: the raw destination and the position after ')'.
    std::optional<std::pair<std::u16string, std::size_t>> inlineLinkTail(std::size_t q) const {
        // An inline link needs "(" right after the "]".
        if (q >= src_.size() || src_[q] != '(') return std::nullopt;
        q = skipSpace(q + 1);
        // "[a]()" gives an empty destination.
        if (q < src_.size() && src_[q] == ')') return std::make_pair(std::u16string(), q + 1);
        std::u16string dest;
        // A destination in "<...>" may hold spaces, but not another '<' or a line ending. Escaped
        // characters are stepped over, so "\>" does not end it.
        if (q < src_.size() && src_[q] == '<') {
            std::size_t r = q + 1;
            while (r < src_.size() && src_[r] != '>') {
                if (src_[r] == '<' || isLineEnding(src_[r])) return std::nullopt;
                if (src_[r] == '\\' && r + 1 < src_.size() && isAsciiPunctuation(src_[r + 1])) ++r;
                ++r;
            }
            if (r >= src_.size()) return std::nullopt;
            // The angle brackets are dropped, while the escapes stay raw for unescape.
            dest = src_.substr(q + 1, r - q - 1);
            q = r + 1;
        } else {
            std::size_t r = q;
            int depth = 0;
            while (r < src_.size()) {
                const char16_t c = src_[r];
                // A bare destination ends at a space, a control character or DEL.
                if (c <= 0x20 || c == 0x7F) break;
                if (c == '\\' && r + 1 < src_.size() && isAsciiPunctuation(src_[r + 1])) {
                    r += 2;
                    continue;
                }
                if (c == '(') {
                    // Nesting is capped (as in the reference parsers), which also bounds the
                    // scans of a text full of "[a](" to linear time.
                    if (++depth > kMaxParenDepth) return std::nullopt;
                } else if (c == ')') {
                    // An unmatched ')' ends the destination; it is then the ')' that closes the
                    // whole tail.
                    if (depth == 0) break;
                    --depth;
                }
                ++r;
            }
            // An empty bare destination, or one with unbalanced parentheses, rejects the link.
            if (r == q || depth != 0) return std::nullopt;
            dest = src_.substr(q, r - q);
            q = r;
        }
        const std::size_t afterDest = q;
        q = skipSpace(q);
        // A title is only tried after whitespace that follows the destination (q > afterDest). Its
        // text is checked but discarded, since only the destination is returned.
        if (q < src_.size() && q > afterDest && (src_[q] == '"' || src_[q] == '\'' || src_[q] == '(')) {
            const char16_t close = src_[q] == '(' ? u')' : src_[q];
            std::size_t r = q + 1;
            while (r < src_.size() && src_[r] != close) {
                // A title in parentheses may not hold an unescaped '('.
                if (close == ')' && src_[r] == '(') return std::nullopt;
                if (src_[r] == '\\' && r + 1 < src_.size() && isAsciiPunctuation(src_[r + 1])) ++r;
                ++r;
            }
            if (r >= src_.size()) return std::nullopt;
            q = skipSpace(r + 1);
        }
        // For example, "(url "t")" returns "url" and the index after the final ')'.
        if (q >= src_.size() || src_[q] != ')') return std::nullopt;
        return std::make_pair(dest, q + 1);
    }

    // <scheme:rest> or <user@host>.
    void angle() {
        // A URI autolink is tried first and an e-mail autolink second; otherwise only the '<'
        // becomes text.
        const std::size_t start = pos_ + 1;
        std::size_t q = start;
        // URI: a scheme of 2-32 characters, ':', then no spaces, controls or angle brackets.
        if (q < src_.size() && isAsciiAlpha(src_[q])) {
            while (q < src_.size() && (isAsciiAlnum(src_[q]) || src_[q] == '+' || src_[q] == '.' || src_[q] == '-'))
                ++q;
            const std::size_t schemeLength = q - start;
            if (schemeLength >= 2 && schemeLength <= 32 && q < src_.size() && src_[q] == ':') {
                std::size_t r = q + 1;
                while (r < src_.size() && src_[r] > 0x20 && src_[r] != '<' && src_[r] != '>' && src_[r] != 0x7F) ++r;
                if (r < src_.size() && src_[r] == '>') {
                    const std::u16string text = src_.substr(start, r - start);
                    // When the URL does not parse, the e-mail form is still tried.
                    if (autolink(text, text, r + 1)) return;
                }
            }
        }
        if (auto end = emailEnd(start)) {
            const std::u16string text = src_.substr(start, *end - start);
            // The shown text is the bare address, while the link target has "mailto:" in front.
            if (autolink(text, u"mailto:" + text, *end + 1)) return;
        }
        // Only the '<' is consumed; the characters after it are scanned normally on the next
        // passes.
        literal(pos_, 1);
    }

    // The position of '>' closing an e-mail autolink that starts at `q`.
    std::optional<std::size_t> emailEnd(std::size_t q) const {
        // The characters besides ASCII letters and digits that the local part may contain.
        static const std::u16string localExtra = u".!#$%&'*+/=?^_`{|}~-";
        const std::size_t start = q;
        while (q < src_.size() && (isAsciiAlnum(src_[q]) || localExtra.find(src_[q]) != std::u16string::npos)) ++q;
        if (q == start || q >= src_.size() || src_[q] != '@') return std::nullopt;
        ++q;
        while (true) {
            const std::size_t label = q;
            while (q < src_.size() && (isAsciiAlnum(src_[q]) || src_[q] == '-') && q - label < 63) ++q;
            // A label must be non-empty and must not start or end with '-'.
            if (q == label || src_[label] == '-' || src_[q - 1] == '-') return std::nullopt;
            if (q < src_.size() && src_[q] == '.') {
                ++q;
                continue;
            }
            break;
        }
        if (q >= src_.size() || src_[q] != '>') return std::nullopt;
        return q;
    }

    // Adds one node for the shown text with a link span over just that node. It returns false,
    // leaving pos_ unchanged, when the target is not a valid URL.
    bool autolink(const std::u16string& shown, const std::u16string& target, std::size_t next) {
        auto url = validURL(target);
        if (!url) return false;
        const long node = addNode(shown);
        spans_.push_back(Span{node, node, SpanKind::link, 0, *url});
        pos_ = next;
        return true;
    }

    void entity() {
        if (auto e = parseEntity(src_, pos_)) {
            addText(e->first);
            pos_ = e->second;
        } else {
            literal(pos_, 1);
        }
    }

    // Only the neighbours are rewired; entry i keeps its own prev/next values.
    void unlink(int i) {
        Delim& d = delims_[static_cast<std::size_t>(i)];
        if (d.prev >= 0) delims_[static_cast<std::size_t>(d.prev)].next = d.next;
        if (d.next >= 0) delims_[static_cast<std::size_t>(d.next)].prev = d.prev;
        if (lastDelim_ == i) lastDelim_ = d.prev;
    }

    static int bottomKey(const Delim& closer) {
        // Every closer key gets its own openers_bottom floor. '*' uses keys 0 to 5 and '_' uses 6
        // to 11, split by whether the closer can open and by length mod 3. '~' uses 13 or 14,
        // since delimiterRun lists only tilde runs of one or two.
        if (closer.ch == '~') return 12 + closer.orig;   // 13 or 14
        return (closer.ch == '*' ? 0 : 6) + (closer.canOpen ? 3 : 0) + closer.orig % 3;
    }

    // CommonMark's "process emphasis" over the delimiters whose nodes come after `bottom`.
    void processEmphasis(long bottom) {
        // Walks back from the tail to the earliest delimiter whose node lies after bottom.
        int first = -1;
        for (int i = lastDelim_; i >= 0 && delims_[static_cast<std::size_t>(i)].node > bottom;
             i = delims_[static_cast<std::size_t>(i)].prev)
            first = i;
        std::array<long, 15> openersBottom;
        // Each floor starts at bottom. Openers are only searched above the floor, so a pass never
        // reaches delimiters that belong to an enclosing scope.
        openersBottom.fill(bottom);

        int current = first;
        while (current >= 0) {
            Delim& closer = delims_[static_cast<std::size_t>(current)];
            // A delimiter that can only open is not a closer; it waits for a later closer.
            if (!closer.canClose) {
                current = closer.next;
                continue;
            }
            const int key = bottomKey(closer);
            int found = -1;
            for (int o = closer.prev; o >= 0 && delims_[static_cast<std::size_t>(o)].node > openersBottom[key];
                 o = delims_[static_cast<std::size_t>(o)].prev) {
                const Delim& opener = delims_[static_cast<std::size_t>(o)];
                if (opener.ch != closer.ch || !opener.canOpen) continue;
                if (closer.ch == '~') {
                    // Strikethrough pairs only runs of equal remaining length, so "~a~~" does not
                    // match.
                    if (opener.count != closer.count) continue;
                } else if ((opener.canClose || closer.canOpen) && (opener.orig + closer.orig) % 3 == 0 &&
                           !(opener.orig % 3 == 0 && closer.orig % 3 == 0)) {
                    continue;
                }
                found = o;
                break;
            }
            if (found < 0) {
                const int before = closer.prev;
                // No opener was found, so the floor for this key rises to the node before this
                // closer, and later closers of the same key do not scan those delimiters again.
                // The floor never drops below bottom.
                if (before >= 0) openersBottom[key] = std::max(bottom, delims_[static_cast<std::size_t>(before)].node);
                const int next = closer.next;
                // A closer that cannot open is dropped from the list; one that can open stays as a
                // possible opener.
                if (!closer.canOpen) unlink(current);
                current = next;
                continue;
            }
            Delim& opener = delims_[static_cast<std::size_t>(found)];
            int used;
            std::int64_t flag;
            if (closer.ch == '~') {
                used = closer.count;
                flag = InlinePresentationIntent::strikethrough;
            } else {
                // Strong emphasis needs two characters left on both sides. For example, "***a***"
                // first matches two (strong), leaving one on each side, and the next pass of the
                // loop matches those as emphasis.
                used = (closer.count >= 2 && opener.count >= 2) ? 2 : 1;
                flag = used == 2 ? InlinePresentationIntent::stronglyEmphasized : InlinePresentationIntent::emphasized;
            }
            // The span covers the nodes strictly between the two delimiter nodes, with any nested
            // spans inside it.
            spans_.push_back(Span{opener.node + 1, closer.node - 1, SpanKind::flag, flag, {}});
            // Delimiters between the pair can no longer match anything.
            opener.next = current;
            closer.prev = found;
            opener.count -= used;
            closer.count -= used;
            std::u16string& openerText = nodes_[static_cast<std::size_t>(opener.node)].text;
            // The opener loses characters from its end and the closer from its start, so the used
            // characters are always the ones next to the content.
            openerText.resize(openerText.size() - static_cast<std::size_t>(used));
            nodes_[static_cast<std::size_t>(closer.node)].text.erase(0, static_cast<std::size_t>(used));
            if (opener.count == 0) unlink(found);
            // While the closer has characters left, the loop keeps the same closer and looks for
            // another opener.
            if (closer.count == 0) {
                const int next = closer.next;
                unlink(current);
                current = next;
            }
        }
        while (lastDelim_ >= 0 && delims_[static_cast<std::size_t>(lastDelim_)].node > bottom) unlink(lastDelim_);
    }

    // The first index from `i` whose node has no URL yet (path-halving union-find).
    static std::size_t nextFree(std::vector<std::size_t>& skip, std::size_t i) {
        // skip[i] == i means node i is still free. Each step points i to its grandparent, which
        // shortens later searches.
        while (skip[i] != i) {
            skip[i] = skip[skip[i]];
            i = skip[i];
        }
        return i;
    }

    AttributedString assemble() const {
        const std::size_t n = nodes_.size();
        // Per-node counters of open emphasis spans (diff arrays), and the link and image of each node.
        static constexpr std::int64_t kFlags[] = {InlinePresentationIntent::emphasized,
                                                  InlinePresentationIntent::stronglyEmphasized,
                                                  InlinePresentationIntent::strikethrough};
        // A difference array: a span from first to last adds 1 at first and subtracts 1 at last +
        // 1. For example, a span over nodes 2..4 leaves +1 at 2 and -1 at 5, so the running sum is
        // 1 exactly on nodes 2, 3 and 4.
        std::vector<std::array<int, 3>> depth(n + 1, std::array<int, 3>{0, 0, 0});
        std::vector<const std::string*> link(n, nullptr), image(n, nullptr);
        std::vector<std::size_t> linkSkip(n + 1), imageSkip(n + 1);
        for (std::size_t i = 0; i <= n; ++i) linkSkip[i] = imageSkip[i] = i;
        for (const Span& span : spans_) {
            // Empty spans, where first > last, carry no text and are skipped.
            if (span.first > span.last) continue;
            const auto first = static_cast<std::size_t>(span.first), last = static_cast<std::size_t>(span.last);
            if (span.kind == SpanKind::flag) {
                // Maps the flag to its column in depth and kFlags.
                const std::size_t f = span.flag == kFlags[0] ? 0 : span.flag == kFlags[1] ? 1 : 2;
                ++depth[first][f];
                --depth[last + 1][f];
                continue;
            }
            // Inner spans close first and keep their URL; `skip` jumps over nodes already
            // taken, so nested images cost linear time.
            auto& target = span.kind == SpanKind::link ? link : image;
            auto& skip = span.kind == SpanKind::link ? linkSkip : imageSkip;
            // Spans are visited in the order they were recorded, and inner links and images close
            // first. So for "![![a](u1)](u2)", node "a" gets u1 and the outer image cannot
            // overwrite it.
            for (std::size_t i = nextFree(skip, first); i <= last; i = nextFree(skip, i + 1)) {
                target[i] = &span.url;
                // A taken node points past itself, so later spans jump over it.
                skip[i] = i + 1;
            }
        }
        AttributedString out;
        std::array<int, 3> open{0, 0, 0};
        for (std::size_t i = 0; i < n; ++i) {
            // The counters are updated before the empty-node check, so spans that start or end on
            // an emptied delimiter node still count.
            for (std::size_t f = 0; f < 3; ++f) open[f] += depth[i][f];
            // Emptied nodes, such as cleared brackets or fully used delimiters, produce no text.
            if (nodes_[i].text.empty()) continue;
            std::int64_t flags = (nodes_[i].code ? InlinePresentationIntent::code : 0) | nodes_[i].flags;
            for (std::size_t f = 0; f < 3; ++f) {
                if (open[f] > 0) flags |= kFlags[f];
            }
            Attributes attrs;
            // The attribute is added only when at least one flag is set.
            if (flags) attrs.emplace(AttrKey::inlinePresentationIntent, AttrValue(static_cast<long long>(flags)));
            if (link[i]) attrs.emplace(AttrKey::link, AttrValue::url(*link[i]));
            if (image[i]) attrs.emplace(AttrKey::imageURL, AttrValue::url(*image[i]));
            out.append(AttributedString(nodes_[i].text, std::move(attrs)));
        }
        return out;
    }

    std::u16string src_;
    const bool block_;
    bool hardBreakPending_ = false;
    std::size_t pos_ = 0;
    std::vector<Node> nodes_;
    std::vector<Delim> delims_;
    int lastDelim_ = -1;
    std::vector<Bracket> brackets_;
    std::size_t deactivatedBelow_ = 0;
    std::vector<Span> spans_;
    std::map<std::size_t, std::vector<std::size_t>> backtickRuns_;   // run length -> starts
};

// ---- Block structure (the full syntax) ------------------------------------------------------
//
// CommonMark's two-phase algorithm: each line first continues the open blocks it still
// matches, then may open new blocks, and what is left becomes text of the innermost open block
// (or continues a paragraph lazily). Leaves are turned into text when the whole input is read.

constexpr int kCodeIndent = 4;

bool isSpaceOrTab(char16_t c) { return c == ' ' || c == '\t'; }

// One node of the block tree. A parent owns its children through unique_ptr, and each child keeps
// a raw pointer back to its parent.
struct Block {
    enum class Type { document, blockQuote, list, item, paragraph, heading, thematicBreak, codeBlock };
    Type type;
    Block* parent = nullptr;
    std::vector<std::unique_ptr<Block>> children;
    bool open = true;
    // Assigned by addChild from 1 upward in creation order. The document keeps 0.
    int identity = 0;
    // The document is at depth 0; addChild throws once a block would exceed
    // Markdown::maxBlockDepth.
    int depth = 0;
    std::u16string content;   // paragraph, heading, code block: lines, each ending in "\n"
    // Lists and items.
    bool ordered = false;
    char16_t marker = 0;      // '-', '+', '*' or the delimiter '.' or ')' after a number
    // The number the list starts at. renderChildren counts item ordinals from it.
    long long start = 1;
    // markerOffset is the item marker's indent in columns, and padding is the columns from the
    // marker's start to the content. A continuation line must be indented by at least their sum.
    int markerOffset = 0;
    int padding = 0;
    // Headings.
    int level = 0;
    // Code blocks.
    bool fenced = false;
    char16_t fenceChar = 0;
    std::size_t fenceLength = 0;
    // The opening fence's indent. Up to that many leading spaces are removed from each content
    // line.
    int fenceOffset = 0;
    std::string languageHint;

    explicit Block(Type t) : type(t) {}
};

using BT = Block::Type;

class BlockParser {
public:
    // Lines are split at '\n', '\r' or "\r\n", and NUL becomes U+FFFD first. A final line ending
    // adds no empty line, and empty input adds no lines. At the end, finalize is applied
    // repeatedly: each call moves tip_ to the parent, until the document's null parent ends the
    // loop.
    explicit BlockParser(std::u16string_view text) : doc_(std::make_unique<Block>(BT::document)) {
        tip_ = doc_.get();
        std::u16string src = repairSurrogates(text);
        std::replace(src.begin(), src.end(), u'\0', u'\uFFFD');
        std::size_t start = 0;
        while (start < src.size()) {
            std::size_t end = start;
            while (end < src.size() && !isLineEnding(src[end])) ++end;
            incorporateLine(src.substr(start, end - start));
            if (end < src.size() && src[end] == '\r' && end + 1 < src.size() && src[end + 1] == '\n') ++end;
            start = end + 1;
        }
        while (tip_) finalize(tip_);
    }

    // Walks the finished tree. outer holds the enclosing containers while a subtree is rendered.
    AttributedString render() {
        AttributedString out;
        std::vector<PresentationIntent::Component> outer;   // outermost first
        renderChildren(*doc_, outer, out);
        return out;
    }

private:
    // Past the end it returns NUL. Since NULs were already replaced, '\0' here always means end of
    // line.
    char16_t peek(std::size_t i) const { return i < line_.size() ? line_[i] : u'\0'; }

    // Tabs advance to the next multiple of four columns; for example, a tab at column 2 moves to
    // column 4. indent_ is measured in columns from column_, not in characters.
    void findNextNonspace() {
        std::size_t i = offset_;
        int cols = column_;
        while (i < line_.size()) {
            if (line_[i] == ' ') {
                ++i;
                ++cols;
            } else if (line_[i] == '\t') {
                ++i;
                cols += 4 - cols % 4;
            } else {
                break;
            }
        }
        blank_ = i >= line_.size();
        nextNonspace_ = i;
        nextNonspaceColumn_ = cols;
        indent_ = cols - column_;
        indented_ = indent_ >= kCodeIndent;
    }

    // Jumps to the first non-space character. Any partly used tab is now fully passed.
    void advanceNextNonspace() {
        offset_ = nextNonspace_;
        column_ = nextNonspaceColumn_;
        partialTab_ = false;
    }

    // Moves over `count` characters, or with `columns` over `count` columns (a tab may then be
    // consumed in part).
    void advanceOffset(int count, bool columns) {
        while (count > 0 && offset_ < line_.size()) {
            if (line_[offset_] == '\t') {
                const int toTab = 4 - column_ % 4;
                if (columns) {
                    // A tab wider than the columns still wanted is used only in part: column_
                    // moves, offset_ stays on the tab, and partialTab_ is set. For example, at
                    // column 1 with count 2, toTab is 3, so the column becomes 3 and the tab
                    // remains. addLine later turns the rest of the tab into spaces.
                    partialTab_ = toTab > count;
                    const int step = std::min(toTab, count);
                    column_ += step;
                    if (!partialTab_) ++offset_;
                    count -= step;
                } else {
                    partialTab_ = false;
                    column_ += toTab;
                    ++offset_;
                    --count;
                }
            } else {
                partialTab_ = false;
                ++offset_;
                ++column_;
                --count;
            }
        }
    }

    void incorporateLine(std::u16string line) {
        line_ = std::move(line);
        offset_ = 0;
        column_ = 0;
        blank_ = false;
        partialTab_ = false;
        oldTip_ = tip_;

        // Phase one: descend through the last open child at each level while the line keeps
        // matching.
        Block* container = doc_.get();
        while (!container->children.empty() && container->children.back()->open) {
            container = container->children.back().get();
            findNextNonspace();
            const int matched = continueBlock(*container);
            if (matched == 2) return;   // a closing fence: the line is used up
            // This container failed to match, so its parent is the last block that matched.
            if (matched == 1) {
                container = container->parent;
                break;
            }
        }
        // True when every open block matched, which leaves nothing to close for this line.
        allClosed_ = container == oldTip_;
        lastMatched_ = container;

        // When the last matched block is a code block, the line is its content and no new block
        // may start. A paragraph can still be interrupted.
        bool matchedLeaf = container->type != BT::paragraph && acceptsLines(container->type);
        while (!matchedLeaf) {
            findNextNonspace();
            // A fast path: an unindented line whose first character cannot begin any block start
            // is plain text.
            if (!indented_ && !maybeSpecial(peek(nextNonspace_))) {
                advanceNextNonspace();
                break;
            }
            const int started = openBlock(container);
            if (started == 0) {
                advanceNextNonspace();
                break;
            }
            container = tip_;
            // A container start (quote or item) loops again to look for a nested start on the rest
            // of the line; a leaf ends the loop.
            matchedLeaf = started == 2;
        }

        // A lazy continuation. For example, in "> a\nb" the second line fails the quote's '>' test
        // but still joins the open paragraph, and the unmatched blocks stay open.
        if (!allClosed_ && !blank_ && tip_->type == BT::paragraph) {
            addLine();   // a lazy continuation line
        } else {
            // Otherwise the unmatched blocks close. The rest of the line goes into an open
            // paragraph or code block, or starts a new paragraph; a blank line there adds nothing.
            closeUnmatchedBlocks();
            if (acceptsLines(container->type)) {
                addLine();
            } else if (offset_ < line_.size() && !blank_) {
                addChild(BT::paragraph);
                advanceNextNonspace();
                addLine();
            }
        }
    }

    static bool acceptsLines(BT t) { return t == BT::paragraph || t == BT::codeBlock; }
    // Only lists hold items, and items sit only in lists. Leaves can hold nothing, so addChild
    // closes blocks upward until the new block fits.
    static bool canContain(BT parent, BT child) {
        switch (parent) {
            case BT::document:
            case BT::blockQuote:
            case BT::item: return child != BT::item;
            case BT::list: return child == BT::item;
            default: return false;
        }
    }
    // The characters that can begin a block start without indentation.
    static bool maybeSpecial(char16_t c) {
        return c == '#' || c == '`' || c == '~' || c == '*' || c == '+' || c == '_' || c == '=' || c == '<' ||
               c == '>' || c == '-' || isAsciiDigit(c);
    }

    // 0: the block goes on; 1: it does not match this line; 2: it ended and used the line.
    int continueBlock(Block& b) {
        switch (b.type) {
            case BT::document:
            case BT::list:
                return 0;
            case BT::blockQuote:
                // The continuation of a block quote needs a '>' at most three columns in. The '>'
                // and one following space or tab (possibly part of a tab) are consumed.
                if (indented_ || peek(nextNonspace_) != '>') return 1;
                advanceNextNonspace();
                advanceOffset(1, false);
                if (isSpaceOrTab(peek(offset_))) advanceOffset(1, true);
                return 0;
            case BT::item:
                if (blank_) {
                    // A blank line keeps an item open unless the item has no children yet.
                    if (b.children.empty()) return 1;   // an empty item ends at a blank line
                    advanceNextNonspace();
                } else if (indent_ >= b.markerOffset + b.padding) {
                    advanceOffset(b.markerOffset + b.padding, true);
                } else {
                    return 1;
                }
                return 0;
            case BT::heading:
            case BT::thematicBreak:
                // Headings and thematic breaks are always one line, so they never continue.
                return 1;
            case BT::codeBlock:
                if (b.fenced) {
                    // A closing fence uses the same character, is not indented, and is at least as
                    // long as the opening fence. The block is finalized and the line is consumed.
                    if (!indented_ && peek(nextNonspace_) == b.fenceChar &&
                        closingFenceLength(nextNonspace_, b.fenceChar) >= b.fenceLength) {
                        finalize(&b);
                        return 2;
                    }
                    // Strips up to fenceOffset leading spaces or tabs from the content line.
                    for (int i = b.fenceOffset; i > 0 && isSpaceOrTab(peek(offset_)); --i) advanceOffset(1, true);
                } else if (indent_ >= kCodeIndent) {
                    advanceOffset(kCodeIndent, true);
                } else if (blank_) {
                    advanceNextNonspace();
                } else {
                    return 1;
                }
                return 0;
            case BT::paragraph:
                // A paragraph continues on any non-blank line; lazy lines are handled in
                // incorporateLine.
                return blank_ ? 1 : 0;
        }
        return 1;
    }

    // The length of a closing fence of `c` at `at` (followed only by spaces), else 0.
    std::size_t closingFenceLength(std::size_t at, char16_t c) const {
        // Returns 0 when other text follows the run. For example, "```  " gives 3, while "``` x"
        // gives 0.
        std::size_t end = at;
        while (end < line_.size() && line_[end] == c) ++end;
        for (std::size_t i = end; i < line_.size(); ++i) {
            if (!isSpaceOrTab(line_[i])) return 0;
        }
        return end - at;
    }

    // Tries the block starts in CommonMark's order. 0: none; 1: a container opened; 2: a leaf.
    int openBlock(Block* container) {
        const std::size_t nn = nextNonspace_;
        const char16_t c = peek(nn);
        // The block starts are tried in CommonMark's precedence: quote, ATX heading, fence, setext
        // underline, thematic break, list item, and indented code.
        if (!indented_ && c == '>') {
            advanceNextNonspace();
            advanceOffset(1, false);
            if (isSpaceOrTab(peek(offset_))) advanceOffset(1, true);
            closeUnmatchedBlocks();
            addChild(BT::blockQuote);
            return 1;
        }
        if (!indented_ && c == '#') {
            std::size_t end = nn;
            while (end < line_.size() && line_[end] == '#') ++end;
            const std::size_t level = end - nn;
            // The heading needs 1 to 6 '#' characters followed by a space, a tab or the end. "#a"
            // and "#######" are not headings.
            if (level <= 6 && (end >= line_.size() || isSpaceOrTab(line_[end]))) {
                closeUnmatchedBlocks();
                Block* heading = addChild(BT::heading);
                heading->level = static_cast<int>(level);
                heading->content = atxContent(std::u16string_view(line_).substr(end));
                // The heading's content is set directly and offset_ moves to the end, so addLine
                // is not used for it.
                offset_ = line_.size();
                return 2;
            }
        }
        if (!indented_ && (c == '`' || c == '~')) {
            std::size_t end = nn;
            while (end < line_.size() && line_[end] == c) ++end;
            const std::size_t length = end - nn;
            // The info string after a backtick fence may not contain a backtick; tilde fences have
            // no such rule.
            if (length >= 3 && (c == '~' || line_.find(u'`', end) == std::u16string::npos)) {
                closeUnmatchedBlocks();
                Block* code = addChild(BT::codeBlock);
                code->fenced = true;
                code->fenceChar = c;
                code->fenceLength = length;
                code->fenceOffset = indent_;
                advanceNextNonspace();
                // Only the fence characters are consumed. The rest of the line is then added as
                // the block's first content line, which finalize reads as the info string.
                advanceOffset(static_cast<int>(length), false);
                return 2;
            }
        }
        // A "=" or "-" underline under an open paragraph turns that paragraph into a level-1 or
        // level-2 heading, keeping the lines it already has.
        if (!indented_ && container->type == BT::paragraph && (c == '=' || c == '-') && setextUnderline(nn, c)) {
            closeUnmatchedBlocks();
            container->type = BT::heading;
            container->level = c == '=' ? 1 : 2;
            offset_ = line_.size();
            return 2;
        }
        // Checked after the setext test, so "---" under a paragraph is a heading rather than a
        // break.
        if (!indented_ && (c == '*' || c == '_' || c == '-') && thematicBreak(nn, c)) {
            closeUnmatchedBlocks();
            addChild(BT::thematicBreak);
            offset_ = line_.size();
            return 2;
        }
        if (!indented_ || container->type == BT::list) {
            Block data(BT::item);
            if (listMarker(container, data)) {
                closeUnmatchedBlocks();
                // A new list starts unless the tip is a list and the container's ordered flag and
                // marker match the new marker.
                if (tip_->type != BT::list || container->ordered != data.ordered || container->marker != data.marker) {
                    Block* list = addChild(BT::list);
                    list->ordered = data.ordered;
                    list->marker = data.marker;
                    list->start = data.start;
                }
                Block* item = addChild(BT::item);
                item->ordered = data.ordered;
                item->marker = data.marker;
                item->markerOffset = data.markerOffset;
                item->padding = data.padding;
                return 1;
            }
        }
        // Indented code cannot interrupt a paragraph, and a blank line never starts it.
        if (indented_ && tip_->type != BT::paragraph && !blank_) {
            advanceOffset(kCodeIndent, true);
            closeUnmatchedBlocks();
            addChild(BT::codeBlock);
            return 2;
        }
        return 0;
    }

    // The text of an ATX heading after its opening run: without an optional closing run of
    // "#" (which needs a space before it) and without surrounding spaces.
    static std::u16string atxContent(std::u16string_view rest) {
        std::size_t end = rest.size();
        while (end > 0 && isSpaceOrTab(rest[end - 1])) --end;
        std::size_t hashes = end;
        while (hashes > 0 && rest[hashes - 1] == '#') --hashes;
        if (hashes < end && (hashes == 0 || isSpaceOrTab(rest[hashes - 1]))) end = hashes;
        std::size_t begin = 0;
        while (begin < end && isSpaceOrTab(rest[begin])) ++begin;
        while (end > begin && isSpaceOrTab(rest[end - 1])) --end;
        return std::u16string(rest.substr(begin, end - begin));
    }

    bool setextUnderline(std::size_t at, char16_t c) const {
        std::size_t i = at;
        while (i < line_.size() && line_[i] == c) ++i;
        while (i < line_.size() && isSpaceOrTab(line_[i])) ++i;
        // The underline is a run of the character followed only by spaces or tabs up to the end of
        // the line.
        return i == line_.size();
    }

    bool thematicBreak(std::size_t at, char16_t c) const {
        int count = 0;
        for (std::size_t i = at; i < line_.size(); ++i) {
            if (line_[i] == c) ++count;
            else if (!isSpaceOrTab(line_[i])) return false;
        }
        // Three or more of the same character with only spaces or tabs between them, such as "* *
        // *" or "___".
        return count >= 3;
    }

    // A list marker at the next non-space character: fills `data` and moves past the marker
    // and the spaces that belong to it.
    bool listMarker(const Block* container, Block& data) {
        if (indent_ >= kCodeIndent) return false;
        const std::size_t nn = nextNonspace_;
        std::size_t markerEnd = nn;
        const char16_t c = peek(nn);
        if (c == '*' || c == '+' || c == '-') {
            data.marker = c;
            markerEnd = nn + 1;
        } else if (isAsciiDigit(c)) {
            std::size_t end = nn;
            long long number = 0;
            // At most nine digits are read, so the number cannot overflow. A tenth digit is then
            // neither '.' nor ')', and the marker is rejected.
            while (end < line_.size() && isAsciiDigit(line_[end]) && end - nn < 9) {
                number = number * 10 + (line_[end] - '0');
                ++end;
            }
            const char16_t delimiter = peek(end);
            if (delimiter != '.' && delimiter != ')') return false;
            // Only a list starting at 1 may interrupt a paragraph.
            if (container->type == BT::paragraph && number != 1) return false;
            data.ordered = true;
            data.marker = delimiter;
            data.start = number;
            markerEnd = end + 1;
        } else {
            return false;
        }
        const char16_t after = peek(markerEnd);
        // The marker must be followed by a space, a tab or the end of the line; "-a" is text.
        if (after != u'\0' && !isSpaceOrTab(after)) return false;
        if (container->type == BT::paragraph) {
            // An item interrupting a paragraph may not be empty.
            bool empty = true;
            for (std::size_t i = markerEnd; i < line_.size(); ++i) {
                if (!isSpaceOrTab(line_[i])) empty = false;
            }
            if (empty) return false;
        }
        data.markerOffset = indent_;
        const int markerLength = static_cast<int>(markerEnd - nn);
        advanceNextNonspace();
        advanceOffset(markerLength, true);
        const int spacesStartColumn = column_;
        const std::size_t spacesStartOffset = offset_;
        do {
            advanceOffset(1, true);
        } while (column_ - spacesStartColumn < 5 && isSpaceOrTab(peek(offset_)));
        const bool blankItem = offset_ >= line_.size();
        const int spacesAfterMarker = column_ - spacesStartColumn;
        // Five or more columns of spaces, or an empty item, mean the content starts one space
        // after the marker. For example, "-     code" gets padding 2, so its content is indented
        // code inside the item.
        if (spacesAfterMarker >= 5 || spacesAfterMarker < 1 || blankItem) {
            // The item's content starts one space after the marker (indented code may follow).
            data.padding = markerLength + 1;
            column_ = spacesStartColumn;
            offset_ = spacesStartOffset;
            partialTab_ = false;
            if (isSpaceOrTab(peek(offset_))) advanceOffset(1, true);
        } else {
            data.padding = markerLength + spacesAfterMarker;
        }
        return true;
    }

    Block* addChild(BT type) {
        while (!canContain(tip_->type, type)) finalize(tip_);
        auto block = std::make_unique<Block>(type);
        block->parent = tip_;
        block->depth = tip_->depth + 1;
        if (block->depth > Markdown::maxBlockDepth) {
            ValueDict info;
            info[Error::LocalizedDescriptionKey] =
                Value("The Markdown text nests blocks more than " + std::to_string(Markdown::maxBlockDepth) +
                      " deep.");
            // The thrown Error carries the description and leaves Markdown::parse without a
            // result.
            throw Error("NSCocoaErrorDomain", 259, std::move(info));
        }
        block->identity = nextIdentity_++;
        Block* raw = block.get();
        tip_->children.push_back(std::move(block));
        tip_ = raw;
        return raw;
    }

    void addLine() {
        // The columns left from a partly consumed tab become spaces. For example, one column used
        // of a four-column tab adds three spaces.
        if (partialTab_) {
            ++offset_;
            tip_->content.append(static_cast<std::size_t>(4 - column_ % 4), u' ');
        }
        if (offset_ < line_.size()) tip_->content.append(line_, offset_, std::u16string::npos);
        // Every stored line ends in "\n", including the last; finalize and
        // trimWhitespaceAndNewlines rely on this.
        tip_->content.push_back(u'\n');
    }

    void closeUnmatchedBlocks() {
        // Runs only once per line, because allClosed_ is set at the end.
        if (allClosed_) return;
        // Closes the open blocks from the old tip up to, but not including, the last matched
        // block.
        while (oldTip_ != lastMatched_) {
            Block* parent = oldTip_->parent;
            finalize(oldTip_);
            oldTip_ = parent;
        }
        allClosed_ = true;
    }

    void finalize(Block* b) {
        b->open = false;
        if (b->type == BT::codeBlock) {
            std::u16string& text = b->content;
            if (b->fenced) {
                // The first line is the info string; its first word names the language.
                const std::size_t newline = text.find(u'\n');
                const std::u16string info =
                    trimWhitespaceAndNewlines(unescape(std::u16string_view(text).substr(0, newline)));
                // The language is the first word of the unescaped, trimmed info string. For
                // example, an info line "js extra" gives "js".
                b->languageHint = u8(info.substr(0, info.find_first_of(u" \t")));
                // The info line is removed even when it is empty. A fence with no content lines
                // ends up with empty text.
                text.erase(0, newline == std::u16string::npos ? text.size() : newline + 1);
            } else {
                // Blank lines at the end are not part of the code.
                // Every line, the last one included, ends in "\n".
                std::size_t end = text.size();
                while (end > 0) {
                    // Finds where the line ending at `end` starts: right after the previous "\n",
                    // or 0.
                    const std::size_t previous = end >= 2 ? text.rfind(u'\n', end - 2) : std::u16string::npos;
                    const std::size_t lineStart = previous == std::u16string::npos ? 0 : previous + 1;
                    bool blankLine = true;
                    for (std::size_t i = lineStart; i + 1 < end; ++i) {
                        if (!isSpaceOrTab(text[i])) blankLine = false;
                    }
                    if (!blankLine) break;
                    end = lineStart;
                }
                text.resize(end);
            }
            // Drops the final "\n", so the code text does not end in a line ending.
            if (!text.empty() && text.back() == '\n') text.pop_back();
        }
        tip_ = b->parent;
    }

    // ---- Turning the blocks into text ----

    using Component = PresentationIntent::Component;
    using Kind = PresentationIntent::Kind;

    void renderChildren(const Block& b, std::vector<Component>& outer, AttributedString& out) {
        // b.start matters only for lists. Item ordinals count up from it, and unordered lists
        // count from 1.
        long long number = b.ordered ? b.start : 1;
        for (const auto& child : b.children) {
            if (b.type == BT::list) {
                Component item{Kind::listItem, child->identity};
                item.ordinal = number++;
                // Each item pushes its own listItem component around its subtree and pops it
                // afterwards.
                outer.push_back(item);
                renderChildren(*child, outer, out);
                outer.pop_back();
            } else {
                render(*child, outer, out);
            }
        }
    }

    void render(const Block& b, std::vector<Component>& outer, AttributedString& out) {
        switch (b.type) {
            case BT::document:
            case BT::item:
                renderChildren(b, outer, out);
                return;
            case BT::blockQuote:
            case BT::list: {
                const Kind kind = b.type == BT::blockQuote ? Kind::blockQuote
                                  : b.ordered              ? Kind::orderedList
                                                           : Kind::unorderedList;
                outer.push_back(Component{kind, b.identity});
                renderChildren(b, outer, out);
                outer.pop_back();
                return;
            }
            case BT::paragraph:
            case BT::heading: {
                Component leaf{b.type == BT::paragraph ? Kind::paragraph : Kind::header, b.identity};
                leaf.headerLevel = b.level;
                // Paragraph and heading content is trimmed and then parsed inline in block mode.
                // headerLevel stays 0 for paragraphs.
                emit(InlineParser(trimWhitespaceAndNewlines(b.content), true).run(), leaf, outer, out);
                return;
            }
            case BT::codeBlock: {
                Component leaf{Kind::codeBlock, b.identity};
                leaf.languageHint = b.languageHint;
                // Code block text is used as is, with no inline parsing.
                emit(AttributedString(b.content), leaf, outer, out);
                return;
            }
            case BT::thematicBreak:
                // A thematic break becomes a single U+2015 character.
                emit(AttributedString(u"\u2015"), Component{Kind::thematicBreak, b.identity}, outer, out);
                return;
        }
    }

    static void emit(AttributedString text, Component leaf, const std::vector<Component>& outer,
                     AttributedString& out) {
        // Empty leaves add nothing, including an empty heading or an empty code block.
        if (text.length() == 0) return;
        PresentationIntent intent;
        intent.components.push_back(std::move(leaf));
        // The components go innermost first: the leaf itself, then the enclosing containers from
        // inner to outer.
        intent.components.insert(intent.components.end(), outer.rbegin(), outer.rend());
        text.addAttribute(AttrKey::presentationIntent, AttrValue::boxed(std::move(intent)), Range{0, text.length()});
        // Consecutive blocks are separated by one "\n" that carries no presentation intent.
        if (out.length() > 0) out.append(AttributedString(u"\n"));
        out.append(text);
    }

    // The current line, with offset_ as its character index and column_ as its tab-expanded
    // column.
    std::u16string line_;
    std::size_t offset_ = 0;
    int column_ = 0;
    bool partialTab_ = false;
    std::size_t nextNonspace_ = 0;
    int nextNonspaceColumn_ = 0;
    int indent_ = 0;
    bool indented_ = false;
    bool blank_ = false;
    // allClosed_, oldTip_ and lastMatched_ hold the per-line state that closeUnmatchedBlocks uses
    // to close the blocks this line did not match.
    bool allClosed_ = true;
    std::unique_ptr<Block> doc_;
    Block* tip_ = nullptr;
    Block* oldTip_ = nullptr;
    Block* lastMatched_ = nullptr;
    int nextIdentity_ = 1;
};

// Supplies the names used by description.
const char* kindName(PresentationIntent::Kind kind) {
    switch (kind) {
        case PresentationIntent::Kind::paragraph: return "paragraph";
        case PresentationIntent::Kind::header: return "header";
        case PresentationIntent::Kind::orderedList: return "orderedList";
        case PresentationIntent::Kind::unorderedList: return "unorderedList";
        case PresentationIntent::Kind::listItem: return "listItem";
        case PresentationIntent::Kind::codeBlock: return "codeBlock";
        case PresentationIntent::Kind::blockQuote: return "blockQuote";
        case PresentationIntent::Kind::thematicBreak: return "thematicBreak";
    }
    return "?";
}

}  // namespace

// Returns the first component of that kind, which is the innermost one, since leaves come first.
const PresentationIntent::Component* PresentationIntent::find(Kind kind) const {
    for (const Component& c : components) {
        if (c.kind == kind) return &c;
    }
    return nullptr;
}

// Builds the components joined innermost first, with a detail in parentheses where there is one.
// For example, "paragraph < listItem(1) < orderedList".
std::string PresentationIntent::description() const {
    std::string out;
    for (const Component& c : components) {
        if (!out.empty()) out += " < ";
        out += kindName(c.kind);
        std::string detail;
        if (c.kind == Kind::header) detail = std::to_string(c.headerLevel);
        if (c.kind == Kind::listItem) detail = std::to_string(c.ordinal);
        if (c.kind == Kind::codeBlock) detail = c.languageHint;
        if (!detail.empty()) {
            out += '(';
            out += detail;
            out += ')';
        }
    }
    return out;
}

AttributedString Markdown::parse(std::u16string_view markdown, const MarkdownOptions& options) {
    switch (options.syntax) {
        case MarkdownOptions::Syntax::inlineOnlyPreservingWhitespace:
            return InlineParser(markdown).run();
        case MarkdownOptions::Syntax::full:
            return BlockParser(markdown).render();
    }
    // Reached only for a syntax value outside the two listed, which is handled as inline-only.
    return InlineParser(markdown).run();
}

}  // namespace fnd
