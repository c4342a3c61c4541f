#include "platform/foundation/Markdown.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using fnd::AttributedString;
using fnd::AttrValue;
using fnd::Attributes;
using fnd::Markdown;
using fnd::Range;
namespace Key = fnd::AttrKey;

// Plain runs as their text; styled runs as «text|i=<intent>,link=<url>,img=<url>».
std::string show(const AttributedString& s) {
    std::string out;
    s.enumerateAttributes({0, s.length()}, 0, [&](const Attributes& attrs, Range r, bool&) {
        const std::string text = fnd::u8(s.string().substr(static_cast<std::size_t>(r.location),
                                                           static_cast<std::size_t>(r.length)));
        if (attrs.empty()) {
            out += text;
            return;
        }
        std::string parts;
        for (const auto& [key, value] : attrs) {
            if (!parts.empty()) parts += ",";
            if (key == Key::inlinePresentationIntent) parts += "i=" + std::to_string(*value.asInt());
            else if (key == Key::link) parts += "link=" + *value.asURL();
            else if (key == Key::imageURL) parts += "img=" + *value.asURL();
            else parts += key + "?";
        }
        out += "«" + text + "|" + parts + "»";
    });
    return out;
}

struct Case {
    const char* markdown;
    const char* expected;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        EXPECT_EQ(show(Markdown::parseInline(fnd::u16(c.markdown))), c.expected);
    }
}

TEST(Markdown, InlineStyles) {
    check({
        {"*em* and _em_", "«em|i=1» and «em|i=1»"},
        {"**strong** and __strong__", "«strong|i=2» and «strong|i=2»"},
        {"***both***", "«both|i=3»"},
        {"`code` and `` a`b ``", "«code|i=4» and «a`b|i=4»"},
        {"`  two spaces  `", "« two spaces |i=4»"},
        {"~~strike~~ ~one~", "«strike|i=32» «one|i=32»"},
        {"*a **b** c*", "«a |i=1»«b|i=3»« c|i=1»"},
        {"**a *b* `c`**", "«a |i=2»«b|i=3»« |i=2»«c|i=6»"},
        {"*foo**bar**baz*", "«foo|i=1»«bar|i=3»«baz|i=1»"},
        {"~~*a*~~", "«a|i=33»"},
        // Code spans bind before emphasis, and take backslashes literally.
        {"*a `*` b*", "«a |i=1»«*|i=5»« b|i=1»"},
        {"`a\\`b", "«a\\|i=4»b"},
    });
}

TEST(Markdown, DelimiterRunsFollowFlankingRules) {
    check({
        {"snake_case_word", "snake_case_word"},
        {"_foo_bar_", "«foo_bar|i=1»"},
        {"2 * 3 * 4", "2 * 3 * 4"},
        // An asterisk run inside a word may open and close (CommonMark), unlike an underscore.
        {"2*3*4", "2«3|i=1»4"},
        {"a * b*", "a * b*"},
        {"*unclosed and **also", "*unclosed and **also"},
        {"**a*", "*«a|i=1»"},
        {"~~~three~~~", "~~~three~~~"},
        {"~~a~", "~~a~"},
        {"* list item\n- item\n# Heading\n> quote", "* list item\n- item\n# Heading\n> quote"},
    });
}

TEST(Markdown, LinksAndAutolinks) {
    check({
        {"[text](https://example.com)", "«text|link=https://example.com»"},
        {"see [a *b*](https://x.y/p?q=1 \"title\").", "see «a |link=https://x.y/p?q=1»«b|i=1,link=https://x.y/p?q=1»."},
        {"[a [b] c](https://x.y)", "«a [b] c|link=https://x.y»"},
        {"[a](https://x.y/(p))", "«a|link=https://x.y/(p)»"},
        {"[a](<https://x.y/p>)", "«a|link=https://x.y/p»"},
        {"[a](https://x.y/\\_p)", "«a|link=https://x.y/_p»"},
        // No link inside a link: the inner one wins, the outer brackets stay literal.
        {"[a [b](https://1.x) c](https://2.x)", "[a «b|link=https://1.x» c](https://2.x)"},
        // A destination that does not parse as a URL, or no destination, leaves literal text.
        {"[a](<b c>)", "[a](<b c>)"},
        {"[a]()", "[a]()"},
        {"[a](b c)", "[a](b c)"},
        {"[a] (https://x.y)", "[a] (https://x.y)"},
        {"[a](https://x.y", "[a](https://x.y"},
        {"[*a](https://x.y)*", "«*a|link=https://x.y»*"},
        {"<https://example.com/a?b=1>", "«https://example.com/a?b=1|link=https://example.com/a?b=1»"},
        {"<me@example.com>", "«me@example.com|link=mailto:me@example.com»"},
        {"<not a link> <a:b> <tel:123>", "<not a link> <a:b> «tel:123|link=tel:123»"},
        {"![alt *x*](https://x.y/i.png)", "«alt |img=https://x.y/i.png»«x|img=https://x.y/i.png,i=1»"},
    });
}

TEST(Markdown, EscapesAndReferences) {
    check({
        {"\\*not em\\* \\_ \\[x\\](y) \\a", "*not em* _ [x](y) \\a"},
        {"&amp; &lt;b&gt; &#35; &#x1F600; &#0; &bogus; & x", "& <b> # 😀 \xEF\xBF\xBD &bogus; & x"},
        {"&#42;lit&#42;", "*lit*"},
    });
}

TEST(Markdown, WhitespaceIsPreserved) {
    check({
        {"  lead\n\n*a*\r\nline  \n\ttab  ", "  lead\n\n«a|i=1»\r\nline  \n\ttab  "},
        {"*a\nb*", "«a\nb|i=1»"},
        {"`a\nb`", "«a\nb|i=4»"},
        // A backslash before a line ending is a hard break: the backslash goes.
        {"a\\\nb", "a\nb"},
    });
}

TEST(Markdown, RangesCountUtf16Units) {
    const AttributedString s = Markdown::parseInline(u"😀 *中文* **粗体**。[链接](https://x.y)");
    EXPECT_EQ(s.string(), u"😀 中文 粗体。链接");
    Range r;
    EXPECT_EQ(s.attribute(Key::inlinePresentationIntent, 3, &r), AttrValue(1));
    EXPECT_EQ(r, (Range{3, 2}));
    EXPECT_EQ(s.attribute(Key::inlinePresentationIntent, 6, &r), AttrValue(2));
    EXPECT_EQ(r, (Range{6, 2}));
    EXPECT_EQ(s.attribute(Key::link, 9, &r), AttrValue::url("https://x.y"));
    EXPECT_EQ(r, (Range{9, 2}));
    EXPECT_EQ(s.attribute(Key::inlinePresentationIntent, 8, &r), std::nullopt);
}

TEST(Markdown, PlainTextComesBackUnchanged) {
    for (const char16_t* text : {u"", u"just words", u"lone \xD800 surrogate"}) {
        const AttributedString s = Markdown::parseInline(text);
        std::u16string expected = text;
        for (char16_t& c : expected) {
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        }
        EXPECT_EQ(s, AttributedString(expected));
    }
}

}  // namespace
