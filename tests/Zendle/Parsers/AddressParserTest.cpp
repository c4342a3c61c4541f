/*
 * Runs AddressParser::parse over tables of English, Chinese and country texts. Each row checks
 * three things: the address it returns, the text it leaves behind (parse edits its text argument
 * in place) and the address fields it writes into a Contact. expectContact also fails if any field
 * outside the six address fields was written. A last test parses the same texts on four threads
 * and expects exactly the single-thread results.
 */
#include "Zendle/Parsers/AddressParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Text.h"

namespace zendle {
namespace {

using OptText = std::optional<std::u16string>;

// Absent becomes "(none)" and present becomes quoted UTF-8. This keeps a present empty answer
// ("\"\"") apart from no answer, and failure output stays readable.
std::string show(const OptText& s) { return s ? "\"" + fnd::u8(*s) + "\"" : "(none)"; }

// text is what parse receives, answer is what it should return, and textAfter is what the text
// buffer should hold after the call.
struct Case {
    const char* name;
    std::u16string text;
    OptText answer;
    std::u16string textAfter;
    Contact fields;  // only the address fields are ever set
};

// Parameters left at their default stay std::nullopt. Callers can therefore give only the leading
// fields, such as the full address and country.
Contact address(OptText full, OptText country = {}, OptText street = {}, OptText city = {}, OptText state = {},
                OptText zip = {}) {
    Contact c;
    c.fullAddress = std::move(full);
    c.country = std::move(country);
    c.street = std::move(street);
    c.city = std::move(city);
    c.state = std::move(state);
    c.zip = std::move(zip);
    return c;
}

void expectContact(const Contact& actual, const Contact& expected) {
    EXPECT_EQ(show(actual.fullAddress), show(expected.fullAddress));
    EXPECT_EQ(show(actual.country), show(expected.country));
    EXPECT_EQ(show(actual.street), show(expected.street));
    EXPECT_EQ(show(actual.city), show(expected.city));
    EXPECT_EQ(show(actual.state), show(expected.state));
    EXPECT_EQ(show(actual.zip), show(expected.zip));
    // Clearing the six address fields in a copy and comparing it with a default Contact catches a
    // write to any other field. This relies on Contact's operator==.
    Contact rest = actual;
    rest.fullAddress = rest.country = rest.street = rest.city = rest.state = rest.zip = std::nullopt;
    EXPECT_EQ(rest, Contact{}) << "a field outside the address was written";
}

void runCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = c.text;
        Contact contact;
        // parse edits its text argument, so it gets a copy; c.text stays intact for the trace and
        // for later rows.
        const OptText answer = AddressParser::parse(text, contact);
        EXPECT_EQ(show(answer), show(c.answer));
        // The text is compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(fnd::u8(text), fnd::u8(c.textAfter));
        expectContact(contact, c.fields);
    }
}

// In the rows that find a country, the name ends the text or its line. Both the answer and the
// country field hold it as typed, for example "australia" in lower case.
TEST(AddressParserTest, Countries) {
    runCases({
        {"a name alone", u"USA", u"USA", u"", address(u"USA", u"USA")},
        {"a name ending the text", u"I live in the US", u"US", u"I the", address(u"US", u"US")},
        {"a long name ending a line", u"Ship to\nUnited States", u"United States", u"Ship to",
         address(u"United States", u"United States")},
        {"a full name in any case", u"Moving to australia", u"australia", u"Moving to",
         address(u"australia", u"australia")},
        {"a Chinese name", u"中国", u"中国", u"", address(u"中国", u"中国")},
        {"a Latin name right after Chinese text", u"我住在USA", u"USA", u"我住在", address(u"USA", u"USA")},
        // Ordinary words that end in the letters of a country code are no country.
        {"us as a word", u"Dinner with us", std::nullopt, u"Dinner with us", {}},
        {"the end of a longer word", u"Meet at the campus", std::nullopt, u"Meet at the campus", {}},
        {"can as a word", u"Call me if you can", std::nullopt, u"Call me if you can", {}},
        {"a name that does not end the line", u"China is big", std::nullopt, u"China is big", {}},
    });
}

// Digits after the street, as in "1号", are not part of the answer and stay behind in the text. A
// place word before the address, 在 or in, is removed with it.
TEST(AddressParserTest, ChineseAddresses) {
    runCases({
        // At the start of the text, or after a place word, only the whole address is read.
        {"at the start", u"北京市海淀区中关村大街1号", u"北京市海淀区中关村大街", u"1号",
         address(u"北京市海淀区中关村大街")},
        {"after 在", u"Meeting: 在北京市朝阳区建国路88号", u"北京市朝阳区建国路", u"Meeting: 88号",
         address(u"北京市朝阳区建国路")},
        {"after in", u"Meeting: in 北京市朝阳区建国路88号", u"北京市朝阳区建国路", u"Meeting: 88号",
         address(u"北京市朝阳区建国路")},
        // Elsewhere in a line it is read with its province, city, rest and postal code.
        {"in the middle of a line", u"Tom, 广东省深圳市南山区科技园路 邮编518000",
         u", 广东省深圳市南山区科技园路 邮编518000", u"Tom ",
         address(u", 广东省深圳市南山区科技园路 邮编518000", {}, u"南山区科技园路", u"深圳市", u"广东省",
                 u"邮编518000")},
        // Room and unit words end an address only after a number.
        {"单元 after a digit", u"张三 杭州市西湖区文三路3单元", u"张三 杭州市西湖区文三路3单元", u"",
         address(u"张三 杭州市西湖区文三路3单元")},
        {"单元 after a word", u"张三 杭州市西湖区文三路大楼单元", u"张三 杭州市西湖区文三路大楼", u"单元",
         address(u"张三 杭州市西湖区文三路大楼")},
        {"间 after a digit", u"张三 杭州市西湖区文三路3间", u"张三 杭州市西湖区文三路3间", u"",
         address(u"张三 杭州市西湖区文三路3间")},
        {"间 after a word", u"张三 杭州市西湖区文三路大间", u"张三 杭州市西湖区文三路", u"大间",
         address(u"张三 杭州市西湖区文三路")},
        {"屋 after a numeral", u"张三 杭州市西湖区文三路五屋", u"张三 杭州市西湖区文三路五屋", u"",
         address(u"张三 杭州市西湖区文三路五屋")},
        {"室 after anything", u"张三 杭州市西湖区学院路201室", u"张三 杭州市西湖区学院路201室", u"",
         address(u"张三 杭州市西湖区学院路201室")},
        {"街 of 逛街 is no street", u"周末去逛街", std::nullopt, u"周末去逛街", {}},
    });
}

