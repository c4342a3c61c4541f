#include "Zendle/Parsers/PatternGuards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zendle/Parsers/AddressParser.h"
#include "Zendle/Parsers/CalParser/DatePatterns.h"
#include "Zendle/Parsers/CalParser/EventPatterns.h"
#include "Zendle/Parsers/Contact.h"
#include "platform/foundation/Text.h"

namespace zendle {
namespace {

// A pattern and what it becomes (case-sensitive).
struct Rewrite {
    std::u16string pattern, result;
};

void expectRewrites(const std::vector<Rewrite>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(fnd::u8(guardAlternations(c.pattern, false)), fnd::u8(c.result)) << fnd::u8(c.pattern);
}

TEST(PatternGuardsTest, GuardsRunsOfBranchesThatMustTakeAKnownCharacter) {
    expectRewrites({
        {u"(jan|feb|mar)", u"((?=[jfm])(?:jan|feb|mar))"},
        // The whole pattern is a group of its own; group numbers do not move.
        {u"jan|feb|mar", u"(?=[jfm])(?:jan|feb|mar)"},
        {u"x(ab|cd)?y", u"x(ab|cd)?y"},  // fewer branches than asked for
        // A branch that can take nothing ends a run, and so does one that begins with a dot.
        {u"(ab|cd|ef||gh|ij|kl|.x|mn)", u"((?=[ace])(?:ab|cd|ef)||(?=[gik])(?:gh|ij|kl)|.x|mn)"},
        {u"(a?b|c*d|\\be)", u"((?=[abcde])(?:a?b|c*d|\\be))"},
        {u"(a?|b|c|d)", u"(a?|(?=[bcd])(?:b|c|d))"},
        {u"(a{0,2}|b|c|d)", u"(a{0,2}|(?=[bcd])(?:b|c|d))"},
        // Look-arounds take no character; look-behinds are left alone inside.
        {u"((?<![0-9])a|(?=b)b|c)", u"((?=[abc])(?:(?<![0-9])a|(?=b)b|c))"},
        {u"(?!.(ab|cd|ef))x", u"(?!.((?=[ace])(?:ab|cd|ef)))x"},
        {u"(?<!(ab|cd|ef))x", u"(?<!(ab|cd|ef))x"},
        {u"((?=b)|c|d|e)", u"((?=b)|(?=[cde])(?:c|d|e))"},
        // Classes nest, escapes stand for their character, other characters are written as \u.
        {u"([a-c]x|\\p{Han}|\\d|\\-|，)",
         u"((?=[[a-c]\\p{Han}\\d\\u002D\\uFF0C])(?:[a-c]x|\\p{Han}|\\d|\\-|，))"},
        {u"(😀|b|c)", u"((?=[\\U0001F600bc])(?:😀|b|c))"},
        // Groups inside a branch add what they may begin with.
        {u"((x|y)z|(?:p)?q|r)", u"((?=[xypqr])(?:(x|y)z|(?:p)?q|r))"},
        // Inline flags, back-references and unbalanced texts are not read: unchanged.
        {u"(a|b|c)(?i:d)", u"(a|b|c)(?i:d)"},
        {u"(a|b|c)\\1", u"(a|b|c)\\1"},
        {u"(a|b|c", u"(a|b|c"},
        {u"a|b|c)", u"a|b|c)"},
    });

    // Case-insensitive: the characters that fold to more than one are in every set.
    const std::u16string ci = guardAlternations(u"(ss|st|tt)", true);
    EXPECT_NE(ci.find(u"\\u00DF"), std::u16string::npos) << fnd::u8(ci);
    EXPECT_NE(ci.find(u"\\uFB00-\\uFB06"), std::u16string::npos) << fnd::u8(ci);
}

// A space run keeps what it took only where what follows must take a character that is no space.
TEST(PatternGuardsTest, SpaceRunsKeepTheirSpacesWhereNothingElseCouldTakeThem) {
    expectRewrites({
        {u"a *b", u"a *+b"},
        {u"a * *(x)? *b", u"a *+ *+(x)? *+b"},
        {u"a *(b|c)", u"a *+(b|c)"},
        {u"(a *)b", u"(a *+)b"},           // through the end of a group
        {u"(a *|c)d", u"(a *+|c)d"},       // through the end of a branch
        {u"a ?b", u"a ?+b"},
        {u"a *", u"a *"},                  // the end: the run may give back before it
        {u"a *(b)?", u"a *(b)?"},
        {u"a *\\bb", u"a *\\bb"},          // a boundary could hold only on spaces given back
        {u"a * b", u"a * b"},              // a space may come next
        {u"a *( |b)", u"a *( |b)"},
        {u"a *[ x]", u"a *[ x]"},
        {u"a *\\s", u"a *\\s"},
        {u"(a *)+b", u"(a *+)+b"},          // the group may come again, but not with a space
        {u"(a *| c)+b", u"(a *| c)+b"},     // here it may
        {u"(a *b)*c", u"(a *+b)*c"},
        {u"a *?b", u"a *?b"},              // lazy and possessive runs stay
        {u"a *.", u"a *."},                // a dot may be a space
        {u"(?=a *)b", u"(?=a *)b"},        // nothing changes inside look-arounds
        {u"a *(?=x)b", u"a *(?=x)b"},      // an assertion could hold only on spaces given back
        {u"a *(?<![x])(?<!y)b", u"a *+(?<![x])(?<!y)b"},  // not preceded by x: true after a space
        {u"a *(?<![ x])b", u"a *(?<![ x])b"},
    });
}

TEST(PatternGuardsTest, FoldingCharactersStillMatchUnderCaseInsensitivity) {
    for (const char16_t* text : {u"ﬆart", u"STRASSE", u"Straße", u"ſtart", u"ǰa"}) {
        const auto plain = fnd::Regex::make(u"(start|strasse|straße|jam|ǰa)", fnd::Regex::caseInsensitive);
        const auto guarded = toGuardedRegex(u"(start|strasse|straße|jam|ǰa)", fnd::Regex::caseInsensitive);
        ASSERT_TRUE(plain && guarded);
        const auto a = plain->firstMatch(text), b = guarded->firstMatch(text);
        ASSERT_EQ(a.has_value(), b.has_value()) << fnd::u8(text);
        if (a) {
            EXPECT_EQ(a->ranges, b->ranges) << fnd::u8(text);
        }
    }
}

// Texts of the kinds the phrase parsers see, with the characters that fold to more than one.
const std::vector<std::u16string>& corpus() {
    static const std::vector<std::u16string> texts = {
        u"Dinner with Ann at Cafe Luna tomorrow 7pm",
        u"Team standup every Monday at 9:30am",
        u"3-5pm review",
        u"from 10 to 11:30 call the bank",
        u"Meeting next Friday 3pm for 2 hours",
        u"Dentist on May 3rd at 10:15 a.m.",
        u"on 5/12 at 8 o'clock",
        u"Yoga class Mon, Wed and Fri 6pm",
        u"Piano lesson the 1st, 15th and 20th of every month",
        u"Trip from Dec 20 to Dec 23",
        u"Conference Dec 20 9am to Dec 22 5pm",
        u"in 3 days renew passport",
        u"2 weeks later check the tyres",
        u"repeat every other week for 5 times",
        u"daily at noon take the pills",
        u"biweekly budget review this weekend",
        u"all day offsite next week",
        u"tonight movie, this morning run, late night call",
        u"at midnight till 2am party",
        u"in 90 minutes standup, in half an hour",
        u"at 2025 Main Street, Springfield, IL 62701",
        u"1600 Pennsylvania Ave NW, Washington, DC 20500\nUSA",
        u"Lunch at the library, Room 204, Building 5",
        u"address: 42 Elm Road, Portland",
        u"twenty-one thirty the end of this year",
        u"明天下午3点开会",
        u"下周三上午10点到11点 项目评审",
        u"每周一、三、五晚上8点 健身",
        u"每隔两天 浇花",
        u"2小时后 取快递，持续3天",
        u"12月25日 圣诞节 全天",
        u"二零二六年三月五号 下午两点半",
        u"在北京市朝阳区建国路88号SOHO现代城5号楼1单元2001室开会",
        u"广东省深圳市南山区科技园中区 邮编518057",
        u"去人民公园跑步，到图书馆借书",
        u"今晚9点到明天凌晨2点",
        u"週五 晚上 九點 聚會",
        u"ﬆart at ſtraße 5 İstanbul ǰ ẞ ΐ ᾀ ﬃ",
        u"MONDAY 9AM STAND-UP",
        u"“tomorrow” at 5",
        u"emoji 😀 at 3pm 🎉 tomorrow",
        u"line one\nline two at 4pm\n\nline four",
        u"  spaced   out   at 10   ",
    };
    return texts;
}

// Each text and what is left of it from each of its word starts on (the parsers run the
// expressions again on what remains once a phrase is taken out).
std::vector<std::u16string> inputs() {
    std::vector<std::u16string> out;
    for (const auto& text : corpus()) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (i == 0 || text[i - 1] == u' ' || text[i - 1] == u'\n' || text[i - 1] > 0x2E80) out.push_back(text.substr(i));
        out.push_back(fnd::uppercase(text));
    }
    return out;
}

// Every guarded expression of the phrase parsers matches exactly as its unguarded pattern does:
// the same matches with the same groups.
TEST(PatternGuardsTest, PhraseExpressionsMatchAsWithoutGuards) {
    using E = EventPatterns;
    using D = DatePatterns;
    for (const auto* regex :
         {&E::allDayRegex(), &E::bareHourRegex(), &E::timeRangeRegex(), &E::clockTimeRegex(), &E::hourRegex(),
          &E::oClockRegex(), &E::partOfDayRegex(), &E::midnightRegex(), &E::durationRegex(), &E::inDurationRegex(),
          &E::afterDurationRegex(), &E::repeatFrequencyRegex(), &D::repeatEveryRegex(), &D::andListRegex(),
          &D::rangeListRegex(), &D::weekdayItemRegex(), &D::dayItemRegex(), &D::numericDateRegex(),
          &D::weekendPhraseRegex(), &D::monthPhraseRegex(), &D::streetSuffixRegex(), &D::weekdayPhraseRegex(),
          &D::relativeDayRegex(), &D::inDaysRegex(), &D::daysLaterRegex(), &D::repeatCountRegex(),
          &D::yearPhraseRegex()})
        ASSERT_TRUE(*regex);
    std::u16string text = u"at 500 Main Street, Springfield";
    Contact contact;
    AddressParser::parse(text, contact);

    const auto expressions = guardedExpressions();
    ASSERT_GE(expressions.size(), 30u);
    const auto texts = inputs();
    std::size_t guarded = 0;
    for (const auto& e : expressions) {
        ASSERT_TRUE(e.regex) << fnd::u8(e.source);
        const auto plain = fnd::Regex::make(e.source, e.options);
        ASSERT_TRUE(plain) << fnd::u8(e.source);
        if (e.regex->pattern() != e.source) ++guarded;
        for (const auto& t : texts) {
            const auto a = plain->matches(t), b = e.regex->matches(t);
            ASSERT_EQ(a.size(), b.size()) << fnd::u8(t) << "\n" << fnd::u8(e.source);
            for (std::size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ(a[i].ranges, b[i].ranges) << fnd::u8(t) << "\n" << fnd::u8(e.source);
        }
    }
    EXPECT_GE(guarded, expressions.size() - 2);  // the country names use inline flags
}

}  // namespace
}  // namespace zendle
