#include "Zendle/Parsers/ContactParser.h"

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "Zendle/Parsers/AddressParser.h"
#include "Zendle/Parsers/ParserMatch.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"

namespace zendle {
namespace {

// ---- Pattern pieces, joined below in a fixed order (capture groups are read by number) ----

// A label may end in a colon of either width (手机：), as the e-mail and company labels may.
constexpr std::u16string_view kPhoneHead = uR"~( *((main|cell|work|home|i|direct)?\-? *(phone|line|dial|mobile|cell|fax|facsimile|#|移?动?电话号?码?|电?话?号码|手机号?码?|传真|移?動?電話號?碼?|電?話?號碼|手機號?碼?|傳真) *#?[:：]? *)?(((\+|00)?(([0-9]?[0-9]?[0-9])|1) *)? *(?: *[.\(\)\-] *)?)~";
constexpr std::u16string_view kPhoneSep = uR"~( *(?: *[.\(\)\-] *)?)~";
constexpr std::u16string_view kPhoneExtension = uR"~((?: *(?:#|x\.?|ext\.?|extension|电?话?分机) *(\d+))?)~";
constexpr std::u16string_view kEmailLabel = uR"~( *(e?\-?mail|电子?邮件?|电?子?邮箱|)?\:?：? *(addre?s?s?)? *(at)? *)~";
constexpr std::u16string_view kEmailAddress = uR"~(([-a-z0-9~!$%^&*_=+}{\'?]+(\.[-a-z0-9~!$%^&*_=+}{\'?]+)*@([a-z0-9_][-a-z0-9_]*(\.[-a-z0-9_]+)*(\.(aero|arpa|biz|com|coop|edu|gov|info|int|mil|museum|name|net|org|pro|travel|mobi|[a-z][a-z]))?)))~";
constexpr std::u16string_view kEmailEnd = uR"~((\b|(?<=\p{Han})) *)~";
// The Latin label words must start a word: "network", "homework" or "accompany" hold no label.
constexpr std::u16string_view kWorkPlace = uR"~( *(((?<![a-zA-Z])works? *(at)?)|((?<![a-zA-Z])company)|公司|办公|工作)地?址?:?：? *([\p{Han}a-zA-Z0-9 \.\&\,\，\。\-]+ *)($|\n|\b|\.\。\,\，))~";
// The company word must not run on into Latin letters: "Tom Coleman" or "Jo Incledon" name no
// company ("co", "inc").
constexpr std::u16string_view kCompany = uR"~(([\p{Han}\(\)（）]+|[a-zA-Z0-9]+\b)[ \.\&\,，。]*(company|corporation|corp|c\.?o|p\.?c|llc|limited|ltd|incorporation|inc|公司|机关|部门|办公室|单位|厂|部|商?店)(?![a-zA-Z])([\p{Han}a-zA-Z0-9 \.\&\,\，\。\-]*)($|\n|\b|\.\。\,\，))~";

// One optional digit, then 2, 1, 2, 1 and 4 digits, any two groups parted by at most one of
// ".", "(", ")" or "-" with blanks around it.
std::u16string phoneDigits() {
    std::u16string p(kPhoneSep);
    p += u"[0-9]?";
    for (int i = 0; i < 2; ++i) {
        p += kPhoneSep;
        p += u"[0-9]{2}";
        p += kPhoneSep;
        p += u"[0-9]";
    }
    p += kPhoneSep;
    p += u"[0-9]{4}";
    return p;
}

// Groups read: phone 1 (label) and 4 (number with country code and extension); e-mail 4
// (address) and 7 (last dotted part of the domain); work place 5 (company name); company 0.
struct ContactRegexes {
    std::shared_ptr<const fnd::Regex> phone;
    std::shared_ptr<const fnd::Regex> email;
    std::shared_ptr<const fnd::Regex> workAt;
    std::shared_ptr<const fnd::Regex> company;

    ContactRegexes() {
        const unsigned options = fnd::Regex::caseInsensitive;
        phone = toRegex(std::u16string(kPhoneHead) + phoneDigits() + std::u16string(kPhoneExtension) + u") *",
                        options);
        email = toRegex(std::u16string(kEmailLabel) + std::u16string(kEmailAddress) + std::u16string(kEmailEnd),
                        options);
        workAt = toRegex(std::u16string(kWorkPlace), options);
        company = toRegex(std::u16string(kCompany), options);
    }
};

const ContactRegexes& regexes() {
    static const ContactRegexes r;
    return r;
}

std::u16string clean(std::u16string_view s) { return trimmed(s, false, false, false, false, true); }

bool startsWithAny(std::u16string_view s, std::initializer_list<std::u16string_view> prefixes) {
    for (auto p : prefixes)
        if (s.substr(0, p.size()) == p) return true;
    return false;
}

void takePhones(std::u16string& t, Contact& c) {
    const auto matches = allMatches(regexes().phone, t);
    for (const auto& m : matches) {
        const auto number = groupText(t, m, 4);
        if (!number) continue;
        const std::u16string label = fnd::lowercase(groupText(t, m, 1).value_or(u""));
        if (startsWithAny(label, {u"cell", u"mobile", u"手机", u"移动", u"手機", u"移動"})) {
            c.mobile = number;
        } else if (startsWithAny(label, {u"fax", u"facsimile", u"传真", u"傳真"})) {
            c.fax = number;
        } else if (!c.mobile && number->front() != u'(') {
            c.mobile = number;
        } else if (!c.iPhone) {
            c.iPhone = number;
        } else if (!c.phone) {
            c.phone = number;
        }
    }
    // Every match goes, also the numbers that found no free field; from the back so the
    // earlier ranges stay valid.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) replaceRange(t, *it, u" ");
}

}  // namespace

std::optional<Contact> ContactParser::parseContact(std::u16string_view text) {
    std::u16string t = clean(text);
    if (!hasVal(t)) return std::nullopt;
    Contact c;

    takePhones(t, c);
    if (t.empty()) return c;

    // The first e-mail address; a domain without a dot is taken to end in ".com".
    if (auto m = firstMatch(regexes().email, t)) {
        if (auto address = groupText(t, *m, 4); address && hasVal(*address)) {
            if (!groupText(t, *m, 7)) *address += u".com";
            c.email = *address;
        }
        replaceRange(t, *m, u" ");
    }
    if (!hasVal(t)) return c;

    // The company: after a work-place label, else a name followed by a company word.
    if (auto m = firstMatch(regexes().workAt, t)) {
        if (auto name = groupText(t, *m, 5)) c.company = *name;
        replaceRange(t, *m, u" ");
    } else {
        if (!hasVal(t)) return c;
        if (auto m2 = firstMatch(regexes().company, t)) {
            c.company = groupText(t, *m2, 0);
            replaceRange(t, *m2, u" ");
        }
    }

    AddressParser::parse(t, c);

    const std::u16string line = firstLine(t, true);
    if (const auto space = line.find(u' '); space != std::u16string::npos) {
        c.firstName = clean(std::u16string_view(line).substr(0, space));
        c.lastName = clean(std::u16string_view(line).substr(space + 1));
    } else {
        c.firstName = line;
    }

    const std::u16string rest = clean(fromLine(t, 2, false));
    if (hasVal(rest)) c.notes = rest;
    return c;
}

}  // namespace zendle
