/*
 * Holds the regular-expression sources for the event phrase parser and compiles them. ZENDLE_PIECE
 * functions build each stored text once, on first call, many of them by joining smaller pieces. A
 * piece need only be a complete pattern where it is used: kWeekdayTokens, kDurationUnits and
 * andPrefixPiece leave a group open for the caller's text to close. ZENDLE_REGEX functions join
 * pieces the same way and compile the result once through toRegex. Capture-group numbers follow
 * the exact order of the pieces, so adding a group to a piece shifts the group numbers of every
 * expression built from it.
 */
#include "Zendle/Parsers/CalParser/EventPatterns.h"

#include <initializer_list>
#include <string_view>

#include "Zendle/Parsers/AddressParser.h"
#include "Zendle/Utils/String+.h"
#include "Zendle/Parsers/ParserMatch.h"
#include "Zendle/Parsers/PatternGuards.h"

namespace zendle {
namespace {

using P = EventPatterns;

// Stored texts that several expressions repeat.
constexpr std::u16string_view kHourWords =
    uR"~(one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|ninteen|twenty|twenty[\- ]one|twenty[\- ]two|twenty[\- ]three|twenty[\- ]four)~";
// Chinese hour words such as 九, 十二 or 二十三, with an optional 刻 after them.
constexpr std::u16string_view kCnHour = uR"~((二十[一二三四]?)?十?[零一幺二两兩俩貳弎三仨四五六七八九十半]刻?)~";
// An optional lead-in before a time: a label such as date, time or starts, then punctuation, then
// a connector such as on, from, till or 到. The lookbehind rejects a match right after 过 or 過.
constexpr std::u16string_view kLeadAlt =
    uR"~((?<![过|過]) * *(date|time|begins?|starts?|begining|beginning|starting|日期|时间|日期|時間)?:?：?\,?，? *(\bon|\bin|\bfrom|从|從|\btill?|\buntil|\bthru|\bthrou|\bthrough|\bto|\-|~|～|一直到|直到|到|至)?:?：? * *)~";
// Half marks after a count: 个半, and half, & half or .5.
constexpr std::u16string_view kHalfMark = uR"~( *个?個?(半|and *half|\& *half|\.5)? *)~";
// Ends inside an open group. The caller follows it with a count and `)?`, so an optional minutes
// count can follow the hour unit: in «1 hour and 30 minutes», hour and `and` match here, and the
// caller's count and min close the group.
constexpr std::u16string_view kDurationUnits =
    uR"~(((hr|hour|小?时|钟头?|小?時|鐘頭?)|(min|minute|分钟?|分鐘?))s? *(and|跟|\&)? *()~";
// Opens the weekday alternation and ends with `|`. weekdayPiece and looseWeekdayPiece append the
// digits 1 to 7 and the closing parenthesis; the loose piece requires a Han or Latin letter after
// each digit. Mon(?!th) keeps «month» from reading as Monday.
constexpr std::u16string_view kWeekdayTokens =
    uR"~((Sun|Mon(?!th)|Tues?|Wedn?e?s?|Thur?s?|Fri|Satu?r?|Weekend|一|二|貳|弎|三|四|五|六|七|日|天|末|)~";

// A count in digits (1 to 999, with no digit before it), an English count word, or a Chinese
// count.
std::u16string countAlternatives() {
    return joinPieces({P::countDigitsPiece(), u"|", P::countWordsPiece(), u"|", P::cnCountPiece()});
}

}  // namespace

// Every expression is compiled with the class's shared options through the guarded constructor.
EventPatterns::RegexPtr EventPatterns::toRegex(const std::u16string& pattern) {
    return toGuardedRegex(pattern, options);
}

// Defines the named accessor to return a function-local static string built from the arguments on
// the first call. The language runs that initialization once, and the returned reference stays
// valid for the life of the program. Pieces call other pieces in their initializers
// (monthDayYearPiece joins monthPiece, dateSeparatorPiece, dayOfMonthPiece and yearPiece), so
// building one first builds everything it depends on, and no piece may depend on itself.
#define ZENDLE_PIECE(name, ...)                              \
    const std::u16string& EventPatterns::name() {            \
        static const std::u16string text = __VA_ARGS__;      \
        return text;                                         \
    }

// The same for compiled expressions: the source is joined and passed to toRegex only on the first
// call, and every later call returns the same RegexPtr. afterDurationRegex adds empty groups `()`
// so that its count and unit groups have the same numbers as those of inDurationRegex.
#define ZENDLE_REGEX(name, ...)                                        \
    const EventPatterns::RegexPtr& EventPatterns::name() {             \
        static const RegexPtr regex = toRegex(__VA_ARGS__);            \
        return regex;                                                  \
    }

// ---- Stored texts ----

ZENDLE_PIECE(notQuotedPiece, std::u16string(uR"~((?<![\"““”]))~"))
ZENDLE_PIECE(leadWordsPiece,
             std::u16string(uR"~( *(date|time|begins?|starts?|begining|beginning|starting|日期|时间|日期|時間)?:?：?\,?，? *(\bon|\bin|\bfrom|从|從|\btill?|\buntil|\bthru|\bthrou|\bthrough|\bto|\-|~|～|一直到|直到|到|至)?:?：? *)~"))
ZENDLE_PIECE(andPrefixPiece, std::u16string(uR"~((\band|,|，|、|和|跟|以?及|还有|還有)? *()~"))
ZENDLE_PIECE(countDigitsPiece, std::u16string(uR"~((?<![0-9])([1-9][0-9]?[0-9]?))~"))
ZENDLE_PIECE(countWordsPiece,
             std::u16string(uR"~(\b(half|a|an|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|fourty)\b)~"))
ZENDLE_PIECE(cnCountPiece,
             std::u16string(uR"~([零一幺二两兩俩貳弎三仨四五六七八九十半]?十?[零一幺二两兩俩貳弎三仨四五六七八九十半]刻?)~"))
ZENDLE_PIECE(digitCharsPiece, std::u16string(uR"~(0-9零一幺二两兩俩貳弎三仨四五六七八九十半)~"))
ZENDLE_PIECE(thisNextPiece, std::u16string(uR"~((the|this|next next|next|这|這|本|当|當|逢|下下|下|再|来|來))~"))
ZENDLE_PIECE(ordinalSuffixPiece,
             std::u16string(uR"~(((?<=[1])st\b|(?<=[2])nd\b|(?<=[3])rd\b|(?<=[0-9])th(?!st)\b|日|号(?![半码楼房院线路鞋衣])|號(?![半碼樓房院線路鞋衣])|(?=\-[0-9]+[日号號])))~"))

// ---- Pieces ----

ZENDLE_PIECE(hanPiece, std::u16string(uR"~(\p{Han})~"))
ZENDLE_PIECE(hanDigitClass, std::u16string(uR"~([\p{Han}0-9])~"))
ZENDLE_PIECE(hanLetterClass, std::u16string(uR"~([\p{Han}a-zA-Z])~"))
ZENDLE_PIECE(hanLetterAhead, std::u16string(uR"~((?=[\p{Han}a-zA-Z]))~"))
ZENDLE_PIECE(hanBehind, std::u16string(uR"~((?<=\p{Han}))~"))
ZENDLE_PIECE(hanAhead, std::u16string(uR"~((?=\p{Han}))~"))
ZENDLE_PIECE(hanBoundaryPiece, joinPieces({hanBehind(), u"|", hanAhead()}))
ZENDLE_PIECE(listOrTillPiece,
             joinPieces({uR"~((((?<=)~", hanPiece(),
                   uR"~()|,|and|，|、|和|跟|以?及|还有|還有)|(\btill?|\buntil|\bthru|\bthrou?g?h?|\bto|\-|~|～|一直到|直到|到|至)))~"}))
ZENDLE_PIECE(amPmPiece,
             joinPieces({uR"~(((a|p|分钟?鐘?|\:[0-5][0-9])(的|m|$|)~", hanBoundaryPiece(), uR"~(|\b| +)))~"}))
ZENDLE_PIECE(hourEndPiece,
             joinPieces({u"(", amPmPiece(), uR"~(|点钟?(?!点)|點鐘?(?!點)|时|時|:00\b|:30\b|(?![a-zA-Z0-9\-\/]))的?)~"}))
ZENDLE_PIECE(hourSuffixPiece, joinPieces({u"(", amPmPiece(), uR"~(|点钟?(?!点)|點鐘?(?!點)|时|時|:00\b|:30\b))~"}))
ZENDLE_PIECE(hourMinuteSeparatorPiece,
             joinPieces({uR"~(([\:|：|\.|\-|点钟?(?!点)|點鐘?(?!點)|时|時]|(?<!)~", hanPiece(), u"))"}))
ZENDLE_PIECE(hourPiece, joinPieces({uR"~((?<![0-9])(2[0-3]|[01]?[0-9]|)~", kHourWords, u"|", kCnHour, u")"}))
ZENDLE_PIECE(rangeHourPiece,
             joinPieces({uR"~((?<![0-9])(?<![:：])(2[0-3]|[01]?[0-9]|)~", kHourWords,
                   uR"~(|(二十[一二三四]?)?十?[零一幺二两兩俩貳弎三仨四五六七八九十]))~"}))
ZENDLE_PIECE(minutePiece,
             std::u16string(
                 uR"~((?<![0-9])([0-5][0-9]|[二貳弎三四五六]?十?[零一幺二两兩俩貳弎三仨四五六七八九十半]刻?)分?的?(?![点时双群种类些十百千万亿兆次天克杯个双壶瓶盘顿只滴条根枝颗粒亩缸碟箱本度张口斤公斗升尺寸丈厘毫趟遍次场顿番脚拳块毛尊堆串里袋盏桶段项户本栋枚株册丈刀副匝队份件倍节头套句台吨门间宗家层届批拨级组缕注捆摞块轮载辆车户截所朵杆束杯枚架根桶棵根版秒步班码迈窝艘箱])(?![點時雙群種類些十百千萬億兆次天克杯個雙壺瓶盤頓只滴條根枝顆粒畝缸碟箱本度張口斤公鬥升尺寸丈釐毫趟遍次場頓番腳拳塊毛尊堆串里袋盞桶段項戶本棟枚株冊丈刀副匝隊份件倍節頭套句台噸門間宗家層屆批撥級組縷注捆摞塊車輪載輛車戶截所朵桿束杯枚架根桶棵根版秒步班碼邁窩艘箱]))~"))
ZENDLE_PIECE(todayPiece,
             joinPieces({notQuotedPiece(),
                   uR"~((the +)?(day after )?((today|tomor?r?o?w?|tmr)\b|((今天|今日|今儿|今兒|今(?![年])|本日|本天|当天|当日|明天|明日|明儿|明兒|大后天|后天|大後天|後天|yesterday|昨天|前天))))~"}))
ZENDLE_PIECE(weekdayPiece,
             joinPieces({notQuotedPiece(), uR"~((\b(?!)~", hanDigitClass(), uR"~()|周|週|星期|礼拜|禮拜))~", kWeekdayTokens,
                   uR"~(1|2|3|4|5|6|7)(day(s)?|\.|。|$|\b|)~", hanBoundaryPiece(), u")"}))
ZENDLE_PIECE(looseWeekdayPiece,
             joinPieces({notQuotedPiece(), uR"~((\b(?!)~", hanPiece(), uR"~()|周|週|星期|礼拜|禮拜)?)~", kWeekdayTokens,
                   u"1", hanLetterAhead(), u"|2", hanLetterAhead(), u"|3", hanLetterAhead(), u"|4", hanLetterAhead(),
                   u"|5", hanLetterAhead(), u"|6", hanLetterAhead(), u"|7", hanLetterAhead(), u")(", hanBehind(),
                   uR"~(|day(s)?|\.|。$|\b|)~", hanBoundaryPiece(), u")"}))
ZENDLE_PIECE(dayOfMonthPiece,
             joinPieces({uR"~((?<![0-9周])(30|31|(2[0-9])|(1[0-9])|(0?[1-9])|)~", cnCountPiece(), u") ?(?![", digitCharsPiece(),
                   u"秒分刻钟时時宿晚夜天月季年])", ordinalSuffixPiece(), u"?"}))
ZENDLE_PIECE(dateSeparatorPiece, std::u16string(uR"~(( |\/|\\|\-|(?<=\p{Han})))~"))
ZENDLE_PIECE(monthPiece,
             joinPieces({uR"~((?<![0-9])()~",
                   uR"~(\b(jan|january|feb|february|mar|march|apr|april|may|jun|june|jul|july|aug|august|sept?|september|oct|october|nov|november|dec|december)(?![a-zA-Z]))~",
                   u"|", uR"~((一|二|貳|弎|三|四|五|六|七|八|九|十一|十二|十|正|元|腊|蜡|臘|1|2|3|4|5|6|7|8|9|10|11|12) ?(?=[月]))~",
                   uR"~( ?月份?|(0?[1-9]|1[0-2])(?![)~", digitCharsPiece(), uR"~(秒分刻钟时時日宿晚夜天季年]) ?月?份?)~",
                   dateSeparatorPiece(), u")"}))
ZENDLE_PIECE(yearPiece,
             joinPieces({uR"~((?<![0-9])((2(0|1)|二零|二一|两千|兩千|19|一九)([0-9][0-9]|[零一幺二两兩俩貳弎三仨四五六七八九十半][零一幺二两兩俩貳弎三仨四五六七八九十半])) ?(?![)~",
                   digitCharsPiece(), u"秒分刻钟时時日宿晚夜天月季])年?"}))
ZENDLE_PIECE(monthDayYearPiece,
             joinPieces({monthPiece(), dateSeparatorPiece(), u"?", dayOfMonthPiece(), u"(", dateSeparatorPiece(), yearPiece(), u")?"}))
ZENDLE_PIECE(dayMonthYearPiece,
             joinPieces({dayOfMonthPiece(), dateSeparatorPiece(), monthPiece(), u"(", dateSeparatorPiece(), u"?", yearPiece(), u")?"}))
ZENDLE_PIECE(yearMonthDayPiece,
             joinPieces({yearPiece(), dateSeparatorPiece(), monthPiece(), dateSeparatorPiece(), u"?", dayOfMonthPiece()}))
ZENDLE_PIECE(ordinalDayPiece,
             joinPieces({uR"~((30|31|(2[0-9])|(1[0-9])|(0?[1-9])|)~", cnCountPiece(), u") ?", ordinalSuffixPiece(), u"(?! *(",
                   AddressParser::streetWords(), u"))"}))
ZENDLE_PIECE(dayNumberPiece,
             joinPieces({uR"~((?<![0-9])(30|31|(2[0-9])|(1[0-9])|(0?[1-9])|)~", cnCountPiece(), u") ?(?![", digitCharsPiece(),
                   u"秒分刻钟时時宿晚夜天月季年])", ordinalSuffixPiece(), u"?(?! *(", AddressParser::streetWords(), u"))"}))
ZENDLE_PIECE(relativeWeekdayPiece,
             joinPieces({uR"~((the|this|next next|next|这|這|本|当|當|逢|下下|下|再|来|來)?一?个?個? *)~", weekdayPiece()}))
ZENDLE_PIECE(relativeWeekPiece, joinPieces({thisNextPiece(), uR"~((一?个|個)? *(\bweek|周|週|星期|礼拜|禮拜))~"}))
ZENDLE_PIECE(relativeWeekendPiece,
             joinPieces({thisNextPiece(), uR"~(?(一?个|個)? *(\bweekend|周末|週末|礼拜末|禮拜末|星期末))~"}))

// ---- Compiled expressions ----

ZENDLE_REGEX(allDayRegex,
             std::u16string(uR"~((\b(the )?(all day|whole day|entire day|(from )?morning (to|till|until) night)\b)|(全天|一?整天|全日|一?整日|一?整日|从早到晚|從早到晚))~"))
ZENDLE_REGEX(bareHourRegex, joinPieces({uR"~((?<![0-9])(2[0-3]|[01]?[0-9]|)~", kHourWords, u"|", kCnHour, uR"~()( *\n? *$))~"}))
ZENDLE_REGEX(timeRangeRegex,
             joinPieces({uR"~((?<![过|過|周|星期|礼拜|禮拜]) *)~", leadWordsPiece(), uR"~( *(\bduring|from)? *)~", rangeHourPiece(),
                   uR"~( *(\btill?|\buntil|\bthru|\bthrou|\bthrough|\bto|\-|~|～|一直到|直到|到|至):?：? *)~", rangeHourPiece(),
                   u" *", hourSuffixPiece(), u" *"}))
ZENDLE_REGEX(clockTimeRegex,
             joinPieces({andPrefixPiece(), u"(", kLeadAlt, uR"~((\bat|@)? *)~", hourPiece(),
                   uR"~(([\:|：|点钟?(?!点)|點鐘?(?!點)|时|時]))~", minutePiece(), u" *", amPmPiece(), u"? *", u")|(",
                   kLeadAlt, uR"~((\bat|@) *)~", hourPiece(), uR"~(([\:|：|\.|\-|点钟?(?!点)|點鐘?(?!點)|时|時]))~", u"?",
                   minutePiece(), u" *", hourEndPiece(), u" *", u")|(", kLeadAlt, uR"~((\bat|@)? *)~", hourPiece(),
                   hourMinuteSeparatorPiece(), minutePiece(), u" *", amPmPiece(), u" *", u")", u")"}))
ZENDLE_REGEX(hourRegex,
             joinPieces({andPrefixPiece(), uR"~(((?<![过|過])(?<=)~", hanPiece(), uR"~()|\b| +|^) *)~", leadWordsPiece(),
                   uR"~( *(\bat|@) *)~", hourPiece(), u" *", hourEndPiece(), u" *", u")"}))
ZENDLE_REGEX(oClockRegex,
             joinPieces({andPrefixPiece(), uR"~(((?<![过|過])(?<=)~", hanPiece(), uR"~()|^|\b| +) *)~", leadWordsPiece(),
                   uR"~( *(?<![0-9])([0-9]|10|11|12|13|14|15|16|17|18|19|20|21|22|23|24|)~", kCnHour, u"|", kHourWords,
                   uR"~() *(([ap]\.?m\.?($|)~", hanBoundaryPiece(),
                   uR"~(|\b| +))|o'clock|oclock|clock|点钟?(?!点)|點鐘?(?!點)|时|時)整?(起?始|开?始|開?始)? *)~", u")"}))
ZENDLE_REGEX(partOfDayRegex,
             joinPieces({notQuotedPiece(), u"((?<=", hanDigitClass(), uR"~()|\b| +|^)((\bin +the|\bat|\bthis|在) +)?(()~",
                   uR"~(\bmorning\b|\bdawn\b|\bsunrise\b|\bdaylight\b|\bdaybreak\b|\bwee hour\b|今?明?清晨|今?明?早晨|今?明?早上|今?明?上午|今?明?早(?![饭点餐安起飯點餐安起])|今?明?凌晨)~",
                   u")|(", uR"~(\bnoon\b|\bmidday\b|\bmeridian\b|\bnoonday\b|今?明?中午|今?明?晌午|今?明?正午)~", u")|(",
                   uR"~(\bevening\b|\bdusk\b|\beve\b|\blate afternoon\b|\bnightfall\b|今?明?傍晚|今?明?黄昏)~", u")|(",
                   uR"~(\bafternoon\b|\bteatime\b|今?明?下午|今?明?午后|今?明?午後)~", u")|(",
                   uR"~(\blate tonight\b|\blate tonite\b|\blate night\b|\blate nite\b|\blate after dark\b|\bbedtime\b|今?明?深夜|今?明?夜里|今?明?夜裡|今?明?深夜)~",
                   u")|(", uR"~(\btonight\b|\btonite\b|\bat night\b|\bat nite\b|今?明?晚上|今?明?晚(?![饭点餐安起飯點餐安起]))~",
                   u")) *"}))
ZENDLE_REGEX(midnightRegex,
             joinPieces({notQuotedPiece(), u"(", leadWordsPiece(),
                   uR"~( *(\bmid *\-*night\b|\bmid *\-*nite\b|\bwitching *\-*hour\b|午夜)))~"}))
ZENDLE_REGEX(durationRegex,
             joinPieces({uR"~( *((\bfor|\btill|\buntil|进行|進行|持续|持續|连续|連續) *()~", countAlternatives(), u")", kHalfMark,
                   uR"~((hr|hour|小?时|钟头?|小?時|鐘頭?|min|minute|分钟?|分鐘?)s?\b|在?未?来?來?的? *()~", countAlternatives(),
                   u")", kHalfMark, uR"~((小?时|钟头?|小?時|鐘頭?|分钟?|分鐘?)的?) *)~"}))
ZENDLE_REGEX(inDurationRegex,
             joinPieces({notQuotedPiece(), u" *(", leadWordsPiece(), uR"~( *(\bin +)(the)? *(\bnext)? *()~", countAlternatives(),
                   u")", kHalfMark, kDurationUnits, countAlternatives(), uR"~()? *(min|minute|分钟?|分鐘?)?s?\b()|)~",
                   leadWordsPiece(), uR"~((过|過) *()~", countAlternatives(), u")", kHalfMark, kDurationUnits,
                   countAlternatives(), uR"~()? *(min|minute|分钟?|分鐘?)?s?之?以?(后|内|後)?(开始|開始)?) *)~"}))
ZENDLE_REGEX(afterDurationRegex,
             joinPieces({notQuotedPiece(), u" *(", leadWordsPiece(), u"()()() *(", countAlternatives(), u")", kHalfMark,
                   kDurationUnits, countAlternatives(), uR"~()? *(min|minute|分钟?|分鐘?)?s? *之?以?(later\b|后|後)|)~",
                   leadWordsPiece(), uR"~(()在?未?来?來?的? *()~", countAlternatives(), u")", kHalfMark, kDurationUnits,
                   countAlternatives(), uR"~()? *(min|minute|分钟?|分鐘?)?s?之?以?(后|内|後)(开始|開始)?) *)~"}))
ZENDLE_REGEX(repeatFrequencyRegex,
             std::u16string(uR"~( *((\b(daily|weekly|biweekly|bi\-weekly|monthly|bimonthly|bi\-monthly|yearly|biyearly|bi\-yearly)\b)|((每)(隔一?|两|兩|俩|貳)?个?個?((天|日|晚|夜)|(周|週|星期|礼拜|禮拜)|(月)|(年))(初)?(底|末)?)) *)~"))

#undef ZENDLE_PIECE
#undef ZENDLE_REGEX

}  // namespace zendle
