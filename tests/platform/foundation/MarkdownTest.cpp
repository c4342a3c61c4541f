/*
 * Tests Markdown::parse in its inline and full syntaxes. Each resulting AttributedString is
 * rendered by show into a compact string of plain text and marked runs, which is compared with the
 * expected text. Inline cases cover emphasis, code, strikethrough, flanking rules, links,
 * autolinks, images, escapes, entity references, whitespace and UTF-16 ranges. Full cases add
 * block structure read from the PresentationIntent attribute, per-block identity, and a nesting
 * limit that throws an fnd::Error.
 */
#include "platform/foundation/Markdown.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"

namespace {

using fnd::AttributedString;
using fnd::AttrValue;
using fnd::Attributes;
using fnd::Markdown;
using fnd::Range;
namespace Key = fnd::AttrKey;

// Plain runs as their text; styled runs as «text|i=<intent>,link=<url>,img=<url>,<block>», the
// block being the PresentationIntent's description.
std::string show(const AttributedString& s) {
    std::string out;
    // Runs are visited in order over the whole string; each callback gets one run's attributes and
    // its range, and the stop flag is left alone.
    s.enumerateAttributes({0, s.length()}, 0, [&](const Attributes& attrs, Range r, bool&) {
        // Ranges count UTF-16 units, so the run is cut from the UTF-16 string first and converted
        // to UTF-8 only for display.
        const std::string text = fnd::u8(s.string().substr(static_cast<std::size_t>(r.location),
                                                           static_cast<std::size_t>(r.length)));
        // Unstyled runs print bare, so plain input renders as itself.
        if (attrs.empty()) {
            out += text;
            return;
        }
        std::string parts;
        // Parts follow the iteration order of Attributes, and the expected strings encode that
        // order, as in img= before i= for images.
        for (const auto& [key, value] : attrs) {
            if (!parts.empty()) parts += ",";
            if (key == Key::inlinePresentationIntent) parts += "i=" + std::to_string(*value.asInt());
            else if (key == Key::link) parts += "link=" + *value.asURL();
            else if (key == Key::imageURL) parts += "img=" + *value.asURL();
            else if (key == Key::presentationIntent)
                parts += value.asObject<const fnd::PresentationIntent>()->description();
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

void check(const std::vector<Case>& cases, fnd::MarkdownOptions::Syntax syntax = {}) {
    for (const Case& c : cases) {
        // SCOPED_TRACE attaches the Markdown source to any failure in this iteration.
        SCOPED_TRACE(c.markdown);
        // The source goes through u16 because parse takes UTF-16 text; the Syntax is wrapped into
        // the options.
        EXPECT_EQ(show(Markdown::parse(fnd::u16(c.markdown), {syntax})), c.expected);
    }
}

TEST(Markdown, InlineStyles) {
    // Intent values add up when styles nest: emphasis 1 and strong 2 give 3, and code 4 inside
    // strong gives 6. Strikethrough 32 with emphasis gives 33.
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
    // Underscore runs inside a word neither open nor close, so snake_case stays literal. Asterisk
    // runs with spaces on both sides do not flank, so 2 * 3 * 4 is untouched. An excess opener
    // keeps its extra star as text. A tilde run of three, or a mismatched pair, stays literal.
    // List, heading and quote markers are plain text in this syntax.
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
    // Link text keeps its own emphasis alongside the link, and titles are dropped. Destinations
    // accept balanced parentheses, angle brackets and backslash escapes. Autolinks need a scheme
    // or an email address, and an email gains mailto:. An image keeps its alt text, which carries
    // img=.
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
    // A backslash escapes only punctuation, so a backslash before a letter stays. Named, decimal
    // and hex references decode, while &#0; becomes U+FFFD. Unknown names and a bare & stay as
    // typed. A decoded asterisk is literal and never opens emphasis.
    check({
        {"\\*not em\\* \\_ \\[x\\](y) \\a", "*not em* _ [x](y) \\a"},
        {"&amp; &lt;b&gt; &#35; &#x1F600; &#0; &bogus; & x", "& <b> # 😀 \xEF\xBF\xBD &bogus; & x"},
        {"&#42;lit&#42;", "*lit*"},
    });
}

TEST(Markdown, WhitespaceIsPreserved) {
    // Inline parsing keeps leading, trailing and line-ending whitespace, CRLF included, and
    // emphasis and code spans may cross a newline.
    check({
        {"  lead\n\n*a*\r\nline  \n\ttab  ", "  lead\n\n«a|i=1»\r\nline  \n\ttab  "},
        {"*a\nb*", "«a\nb|i=1»"},
        {"`a\nb`", "«a\nb|i=4»"},
        // A backslash before a line ending is a hard break: the backslash goes.
        {"a\\\nb", "a\nb"},
    });
}

TEST(Markdown, RangesCountUtf16Units) {
    // The emoji takes two UTF-16 units, so 中文 starts at 3 and 粗体 at 6. The full-width stop sits at
    // 8 and the link text at 9; each lookup also fills r with the run's full range.
    const AttributedString s = Markdown::parseInline(u"😀 *中文* **粗体**。[链接](https://x.y)");
    EXPECT_EQ(s.string(), u"😀 中文 粗体。链接");
    Range r;
    EXPECT_EQ(s.attribute(Key::inlinePresentationIntent, 3, &r), AttrValue(1));
    EXPECT_EQ(r, (Range{3, 2}));
    EXPECT_EQ(s.attribute(Key::inlinePresentationIntent, 6, &r), AttrValue(2));
    EXPECT_EQ(r, (Range{6, 2}));
    EXPECT_EQ(s.attribute(Key::link, 9, &r), AttrValue::url("https://x.y"));
    EXPECT_EQ(r, (Range{9, 2}));
    // Index 8 is the full-width stop between the strong run and the link, so it has no intent.
    EXPECT_EQ(s.attribute(Key::inlinePresentationIntent, 8, &r), std::nullopt);
}

TEST(Markdown, PlainTextComesBackUnchanged) {
    // A lone surrogate does not survive parsing; it comes back as U+FFFD, which is how the
    // expected string is built.
    for (const char16_t* text : {u"", u"just words", u"lone \xD800 surrogate"}) {
        const AttributedString s = Markdown::parseInline(text);
        std::u16string expected = text;
        for (char16_t& c : expected) {
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        }
        EXPECT_EQ(s, AttributedString(expected));
    }
}

// ---- Full syntax ----

using fnd::PresentationIntent;

void checkFull(const std::vector<Case>& cases) { check(cases, fnd::MarkdownOptions::Syntax::full); }

TEST(MarkdownFull, HeadingsParagraphsAndBreaks) {
    // Blocks are joined by a single newline however many blank lines stood between them. Soft
    // breaks inside a paragraph become a space with intent 64, and hard breaks a newline with
    // intent 128. ATX headings drop closing hashes, need a space after the marker and stop at six
    // hashes. Setext underlines give levels 1 and 2.
    checkFull({
        {"", ""},
        {"\n  \n\t\n", ""},
        {"# Title\n\nFirst *para*\n\n\n\nSecond",
         "«Title|header(1)»\n«First |paragraph»«para|i=1,paragraph»\n«Second|paragraph»"},
        {"###### Six #\n## Tail\\#\n#hashtag\n####### seven",
         "«Six|header(6)»\n«Tail#|header(2)»\n«#hashtag|paragraph»« |i=64,paragraph»«####### seven|paragraph»"},
        {"Big\n===\nSmall\n---", "«Big|header(1)»\n«Small|header(2)»"},
        // Soft breaks read as a space, hard breaks (two spaces or a backslash) as a newline;
        // spaces around the line ending go.
        {"one  \ntwo\\\nthree \n   four  ",
         "«one|paragraph»«\n|i=128,paragraph»«two|paragraph»«\n|i=128,paragraph»«three|paragraph»"
         "« |i=64,paragraph»«four|paragraph»"},
        {"*em\nph* `co\nde`", "«em|i=1,paragraph»« |i=65,paragraph»«ph|i=1,paragraph»« |paragraph»«co de|i=4,paragraph»"},
        // An indented line continues a paragraph; a heading interrupts it.
        {"para\n    more\n# head", "«para|paragraph»« |i=64,paragraph»«more|paragraph»\n«head|header(1)»"},
        {"a\r\nb\r\n\r\nc\rd", "«a|paragraph»« |i=64,paragraph»«b|paragraph»\n«c|paragraph»« |i=64,paragraph»«d|paragraph»"},
        // The extended attribute syntax is not interpreted.
        {"^[text](inflect: true)", "«^[text](inflect: true)|paragraph»"},
        {"[a](https://x.y) <b>", "«a|link=https://x.y,paragraph»« <b>|paragraph»"},
    });
}

TEST(MarkdownFull, ListsAndQuotes) {
    // A description lists the innermost block first, joined by <. listItem carries its ordinal,
    // which follows the list's start number. A line right after a quote joins the quote's
    // paragraph lazily, and a marker with no following space is just text.
    checkFull({
        {"- a\n- b\n\n  more b\n1. x",
         "«a|paragraph < listItem(1) < unorderedList»\n«b|paragraph < listItem(2) < unorderedList»\n"
         "«more b|paragraph < listItem(2) < unorderedList»\n«x|paragraph < listItem(1) < orderedList»"},
        {"3) three\n4) four\n5. five",
         "«three|paragraph < listItem(3) < orderedList»\n«four|paragraph < listItem(4) < orderedList»\n"
         "«five|paragraph < listItem(5) < orderedList»"},
        {"- a\n  * b\n- c",
         "«a|paragraph < listItem(1) < unorderedList»\n"
         "«b|paragraph < listItem(1) < unorderedList < listItem(1) < unorderedList»\n"
         "«c|paragraph < listItem(2) < unorderedList»"},
        // Only a list starting at 1 may interrupt a paragraph; an empty item leaves no text.
        {"text\n2. no\n1. yes\n-\n- z",
         "«text|paragraph»« |i=64,paragraph»«2. no|paragraph»\n«yes|paragraph < listItem(1) < orderedList»\n"
         "«z|paragraph < listItem(2) < unorderedList»"},
        {"-one\n+ two", "«-one|paragraph»\n«two|paragraph < listItem(1) < unorderedList»"},
        {"> quote\nlazy\n> > inner\n\nout",
         "«quote|paragraph < blockQuote»« |i=64,paragraph < blockQuote»«lazy|paragraph < blockQuote»\n"
         "«inner|paragraph < blockQuote < blockQuote»\n«out|paragraph»"},
        {"> - q1\n> - q2", "«q1|paragraph < listItem(1) < unorderedList < blockQuote»\n"
                           "«q2|paragraph < listItem(2) < unorderedList < blockQuote»"},
    });
}

TEST(MarkdownFull, CodeBlocksAndBreaks) {
    // Fenced code keeps its content verbatim and takes the first word of the info string as the
    // language. It strips up to the fence's own indent from each line and runs to the end of input
    // when unclosed. Indented code joins chunks across blank lines. Thematic breaks render as a
    // single ― character.
    checkFull({
        {"```swift extra\nlet *a* = 1\n  b\n```\nafter",
         "«let *a* = 1\n  b|codeBlock(swift)»\n«after|paragraph»"},
        {"  ~~~\n  x\n   y\nz\n  ~~~~", "«x\n y\nz|codeBlock»"},
        {"```\nunclosed\n\n", "«unclosed\n|codeBlock»"},
        // A backtick fence's info string may not hold a backtick; the empty block after it
        // leaves nothing.
        {"``` a`b\n```", "«``` a`b|paragraph»"},
        {"```\n```\ntext", "«text|paragraph»"},
        {"    code\n\n\tmore\n  \n\nafter", "«code\n\nmore|codeBlock»\n«after|paragraph»"},
        {"- item\n\n      code", "«item|paragraph < listItem(1) < unorderedList»\n"
                                   "«code|codeBlock < listItem(1) < unorderedList»"},
        {"***\n_ _ _ _\n- - -\n--\n**", "«―|thematicBreak»\n«―|thematicBreak»\n«―|thematicBreak»\n«--|paragraph»"
                                        "« |i=64,paragraph»«**|paragraph»"},
    });
}

TEST(MarkdownFull, EveryBlockHasItsOwnIdentity) {
    // The result is a, b, c and d at indices 0, 2, 4 and 6, with newline separators between them.
    const AttributedString s = Markdown::parseFull(u"- a\n- b\n\nc\n\nd");
    ASSERT_EQ(s.string(), u"a\nb\nc\nd");
    auto intentAt = [&](fnd::Index i) { return s.attribute(Key::presentationIntent, i)->asObject<const PresentationIntent>(); };
    const auto a = intentAt(0), b = intentAt(2), c = intentAt(4), d = intentAt(6);
    // Two plain paragraphs are distinct runs although they read alike.
    EXPECT_NE(*c, *d);
    Range r;
    // c's intent run ends after one unit, so two equal-looking paragraphs are not merged into one
    // run.
    s.attribute(Key::presentationIntent, 4, &r);
    EXPECT_EQ(r, (Range{4, 1}));
    // Items of one list share the list's component and differ in their own.
    EXPECT_EQ(*a->find(PresentationIntent::Kind::unorderedList), *b->find(PresentationIntent::Kind::unorderedList));
    EXPECT_NE(*a->find(PresentationIntent::Kind::listItem), *b->find(PresentationIntent::Kind::listItem));
    EXPECT_EQ(c->find(PresentationIntent::Kind::listItem), nullptr);
    // The separators carry nothing.
    EXPECT_TRUE(s.attributes(1).empty());
}

TEST(MarkdownFull, RefusesBlocksNestedTooDeep) {
    const auto quotes = [](int n) { return std::u16string(static_cast<std::size_t>(n), u'>') + u" deep"; };
    // Quotes plus the paragraph inside them.
    const AttributedString ok = Markdown::parseFull(quotes(fnd::Markdown::maxBlockDepth - 1));
    EXPECT_EQ(ok.string(), u"deep");
    try {
        // maxBlockDepth quotes plus their paragraph exceed the limit, so parseFull throws instead
        // of returning.
        Markdown::parseFull(quotes(fnd::Markdown::maxBlockDepth));
        FAIL() << "expected a parse error";
    } catch (const fnd::Error& error) {
        // Only the error's domain is checked, not its code or message.
        EXPECT_EQ(error.domain(), "NSCocoaErrorDomain");
    }
}

}  // namespace
