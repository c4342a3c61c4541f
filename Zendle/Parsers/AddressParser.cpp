#include "Zendle/Parsers/AddressParser.h"

#include <memory>
#include <string_view>

#include "Zendle/Parsers/ParserMatch.h"
#include "Zendle/Parsers/PatternGuards.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Regex.h"

namespace zendle {
namespace {

// ---- Pattern pieces, joined below in a fixed order (capture groups are read by number) ----

constexpr std::u16string_view kPlacePrefix = uR"~((^|at +|in +|在|去|到|\n))~";
constexpr std::u16string_view kPlacePrefixGroup = uR"~((^|at +|in +|在|去|到|\n)()~";
constexpr std::u16string_view kPlacePrefixOptionalGroup = uR"~((^|at +|in +|在|去|到|\n)?()~";
constexpr std::u16string_view kAddressLabel = uR"~(((addre?s?s?|lives? (in|at|on)|家?庭?住址|家?庭?地址|地点|地點) *(:|：|-| +)))~";
constexpr std::u16string_view kAddressLabelPrefixGroup = uR"~(((addre?s?s?|lives? (in|at|on)|家?庭?住址|家?庭?地址|地点|地點) *(:|：|-| +))(^|at +|in +|在|去|到|\n)?()~";
constexpr std::u16string_view kCnHead = uR"~( *((中华?人?民?共?和?国|中華?人?民?共?和?國)?[, ，]*([\p{Han}0-9a-zA-Z\-\. ]+? *省|山东|山西|河南|河北|湖南|湖北|广东|广西|黑龙江|辽宁|浙江|安徽|江苏|福建|甘肃|江西|云南|贵州|四川|青海|吉林|宁夏|海南|西藏|内蒙古|新疆|台湾|山東|廣東|廣西|黑龍江|遼寧|江蘇|甘肅|雲南|貴州|寧夏|台灣)?省?[, ，]*([\p{Han}0-9a-zA-Z\-\. ]+? *市|北京|天津|上海|重庆|石家庄|太原|呼和浩特|沈阳|长春|哈尔滨|南京|杭州|合肥|福州|南昌|济南|郑州|武汉|长沙|深圳|广州|南宁|海口|成都|贵阳|昆明|拉萨|西安|兰州|西宁|银川|乌鲁木齐|库尔勒|香港|澳门|青岛|潍坊|重慶|石家莊|瀋陽|長春|哈爾濱|濟南|鄭州|武漢|長沙|廣州|南寧|貴陽|拉薩|蘭州|西寧|銀川|烏魯木齊|庫爾勒|澳門|青島|濰坊)?市?[,\n ，]*([^在去到][\p{Han}0-9a-zA-Z\-\.\(\)（），]*()~";
constexpr std::u16string_view kCnNumLookbehind = uR"~((?<=[0-9零一幺二两兩俩貳弎三仨四五六七八九十半]))~";
constexpr std::u16string_view kCnSimplifiedSuffixes = uR"~(单元|楼|大厦|(?<![逛])街|路|院|区|园|县|城|市|省|)~";
constexpr std::u16string_view kCnTail = uR"~(單元|樓|大廈|(?<![逛])街|路|院|區|園|縣|城|市|省|箱|校|小学|中学|大学|初中|一中|二中|三中|四中|五中|六中|七中|高中|幼儿园|所(?=[$\,，。])|店(?=[$\,，。])|广场|操场|训练场|中心|馆(?=[$\,，。])|所(?=[$\,，。])|店(?=[$\,，。])|廣場|操場|訓練場|中心|館(?=[$\,，。])|学校|医院|诊所|博物馆|艺术馆|展览馆|商场|湖|山|度假村|村|酒家|足球场|体育场|体育馆|工体|网球场|公园|花园|健身房|健身馆|图书馆|咖啡店|咖啡馆|酒吧|实验室|教室|公寓|學校|醫院|診所|博物館|藝術館|展覽館|商場|湖|山|度假村|村|酒家|足球場|體育場|體育館|工體|網球場|公園|花園|健身房|健身館|圖書館|咖啡店|咖啡館|酒吧|實驗室|教室|公寓))[\,，。 ]*((邮政?编码?|郵政?編碼?)[:]?[0-9]{6}?)?))~";
constexpr std::u16string_view kNotAtInLookahead = uR"~((?!.+(?:(?<! st |ave )\bat\b|\bin\b|在|去|到)))~";
constexpr std::u16string_view kEnPlaceWords1 = uR"~(.*\b(museum|lake|mountain|resort|soccer field|court|park|gym|library|lab|classroom|apartment|bar|apt|suite|room|building|bldg|)~";
constexpr std::u16string_view kEnPlaceWords2 = uR"~((?=[$,])|district|city|provence|state|town|P\.O|mailbox|box|school|college|highschool|university|department|store|mall|plaza|shop|center|stadium|place|hospital|clinic) *#?[0-9]*\b))~";
constexpr std::u16string_view kEnPlaceTail = uR"~(((( *\, *([^0-9]+?))\b)?( *(\,|\(|\)|（|）|，| +) *(([a-zA-Z]* *[0-9]+ *[a-zA-Z]* *)+)\b)?)*)~";
constexpr std::u16string_view kEnCityTail = uR"~( *(\n|$)(([^0-9]+?( [^0-9]+?)*)\b(( *[\,\n] *([^0-9]+?))\b)?( *(\,|\n|\(|\)|（|）|，| +) *(([a-zA-Z]* *[0-9]+ *[a-zA-Z]* *)+)\b)?)*)~";

// Country names at the end of a line. A Latin name must not follow a Latin letter or digit, and
// the two- and three-letter codes match in capitals only (the full names in any case), so that
// the ends of ordinary words and sentences ("Dinner with us", "campus", "you can") are not read
// as a country. Group 1 is the name.
constexpr std::u16string_view kCountryNames =
    uR"~( *((?<![a-zA-Z0-9])(?:United States of America|United States|America|Canada|Mexico|United Kingdom|Great Britain|Britain|Italy|Italia|France|Germany|Spain|China|Japan|Korea|Taiwan|Singapore|Australia|(?-i:USA|US|CAN|MEX|UK|GB|FR|CN|PRC|JP|TW|AUS))|中国|中华人民共和国|日本|韓國|台灣|中華民國) *(\n|$))~";

std::shared_ptr<const fnd::Regex> compile(const std::u16string& pattern) {
    return toGuardedRegex(pattern, fnd::Regex::caseInsensitive);
}

std::u16string cnAddressPattern() {
    std::u16string p(kCnHead);
    p += kCnNumLookbehind;
    p += u"房?间|室|";
    p += kCnNumLookbehind;
    p += u"屋|";
    p += kCnNumLookbehind;
    p += kCnSimplifiedSuffixes;
    p += kCnNumLookbehind;
    p += u"房?間|室|";
    p += kCnNumLookbehind;
    p += u"屋|";
    p += kCnNumLookbehind;
    p += kCnTail;
    return p;
}

std::u16string enAddressPattern() {
    std::u16string p(u"(");
    p += kNotAtInLookahead;
    p += kEnPlaceWords1;
    p += AddressParser::streetWords();
    p += kEnPlaceWords2;
    return p;
}

struct AddressRegexes {
    std::shared_ptr<const fnd::Regex> addressLabel;
    std::shared_ptr<const fnd::Regex> country;
    std::shared_ptr<const fnd::Regex> cnAddress;
    std::shared_ptr<const fnd::Regex> cnPlacedAddress;
    std::shared_ptr<const fnd::Regex> enPlacedAddress;
    std::shared_ptr<const fnd::Regex> enLabeledAddress;
    std::shared_ptr<const fnd::Regex> enAddress;

