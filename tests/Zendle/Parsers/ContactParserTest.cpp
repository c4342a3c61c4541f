/*
 * Tests ContactParser::parseContact by parsing sample texts and checking every field of the
 * resulting Contact, not only the fields a case names. runCases traces each case by name, requires
 * that a contact was found, and hands it to expectContact. expectContact compares the fields as
 * printable strings, so a failure shows both values and the field's name. Texts with nothing to
 * read are expected to give no contact at all.
 */
#include "Zendle/Parsers/ContactParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {
namespace {

using OptText = std::optional<std::u16string>;

// Renders the value as quoted UTF-8 or "(none)". An empty string therefore prints as "" and a
// missing value as (none), so the two compare unequal; the address-only case relies on this for
// its empty firstName.
std::string show(const OptText& s) { return s ? "\"" + fnd::u8(*s) + "\"" : "(none)"; }

// Compares field by field so that a failure names the field.
void expectContact(const Contact& a, const Contact& e) {
    EXPECT_EQ(show(a.firstName), show(e.firstName)) << "firstName";
    EXPECT_EQ(show(a.lastName), show(e.lastName)) << "lastName";
    EXPECT_EQ(show(a.company), show(e.company)) << "company";
    EXPECT_EQ(show(a.phone), show(e.phone)) << "phone";
    EXPECT_EQ(show(a.mobile), show(e.mobile)) << "mobile";
    EXPECT_EQ(show(a.iPhone), show(e.iPhone)) << "iPhone";
    EXPECT_EQ(show(a.fax), show(e.fax)) << "fax";
    EXPECT_EQ(show(a.email), show(e.email)) << "email";
    EXPECT_EQ(show(a.street), show(e.street)) << "street";
    EXPECT_EQ(show(a.city), show(e.city)) << "city";
    EXPECT_EQ(show(a.state), show(e.state)) << "state";
    EXPECT_EQ(show(a.zip), show(e.zip)) << "zip";
    EXPECT_EQ(show(a.country), show(e.country)) << "country";
    EXPECT_EQ(show(a.notes), show(e.notes)) << "notes";
    EXPECT_EQ(show(a.fullAddress), show(e.fullAddress)) << "fullAddress";
}

// Fields that a case's designated initializer leaves out keep Contact's defaults, and
// expectContact checks them too. A case that forgets a field the parser fills therefore fails.
struct Case {
    const char* name;
    std::u16string text;
    Contact expected;
};

// ASSERT_TRUE returns from this helper, not from the test. A case that yields no contact ends the
// loop, and the cases after it are not run.
void runCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto contact = ContactParser::parseContact(c.text);
        ASSERT_TRUE(contact.has_value());
        expectContact(*contact, c.expected);
    }
}

// Besides the empty string, text made only of spaces and line breaks, or of U+FFFC (the object
// replacement character) and a line break, must also give no contact.
TEST(ContactParserTest, BlankTextsAnswerNothing) {
    for (const std::u16string text : {u"", u"  \n  ", u"\uFFFC\n"}) {
        EXPECT_FALSE(ContactParser::parseContact(text).has_value()) << fnd::u8(text);
    }
}

// Unlabelled numbers fill mobile, then iPhone, then phone, in that order. A bracketed number goes
// straight to iPhone, so the next unlabelled number takes mobile. A number labelled "Work fax" is
// treated as unlabelled.
TEST(ContactParserTest, PhoneKinds) {
    runCases({
        {"labelled cell", u"Kim\nCell: 555-123-4567", {.firstName = u"Kim", .mobile = u"555-123-4567"}},
        {"labelled fax", u"Fax: 555 123 4567", {.fax = u"555 123 4567"}},
        {"work fax is no fax", u"Work fax: 555 123 4567", {.mobile = u"555 123 4567"}},
        {"a number in brackets skips mobile", u"(555) 123-4567", {.iPhone = u"(555) 123-4567"}},
        {"then the next unlabelled number is mobile", u"Jane Doe\n(555) 123-4567\n555-222-3333",
         {.firstName = u"Jane", .lastName = u"Doe", .mobile = u"555-222-3333", .iPhone = u"(555) 123-4567"}},
        // The fourth unlabelled number is lost but still taken out of the text.
        {"four unlabelled numbers", u"555-123-4567 555-222-3333 555-444-5555 555-666-7777",
         {.phone = u"555-444-5555", .mobile = u"555-123-4567", .iPhone = u"555-222-3333"}},
        {"the last labelled number of a kind wins", u"Kim\nCell 555-123-4567\nMobile 555-999-8888",
         {.firstName = u"Kim", .mobile = u"555-999-8888"}},
        {"country code and extension", u"Mobile +1 555 123 4567 ext 89", {.mobile = u"+1 555 123 4567 ext 89"}},
        {"Chinese labels with a wide colon", u"李四\n传真：010-1234-5678\n电话：13912345678",
         {.firstName = u"李四", .mobile = u"13912345678", .fax = u"010-1234-5678"}},
    });
}

