/*
 * Builds the date phrase regular expressions by joining EventPatterns pieces with literal texts.
 * Each piece is a string held in a function-local static and returned by reference. Each regex is
 * compiled once through EventPatterns::toRegex on its first call, and the language makes that
 * first initialization thread-safe. Readers address groups by number, so a group added or removed
 * inside any piece shifts the numbers that the header lists for every regex built from it.
 */
#include "Zendle/Parsers/CalParser/DatePatterns.h"

#include <initializer_list>
#include <string_view>
#include "Zendle/Parsers/ParserMatch.h"

namespace zendle {
namespace {

using E = EventPatterns;

// Gives the three count forms as bare alternatives with no parentheses of their own. Every caller
// wraps them in a group, so the count lands in one numbered group.
std::u16string countAlternatives() {
    return joinPieces({E::countDigitsPiece(), u"|", E::countWordsPiece(), u"|", E::cnCountPiece()});
}

// The lists of weekdays or days of the month, with the given joiner between items.
std::u16string listBody(const std::u16string& joiner) {
    // Each branch needs its first item followed by one or more further items, so a single weekday
    // or day does not match as a list. The day-of-month branch opens with a literal space.
    // rangeListRegex puts lead and this/next pieces before this body, which moves its first day
    // group from 15 to 18.
    return joinPieces({u" *((", E::weekdayPiece(), u")(( *", joiner, u" *)?(", E::looseWeekdayPiece(), u"))+| (",
                 E::dayOfMonthPiece(), u")(( *", joiner, u" *)?(", E::dayOfMonthPiece(), u"))+) *"});
}

// The English and Chinese count phrases of inDaysRegex and daysLaterRegex; the two differ only in
// the texts handed in, so that they share one group numbering.
std::u16string daysPattern(std::u16string_view afterLead, std::u16string_view englishEnd,
                           std::u16string_view chineseEnd) {
    // afterLead opens the English count group and englishEnd closes the English branch with "|".
    // In daysLaterRegex, afterLead passes three empty groups to stand in for inDaysRegex's «in»,
    // «the» and «next» groups. This keeps the count and unit at the same numbers in both regexes,
    // so inDays reads either match the same way.
    return joinPieces({u" *(", E::leadWordsPiece(), afterLead, countAlternatives(), englishEnd, E::leadWordsPiece(),
                 u"在?未?来?來?的? *(", countAlternatives(), chineseEnd});
}

}  // namespace

// Defines an accessor whose text is built on the first call and lives for the rest of the program,
// so the returned reference stays valid.
#define ZENDLE_PIECE(name, ...)                         \
    const std::u16string& DatePatterns::name() {        \
        static const std::u16string text = __VA_ARGS__; \
        return text;                                    \
    }

// Compiled once. When compilation fails, the stored pointer is null, and readers such as
// firstMatch and replaceAllMatches must accept that.
#define ZENDLE_REGEX(name, ...)                                        \
    const DatePatterns::RegexPtr& DatePatterns::name() {               \
        static const RegexPtr regex = EventPatterns::toRegex(__VA_ARGS__); \
        return regex;                                                  \
    }

// Matches an optional start word or end word, then an optional ASCII or full-width comma. The
// whole suffix may be empty.
ZENDLE_PIECE(startEndSuffixPiece, std::u16string(uR"~(((开?始|開?始|起始?)|(结束|結束|為止|为止|止))? *,?，?)~"))
ZENDLE_PIECE(listJoinerPiece, std::u16string(uR"~((,|and|，|、|和|跟|以?及|还有|還有))~"))
ZENDLE_PIECE(listOrRangeJoinerPiece,
             std::u16string(uR"~((,|and|till?|until|thru|throu?g?h?|to|\-|~|～|，|、|和|跟|以?及|还有|還有|一直到|直到|到|至))~"))

const DatePatterns::RegexPtr& DatePatterns::repeatFrequencyRegex() { return EventPatterns::repeatFrequencyRegex(); }

// The lookahead (?=[隔]) lets 隔 begin a repeat without an every-word, and the other-word group then
// consumes it. The count and unit are optional, so «every» alone matches. The match must end at
// the line end, a Han boundary, a word boundary or spaces.
ZENDLE_REGEX(repeatEveryRegex,
             joinPieces({uR"~( *(\brepeat|重复|重複)? *(\bevery|\beach|\bon *weekdays?|每|逢|每逢|(?=[隔])) *(\bother|隔|俩|貳)? *(第?隔?(seco?n?d?|2nd|two|2|third|3rd|three|3|fourt?h?|4|fivet?h?|5|sixt?h?|6|sevent?h?|7|eighth?|8|ninet?h?|9|tent?h?|10|elevent?h?|11|twelvet?h?|12|13|14|15|16|17|18|19|20|21|22|23|24|25|26|27|28|29|30|31|两|兩|二|貳|弎|三|仨|四|五|六|七|八|九|十|十一|十二|十三|十四|十五|十六|十七|十八|十九|二十|二十一|二十二|二十三|二十四|二十五|二十六|二十七|二十八|二十九|三十|三十一)?个?個? *(day|weekend|weekday|week|month|year|天|日|周末|週末|礼拜末|禮拜末|星期末|工作天|工作日|周|週|星期|礼拜|禮拜|月|年)s?)?($|)~",
                   E::hanBoundaryPiece(), uR"~(|\b| +) *)~"}))
ZENDLE_REGEX(andListRegex, listBody(listJoinerPiece()))
ZENDLE_REGEX(rangeListRegex, joinPieces({E::leadWordsPiece(), E::thisNextPiece(), u"? *", listBody(listOrRangeJoinerPiece())}))
ZENDLE_REGEX(weekdayItemRegex, joinPieces({u" *", E::listOrTillPiece(), u"? *", E::looseWeekdayPiece()}))
ZENDLE_REGEX(dayItemRegex, joinPieces({u" *", E::listOrTillPiece(), u"? *", E::dayOfMonthPiece()}))
ZENDLE_REGEX(numericDateRegex,
             joinPieces({u" *", E::leadWordsPiece(), u"((", E::monthDayYearPiece(), u")|(", E::yearMonthDayPiece(), u")|(",
                   E::dayMonthYearPiece(), u"))", startEndSuffixPiece(), u" *"}))
ZENDLE_REGEX(weekendPhraseRegex,
             joinPieces({u"( *)", E::leadWordsPiece(), E::relativeWeekendPiece(), startEndSuffixPiece(), u" *"}))
ZENDLE_REGEX(monthPhraseRegex,
             joinPieces({u"(", u"(?<![a-zA-Z0-9])", u"|^| +)", E::leadWordsPiece(),
                   uR"~((end *of)? *(this\b|the\b|这|這|本|当|當|今(?![年]))?个?個?(next\b|明(?![年]))? *)~", u" ?(",
                   E::ordinalDayPiece(), u"|",
                   uR"~(\b(jan|january|feb|february|mar|march|apr|april|may|jun|june|jul|july|aug|august|sept?|september|oct|october|nov|november|dec|december)(?![a-zA-Z]))~",
                   u"|(明年)?", uR"~((一|二|貳|弎|三|四|五|六|七|八|九|十一|十二|十|正|元|腊|蜡|臘|1|2|3|4|5|6|7|8|9|10|11|12) ?(?=[月]))~",
                   u" ?月份?(底|末)?|(", E::thisNextPiece(), uR"~((个|個)? *(\bmonth|月份?初?(底|末)?)()~",
                   E::dayNumberPiece(), u")?($|", E::hanBoundaryPiece(), uR"~(|\b| +))|(月初)|(月[底末])|(年[底末])|(明年初?)))~",
                   startEndSuffixPiece()}))
ZENDLE_REGEX(streetSuffixRegex, joinPieces({u"^ *(\\b|(?=", E::hanPiece(), uR"~())(ave|st|rd|pl|pk|dr|fl|大?街|大?道|路)\b)~"}))
ZENDLE_REGEX(weekdayPhraseRegex,
             joinPieces({u"( *)", E::leadWordsPiece(), u"(", E::relativeWeekdayPiece(), u"|", E::relativeWeekPiece(), u")",
                   startEndSuffixPiece(), u" *"}))
ZENDLE_REGEX(relativeDayRegex, joinPieces({u"( *)", E::leadWordsPiece(), E::todayPiece(), startEndSuffixPiece(), u" *"}))
ZENDLE_REGEX(inDaysRegex,
             daysPattern(uR"~( *(\bin +)(the)? *(next)? *()~", uR"~() *(day|week|month|year)s?\b|)~",
                         uR"~() *(天|日|周|週|个?星期|個?星期|个?礼拜|個?禮拜|个月|個月|年)之?以?(后|後|内)(开始|開始)?(from now)?) *)~"))
ZENDLE_REGEX(daysLaterRegex,
             daysPattern(u"()()() *(", uR"~() *(day|week|month|year)s?\b *later\b|)~",
                         uR"~() *(天|日|周|週|个?星期|個?星期|个?礼拜|個?禮拜|个月|個月|年)之?以?(后|後|内)(开始|開始)?) *)~"))
ZENDLE_REGEX(repeatCountRegex,
             joinPieces({uR"~( *((repeat)? *(repeat|\bfor|\btill|\buntil) *()~", countAlternatives(),
                   uR"~() *(day|week|month|year|time)s?\b *(later)?|在?未?来?來?的? *(重复|重複|进行|進行|持续|持續|连续|連續) *()~",
                   countAlternatives(), uR"~() *(天|日|周|週|星期|礼拜|禮拜|月|年|次)的?) *)~"}))
ZENDLE_REGEX(yearPhraseRegex,
             joinPieces({u" *", E::leadWordsPiece(),
                   uR"~((\bend *of)? *(this|the|这|這|本|当(?![天日])|當(?![天日])|今(?![天日])|(next next|next|明(?![天日])|来|來|下下|下|再)|year( of)?)个?個? *(year|年|20[0-9][0-9])($|\b|)~",
                   E::hanBoundaryPiece(), u")", startEndSuffixPiece(), u" *"}))

#undef ZENDLE_PIECE
#undef ZENDLE_REGEX

}  // namespace zendle