// A full match leaves a single space behind in the text. A label such as "Address:" is removed,
// and its trailing space starts the answer. A country on the last line is moved onto the city line
// after ", ".
TEST(AddressParserTest, EnglishAddresses) {
    runCases({
        {"street line and city line", u"123 Main St\nSpringfield, IL 62701", u"123 Main St\nSpringfield, IL 62701",
         u" ", address(u"123 Main St\nSpringfield, IL 62701", {}, u"123 Main St", u"Springfield", u"IL", u"62701")},
        {"capitals", u"1 Infinite Loop Way\nCUPERTINO, CA 95014", u"1 Infinite Loop Way\nCUPERTINO, CA 95014", u" ",
         address(u"1 Infinite Loop Way\nCUPERTINO, CA 95014", {}, u"1 Infinite Loop Way", u"CUPERTINO", u"CA",
                 u"95014")},
        {"labelled", u"Address: 123 Main St\nSpringfield, IL 62701", u" 123 Main St\nSpringfield, IL 62701", u" ",
         address(u" 123 Main St\nSpringfield, IL 62701", {}, u"123 Main St", u"Springfield", u"IL", u"62701")},
        {"after a country, put in front of it", u"Address: 123 Main St\nSpringfield, IL 62701\nUSA",
         u" 123 Main St\nSpringfield, IL 62701, USA", u" ",
         address(u" 123 Main St\nSpringfield, IL 62701, USA", u"USA", u"123 Main St", u"Springfield", u"IL",
                 u"62701")},
        {"a street line after at", u"Meet at 123 Main St", u"123 Main St", u"Meet  ",
         address(u"123 Main St", {}, u"123 Main St")},
        // A later at or in on the line rejects a street line, unless the at follows " st ".
        {"at after a street word", u"123 Main Street at noon", std::nullopt, u"123 Main Street at noon", {}},
        {"at after st", u"123 Main St at noon", u"123 Main St ", u" at noon", address(u"123 Main St ")},
        {"after a place word, mid-line", u"Party in room 402 tonight", u"room 402", u"Party   tonight",
         address(u"room 402")},
        {"after a place word with a city", u"Lives in 500 Oak Ave, Boston", u"500 Oak Ave, Boston", u"Lives  ",
         address(u"500 Oak Ave, Boston")},
    });
}

// The U+FFFC row is the only one with an empty but present answer. show reports that as "\"\"",
// not "(none)", and both characters are removed from the text.
TEST(AddressParserTest, BlankTextsAndLeftovers) {
    runCases({
        {"empty", u"", std::nullopt, u"", {}},
        {"blanks", u"  \n ", std::nullopt, u"  \n ", {}},
        {"only special characters", u"\uFFFC\uFFFC", u"", u"", {}},
        {"nothing to find", u"Hello there", std::nullopt, u"Hello there", {}},
        {"a bare label is removed", u"Address: ", std::nullopt, u"", {}},
        {"a Chinese label is removed", u"地址：", std::nullopt, u"", {}},
    });
}

TEST(AddressParserTest, ParsesFromSeveralThreadsAlike) {
    const std::u16string texts[] = {u"123 Main St\nSpringfield, IL 62701\nUSA", u"Tom, 广东省深圳市南山区科技园路",
                                    u"Meet at 123 Main St", u"Dinner with us"};
    std::vector<Contact> expected;
    std::vector<std::thread> threads;
    // There is one result vector per thread, so no two threads push into the same vector.
    std::vector<std::vector<Contact>> results(4);
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 10; ++round)
                for (const auto& t : texts) {
                    std::u16string text = t;
                    Contact c;
                    AddressParser::parse(text, c);
                    results[i].push_back(c);
                }
        });
    }
    for (auto& t : threads) t.join();
    // The reference results are taken on this thread after all workers have joined, so they come
    // from parses that ran alone.
    for (const auto& t : texts) {
        std::u16string text = t;
        Contact c;
        AddressParser::parse(text, c);
        expected.push_back(c);
    }
    for (const auto& r : results) {
        // Each thread runs 10 rounds of the 4 texts, giving 40 results; entry k came from text k %
        // 4.
        ASSERT_EQ(r.size(), 40u);
        for (std::size_t k = 0; k < r.size(); ++k) EXPECT_EQ(r[k], expected[k % 4]);
    }
    // The equality checks alone would also pass if every parse returned an empty Contact. One
    // known field confirms that the address was actually read.
    EXPECT_EQ(expected[0].country, u"USA");
}

}  // namespace
}  // namespace zendle