    AddressRegexes() {
        const std::u16string cn = cnAddressPattern();
        const std::u16string en = enAddressPattern();
        addressLabel = compile(std::u16string(kAddressLabel));
        country = compile(std::u16string(kCountryNames));
        cnAddress = compile(cn);
        cnPlacedAddress = compile(std::u16string(kPlacePrefix) + cn);
        enPlacedAddress = compile(std::u16string(kPlacePrefixGroup) + en + std::u16string(kEnPlaceTail) + u")");
        enLabeledAddress =
            compile(std::u16string(kAddressLabelPrefixGroup) + en + std::u16string(kEnCityTail) + u")");
        enAddress = compile(std::u16string(kPlacePrefixOptionalGroup) + en + std::u16string(kEnCityTail) + u")");
    }
};

// Built once, on first use, by whichever thread comes first.
const AddressRegexes& regexes() {
    static const AddressRegexes r;
    return r;
}

std::u16string clean(std::u16string_view s) { return trimmed(s, false, false, false, false, true); }

// Sets `field` to the cleaned group when the group counts.
void setTrimmed(std::optional<std::u16string>& field, const std::u16string& text, const fnd::TextCheckingResult& m,
                std::size_t group) {
    if (auto g = groupText(text, m, group)) field = clean(*g);
}

}  // namespace

const std::u16string& AddressParser::streetWords() {
    static const std::u16string words(uR"~(way|street|st|boulevard|blvd|road|rd|avenue|ave|ave e|ave s|ave w|ave n|ave ne|ave nw|ave se|ave sw|drive,|dr,|lane|ln|circle|crescent|cres|pl|place,)~");
    return words;
}

std::optional<std::u16string> AddressParser::parse(std::u16string& text, Contact& contact) {
    if (!hasVal(text)) return std::nullopt;
    const AddressRegexes& rx = regexes();
    std::u16string addr;

    // A country ending a line.
    if (auto m = firstMatch(rx.country, text)) {
        if (auto g = groupText(text, *m, 1)) {
            contact.country = *g;
            addr = *g;
            contact.fullAddress = addr;
        }
        replaceRange(text, *m, u" ");
    }
    if (text.empty()) return addr;
    text = clean(text);

    // A Chinese address after a place word: only the whole address is kept. The match goes
    // with its place word; a line break that served as the place word stays, so the line
    // before does not run on into what follows the address.
    if (auto m = firstMatch(rx.cnPlacedAddress, text)) {
        if (auto g = groupText(text, *m, 2)) {
            addr += *g;
            contact.fullAddress = addr;
        }
        const bool afterLineBreak = groupText(text, *m, 1) == std::u16string(u"\n");
        replaceRange(text, *m, afterLineBreak ? u"\n" : u"");
    }
    if (text.empty()) return addr;

    // A Chinese address with its province, city, rest and postal code.
    if (auto m = firstMatch(rx.cnAddress, text)) {
        if (auto g = groupText(text, *m, 1)) {
            addr += *g;
            contact.fullAddress = addr;
        }
        setTrimmed(contact.street, text, *m, 5);
        setTrimmed(contact.city, text, *m, 4);
        setTrimmed(contact.state, text, *m, 3);
        setTrimmed(contact.zip, text, *m, 7);
        replaceRange(text, *m, u" ");
    }
    if (text.empty()) return addr;

    // An English street line with its city lines, labelled or plain; put in front of what was
    // found before.
    std::optional<fnd::TextCheckingResult> en;
    std::size_t g = 6;
    en = firstMatch(rx.enLabeledAddress, text);
    if (!en) {
        en = firstMatch(rx.enAddress, text);
        g = 2;
    }
    if (en) {
        if (auto whole = groupText(text, *en, g)) {
            addr = addr.empty() ? *whole : *whole + u", " + addr;
            contact.fullAddress = addr;
        }
        setTrimmed(contact.street, text, *en, g + 1);
        setTrimmed(contact.city, text, *en, g + 5);
        setTrimmed(contact.state, text, *en, g + 9);
        setTrimmed(contact.zip, text, *en, g + 12);
        replaceRange(text, *en, u" ");
    }
    if (text.empty()) return addr;

    // An English address after a place word, anywhere in a line.
    if (auto m = firstMatch(rx.enPlacedAddress, text)) {
        if (auto whole = groupText(text, *m, 2)) {
            addr = addr.empty() ? *whole : *whole + u", " + addr;
            contact.fullAddress = addr;
        }
        replaceRange(text, *m, u" ");
    }
    if (text.empty()) return addr;

    // A bare label left behind is dropped.
    if (auto m = firstMatch(rx.addressLabel, text)) replaceRange(text, *m, u"");

    if (addr.empty()) return std::nullopt;
    return addr;
}

}  // namespace zendle