// Of the words left after phones, emails and companies are taken out, the first is the first name
// and the rest form the last name. This is why a second email address ends up as lastName. Text on
// its own line after the name and company becomes notes.
TEST(ContactParserTest, EmailCompanyNameAndNotes) {
    runCases({
        {"a full card",
         u"John Smith\nCell: 555-123-4567\njohn@example.com\nWorks at Acme Corp\nMet at conference",
         {.firstName = u"John", .lastName = u"Smith", .company = u"Acme Corp", .mobile = u"555-123-4567",
          .email = u"john@example.com", .notes = u"Met at conference"}},
        {"a domain without a dot gets .com", u"Bob me@localhost", {.firstName = u"Bob", .email = u"me@localhost.com"}},
        // Only the first address is read; the next stays in the text.
        {"two addresses", u"Lee a@b.co c@d.org", {.firstName = u"Lee", .lastName = u"c@d.org", .email = u"a@b.co"}},
        {"three words of name", u"Mary Ann Lee", {.firstName = u"Mary", .lastName = u"Ann Lee"}},
        {"a company word ends the company", u"Ann\nAcme Inc\nloves cats",
         {.firstName = u"Ann", .company = u"Acme Inc\n", .notes = u"loves cats"}},
        {"a work label", u"Sam\nwork: Acme Ltd\n555.123.4567",
         {.firstName = u"Sam", .company = u"Acme Ltd", .mobile = u"555.123.4567"}},
        // Words that only hold a label or company word are names.
        {"network is no work label", u"Network admin Tom", {.firstName = u"Network", .lastName = u"admin Tom"}},
        {"Coleman is no company", u"Tom Coleman\n555-123-4567",
         {.firstName = u"Tom", .lastName = u"Coleman", .mobile = u"555-123-4567"}},
    });
}

// The expected street keeps the wide colon after 地址, and the trailing house number 1号 falls into
// notes. fullAddress equals street here.
TEST(ContactParserTest, ChineseCardWithAddress) {
    const auto c = ContactParser::parseContact(
        u"张三\n手机：13812345678\n邮箱：zhang@qq.com\n公司：腾讯\n地址：广东省深圳市南山区科技园路1号");
    ASSERT_TRUE(c.has_value());
    expectContact(*c, {.firstName = u"张三", .company = u"腾讯", .mobile = u"13812345678", .email = u"zhang@qq.com",
                       .street = u"：广东省深圳市南山区科技园路", .notes = u"1号",
                       .fullAddress = u"：广东省深圳市南山区科技园路"});

    // An address on a line of its own is taken with its line break; the name stays alone.
    const auto d = ContactParser::parseContact(u"李四\n电话：13912345678\n北京市朝阳区建国路88号");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(show(d->firstName), show(u"李四"));
    EXPECT_EQ(show(d->notes), show(u"88号"));
    ASSERT_TRUE(d->fullAddress.has_value());
    // Only the trimmed address is compared, because the address is taken together with its line
    // break.
    EXPECT_EQ(fnd::u8(trimmed(*d->fullAddress)), "北京市朝阳区建国路");
}

// When the address takes all the text, firstName is present but empty rather than missing; show
// tells these apart.
TEST(ContactParserTest, OnlyAnAddressLeavesAnEmptyName) {
    runCases({
        {"the address takes the whole text", u"123 Main St\nSpringfield, IL 62701",
         {.firstName = u"", .street = u"123 Main St", .city = u"Springfield", .state = u"IL", .zip = u"62701",
          .fullAddress = u"123 Main St\nSpringfield, IL 62701"}},
    });
}

}  // namespace
}  // namespace zendle
