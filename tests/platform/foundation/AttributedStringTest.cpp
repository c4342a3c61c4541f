/*
 * Tests AttributedString, UTF-16 text carrying attribute runs: how edits split and join runs, how
 * attribute values compare, how lookups report effective ranges, plus enumeration, substrings,
 * equality and range checks. The runs helper flattens a string into text{key=value,...} for each
 * stretch, so a whole state compares as one string. A randomized test replays edits against a
 * model that keeps one attribute map per code unit, so any wrong split or join shows up as a
 * mismatch. Out-of-range calls must raise an fnd::Exception named NSRangeException and leave the
 * string unchanged.
 */
#include "platform/foundation/AttributedString.h"

#include <functional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"

namespace fnd {
// Readable values in failure messages.
inline void PrintTo(const AttrValue& v, std::ostream* os) { *os << v.description(); }
// gtest finds PrintTo through argument-dependent lookup, so these have to sit in namespace fnd
// beside the types.
inline void PrintTo(const AttributedString& s, std::ostream* os) { *os << s.description(); }
}  // namespace fnd

namespace {

using fnd::AttributedString;
using fnd::AttrValue;
using fnd::Attributes;
using fnd::Range;
namespace Key = fnd::AttrKey;

// "text{key=value,...}" for each run, in order.
std::string runs(const AttributedString& s) {
    std::string out;
    // EnumerationNone reports longest effective ranges, so equal runs built in separate steps
    // print as one stretch, and an empty string prints nothing.
    s.enumerateAttributes(Range{0, s.length()}, fnd::EnumerationNone,
                          [&](const Attributes& attrs, Range r, bool&) {
                              // Range fields are signed, so they are cast for substr, and u8 turns
                              // the UTF-16 slice into UTF-8 for the comparison.
                              out += fnd::u8(s.string().substr(static_cast<std::size_t>(r.location),
                                                               static_cast<std::size_t>(r.length)));
                              out += "{";
                              bool first = true;
                              for (const auto& [key, value] : attrs) {
                                  // Keys print in the map's iteration order, which the expected
                                  // strings follow.
                                  out += (first ? "" : ",") + key + "=" + value.description();
                                  first = false;
                              }
                              out += "}";
                          });
    return out;
}

AttributedString plain(const char16_t* text) { return AttributedString(text); }
// Builds a whole string carrying a single kern value.
AttributedString kerned(const char16_t* text, int kern) { return AttributedString(text, {{Key::kern, kern}}); }

TEST(AttributedString, RunsSplitAndCoalesce) {
    struct Case {
        const char* name;
        std::function<void(AttributedString&)> change;
        std::string expected;
    };
    // Every case starts from "abcdef" with no attributes, and a range such as {1, 2} covers b and
    // c.
    const std::vector<Case> cases = {
        {"add in the middle splits", [](auto& s) { s.addAttribute(Key::kern, 1, {1, 2}); },
         "a{}bc{NSKern=1}def{}"},
        {"adjacent equal values join", [](auto& s) {
             s.addAttribute(Key::kern, 1, {1, 2});
             s.addAttribute(Key::kern, 1, {3, 1});
         }, "a{}bcd{NSKern=1}ef{}"},
        {"an integer and an equal double join", [](auto& s) {
             s.addAttribute(Key::kern, 1, {0, 2});
             // An integer 1 and a double 1.0 compare equal as values, so the two stretches join.
             s.addAttribute(Key::kern, 1.0, {2, 1});
         }, "abc{NSKern=1}def{}"},
        {"overlapping keys", [](auto& s) {
             s.addAttribute(Key::kern, 1, {0, 3});
             s.addAttribute(Key::link, AttrValue::url("https://a.b"), {2, 2});
         }, "ab{NSKern=1}c{NSKern=1,NSLink=<https://a.b>}d{NSLink=<https://a.b>}ef{}"},
        {"a different value in the middle, then set back", [](auto& s) {
             s.addAttribute(Key::kern, 1, {0, 3});
             s.addAttribute(Key::kern, 2, {1, 1});
             // Checkpoint: the 2 in the middle splits the stretch into three.
             EXPECT_EQ(runs(s), "a{NSKern=1}b{NSKern=2}c{NSKern=1}def{}");
             s.addAttribute(Key::kern, 1, {1, 1});
         }, "abc{NSKern=1}def{}"},
        {"remove splits and rejoins", [](auto& s) {
             s.addAttribute(Key::kern, 1, {0, 6});
             s.removeAttribute(Key::kern, {2, 2});
             EXPECT_EQ(runs(s), "ab{NSKern=1}cd{}ef{NSKern=1}");
             s.removeAttribute(Key::kern, {0, 6});
         }, "abcdef{}"},
        {"set replaces every key", [](auto& s) {
             s.addAttributes({{Key::kern, 1}, {Key::underlineStyle, 1}}, {0, 4});
             // setAttributes drops kern and underline on b and c instead of merging with them.
             s.setAttributes({{Key::strokeWidth, 2.5}}, {1, 2});
         }, "a{NSKern=1,NSUnderline=1}bc{NSStrokeWidth=2.5}d{NSKern=1,NSUnderline=1}ef{}"},
        {"a text and a URL with the same characters differ", [](auto& s) {
             // A text value and a URL with the same characters must compare unequal. They print in
             // quotes and in angle brackets.
             s.addAttribute(Key::link, "x:y", {0, 1});
             s.addAttribute(Key::link, AttrValue::url("x:y"), {1, 1});
         }, "a{NSLink=\"x:y\"}b{NSLink=<x:y>}cdef{}"},
        {"plain replacement takes the first replaced character's attributes", [](auto& s) {
             s.addAttribute(Key::kern, 1, {2, 2});
             // This replaces c, d, e (c and d kerned, e plain) with plain text, and both new units
             // take c's kern.
             s.replaceCharacters(Range{2, 3}, u"XY");
         }, "ab{}XY{NSKern=1}f{}"},
        {"plain insertion takes the preceding character's attributes", [](auto& s) {
             s.addAttribute(Key::kern, 1, {0, 2});
             // Inserting at 2 with nothing replaced copies the attributes of b, the unit before.
             s.replaceCharacters(Range{2, 0}, u"X");
         }, "abX{NSKern=1}cdef{}"},
        {"plain insertion at the start takes the following character's", [](auto& s) {
             s.addAttribute(Key::kern, 1, {0, 1});
             // At position 0 there is no unit before, so X copies a's kern.
             s.replaceCharacters(Range{0, 0}, u"X");
         }, "Xa{NSKern=1}bcdef{}"},
        {"attributed replacement joins equal neighbours", [](auto& s) {
             s.addAttribute(Key::kern, 1, {0, 2});
             s.addAttribute(Key::kern, 1, {4, 2});
             // Replacing c and d with kerned XYZ leaves a single kern run from a to f.
             s.replaceCharacters(Range{2, 2}, kerned(u"XYZ", 1));
         }, "abXYZef{NSKern=1}"},
        {"insert an attributed text", [](auto& s) { s.insert(kerned(u"XY", 3), 3); },
         "abc{}XY{NSKern=3}def{}"},
        {"delete joins the runs on both sides", [](auto& s) {
             s.addAttribute(Key::kern, 1, {0, 2});
             s.addAttribute(Key::kern, 1, {4, 2});
             // Removing c and d brings the two kern=1 stretches together into one run.
             s.deleteCharacters(Range{2, 2});
         }, "abef{NSKern=1}"},
        {"delete everything", [](auto& s) {
             s.addAttribute(Key::kern, 1, {1, 2});
             // Deleting every unit leaves no run at all, so runs() prints an empty string.
             s.deleteCharacters(Range{0, 6});
         }, ""},
        {"append joins an equal tail", [](auto& s) {
             s.addAttribute(Key::kern, 1, {3, 3});
             s.append(kerned(u"gh", 1));
             s.append(plain(u"i"));
         }, "abc{}defgh{NSKern=1}i{}"},
        {"append to itself", [](auto& s) {
             s.addAttribute(Key::kern, 1, {0, 1});
             // Source and destination are the same object, and the result must repeat the original
             // text and runs exactly once.
             s.append(s);
         }, "a{NSKern=1}bcdef{}a{NSKern=1}bcdef{}"},
        {"empty ranges change nothing", [](auto& s) {
             // Empty ranges, including one at the very end, are accepted and have no effect.
             s.addAttribute(Key::kern, 1, {3, 0});
             s.deleteCharacters(Range{6, 0});
             s.replaceCharacters(Range{2, 0}, u"");
         }, "abcdef{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh string per case keeps the cases independent.
        AttributedString s(u"abcdef");
        c.change(s);
        EXPECT_EQ(runs(s), c.expected);
    }
}

// A model keeping one attribute map per code unit: every sequence of changes must leave the
// runs equal to the model's stretches of equal maps.
TEST(AttributedString, RandomChangesMatchAPerUnitModel) {
    struct Model {
        std::u16string text;
        std::vector<Attributes> attrs;
        std::string runs() const {
            std::string out;
            // Groups neighbouring units whose maps are equal, the same joining that runs() expects
            // of the real string.
            for (std::size_t i = 0; i < text.size();) {
                std::size_t j = i + 1;
                while (j < text.size() && attrs[j] == attrs[i]) ++j;
                out += fnd::u8(text.substr(i, j - i)) + "{";
                bool first = true;
                for (const auto& [key, value] : attrs[i]) {
                    out += (first ? "" : ",") + key + "=" + value.description();
                    first = false;
                }
                out += "}";
                i = j;
            }
            return out;
        }
    };
    // A fixed seed makes every failure replay identically.
    std::mt19937 rng(20240611);
    // pick(n) yields a value from 0 to n - 1.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* keys[] = {Key::kern, Key::underlineStyle, Key::link};

    for (int round = 0; round < 40; ++round) {
        AttributedString s(u"abcdefghij");
        Model m{u"abcdefghij", std::vector<Attributes>(10)};
        for (int step = 0; step < 30; ++step) {
            const auto len = static_cast<int>(m.text.size());
            // loc may equal len, and the length is picked so the range never passes the end, so
            // empty ranges are frequent.
            const int loc = pick(len + 1);
            const Range r{loc, pick(len - loc + 1)};
            const auto b = static_cast<std::size_t>(r.location), e = static_cast<std::size_t>(r.end());
            const std::string key = keys[pick(3)];
            // Only the values 0 and 1 are used, so equal neighbours and joins happen often.
            const AttrValue value(pick(2));
            switch (pick(5)) {
                case 0:
                    s.addAttribute(key, value, r);
                    for (std::size_t i = b; i < e; ++i) m.attrs[i].insert_or_assign(key, value);
                    break;
                case 1:
                    s.removeAttribute(key, r);
                    for (std::size_t i = b; i < e; ++i) m.attrs[i].erase(key);
                    break;
                case 2: {
                    Attributes inherited;
                    // Mirrors the plain-replacement rule from the table test: take the first
                    // replaced unit, else the unit before, else the unit after. An empty text has
                    // nothing to inherit.
                    if (r.length > 0) inherited = m.attrs[b];
                    else if (b > 0) inherited = m.attrs[b - 1];
                    else if (len > 0) inherited = m.attrs[0];
                    const std::u16string text(static_cast<std::size_t>(pick(3)), u'x');
                    s.replaceCharacters(r, text);
                    m.text.replace(b, e - b, text);
                    m.attrs.erase(m.attrs.begin() + r.location, m.attrs.begin() + r.end());
                    // With an empty replacement text nothing is inserted, so the fill value does
                    // not matter in that case.
                    m.attrs.insert(m.attrs.begin() + r.location, text.size(), text.empty() ? Attributes{} : inherited);
                    break;
                }
                case 3: {
                    // An attributed replacement brings its own single key and drops whatever the
                    // replaced range had.
                    AttributedString piece(u"yz", {{key, value}});
                    s.replaceCharacters(r, piece);
                    m.text.replace(b, e - b, u"yz");
                    m.attrs.erase(m.attrs.begin() + r.location, m.attrs.begin() + r.end());
                    m.attrs.insert(m.attrs.begin() + r.location, 2, Attributes{{key, value}});
                    break;
                }
                default:
                    // pick(5) returned 4, so deletions make up about one step in five.
                    s.deleteCharacters(r);
                    m.text.erase(b, e - b);
                    m.attrs.erase(m.attrs.begin() + r.location, m.attrs.begin() + r.end());
                    break;
            }
            ASSERT_EQ(s.string(), m.text);
            // ASSERT ends the test at the first divergence, and the round and step in the message
            // locate it.
            ASSERT_EQ(runs(s), m.runs()) << "round " << round << " step " << step;
        }
    }
}

TEST(AttributedString, ObjectsCompareByIdentityBoxedValuesByValue) {
    struct Attachment {
        int id;
    };
    struct Style {
        double hyphenation;
        // Style has value equality, which is what lets equal boxed values join.
        bool operator==(const Style&) const = default;
    };
    // one and same hold equal contents but are different objects.
    auto one = std::make_shared<Attachment>(Attachment{1});
    auto same = std::make_shared<Attachment>(Attachment{1});

    AttributedString s(u"abcd");
    s.addAttribute(Key::attachment, AttrValue::object(one), {0, 1});
    s.addAttribute(Key::attachment, AttrValue::object(same), {1, 1});
    s.addAttribute(Key::attachment, AttrValue::object(one), {2, 1});
    Range r;
    // attributes() fills r with the stretch of equal attributes around index 0.
    s.attributes(0, &r);
    EXPECT_EQ(r, (Range{0, 1}));   // equal contents, different objects: separate runs
    EXPECT_EQ(s.attribute(Key::attachment, 2)->asObject<Attachment>(), one);
    // Reading the object back through a const type also works.
    EXPECT_EQ(s.attribute(Key::attachment, 2)->asObject<const Attachment>(), one);
    // Asking for an unrelated type gives nullptr.
    EXPECT_EQ(s.attribute(Key::attachment, 2)->asObject<Style>(), nullptr);
    // {2, 2} covers index 2, which holds one, while index 3 holds no attachment.
    EXPECT_TRUE(s.containsAttachments({2, 2}));
    EXPECT_FALSE(s.containsAttachments({3, 1}));

    s.addAttribute(Key::paragraphStyle, AttrValue::boxed(Style{0.1}), {0, 4});
    // Once the attachments are removed, only the style is left, so all four units are equal.
    s.removeAttribute(Key::attachment, {0, 4});
    // A second, equal boxed Style on index 2 must not split the run.
    s.addAttribute(Key::paragraphStyle, AttrValue::boxed(Style{0.1}), {2, 1});
    s.attributes(0, &r);
    EXPECT_EQ(r, (Range{0, 4}));   // equal boxed values join
    EXPECT_EQ(s.attribute(Key::paragraphStyle, 3)->asObject<const Style>()->hyphenation, 0.1);
    // A const-boxed value cannot be read back as mutable.
    EXPECT_EQ(s.attribute(Key::paragraphStyle, 3)->asObject<Style>(), nullptr);
}

TEST(AttributedString, TextAttachmentsAreFoundAsTheirBaseAndTheirOwnKind) {
    struct Picture : fnd::TextAttachment {};
    struct Sound : fnd::TextAttachment {};
    auto picture = std::make_shared<Picture>();
    auto other = std::make_shared<Picture>();

    // withAttachment makes a one-unit string of the attachment character that carries the object.
    AttributedString s = AttributedString::withAttachment(picture);
    EXPECT_EQ(s.string(), std::u16string(1, fnd::AttachmentCharacter));
    EXPECT_EQ(s.string(), u"\uFFFC");
    const auto value = s.attribute(Key::attachment, 0);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->asObject<fnd::TextAttachment>(), picture);
    EXPECT_EQ(value->asObject<Picture>(), picture);
    EXPECT_EQ(value->asObject<const Picture>(), picture);
    // A sibling subclass does not match.
    EXPECT_EQ(value->asObject<Sound>(), nullptr);
    // Stored through the derived type, it reads back through the base as well.
    s.append(AttributedString(u"\uFFFC", {{Key::attachment, AttrValue::object(other)}}));
    EXPECT_EQ(s.attribute(Key::attachment, 1)->asObject<fnd::TextAttachment>(), other);
    // Identity, not likeness: two pictures are two runs, the same one again joins.
    EXPECT_NE(*s.attribute(Key::attachment, 0), *s.attribute(Key::attachment, 1));
    // Appending other again joins it to the run at index 1, giving {1, 2}.
    s.append(AttributedString::withAttachment(other));
    Range r;
    s.attributes(2, &r);
    EXPECT_EQ(r, (Range{1, 2}));
    EXPECT_TRUE(s.containsAttachments({0, 3}));
    // A null attachment is rejected with invalid_argument.
    EXPECT_THROW(AttributedString::withAttachment(nullptr), std::invalid_argument);
}

TEST(AttributedString, AttributesAtIndexWithEffectiveRanges) {
    AttributedString s(u"abcdefgh");
    // Kern covers b to f and underline covers d only, so the stored runs are a, bc, d, ef, gh.
    s.addAttribute(Key::kern, 1, {1, 5});
    s.addAttribute(Key::underlineStyle, 1, {3, 1});

    Range r;
    // Index 0 has no attributes, and its range stops where kern begins.
    EXPECT_TRUE(s.attributes(0, &r).empty());
    EXPECT_EQ(r, (Range{0, 1}));
    // d carries both keys, and its run is d alone.
    EXPECT_EQ(s.attributes(3, &r).size(), 2u);
    EXPECT_EQ(r, (Range{3, 1}));

    // A single key's range spans runs that differ only in other keys.
    EXPECT_EQ(s.attribute(Key::kern, 3, &r), AttrValue(1));
    EXPECT_EQ(r, (Range{1, 5}));
    // Where a key is absent, the range is the stretch over which it stays absent: g and h.
    EXPECT_EQ(s.attribute(Key::kern, 7, &r), std::nullopt);
    EXPECT_EQ(r, (Range{6, 2}));
    // A key used nowhere reports the whole text.
    EXPECT_EQ(s.attribute(Key::link, 4, &r), std::nullopt);
    EXPECT_EQ(r, (Range{0, 8}));
    // Limited to a range.
    EXPECT_EQ(s.attribute(Key::kern, 3, &r, Range{2, 2}), AttrValue(1));
    // With a limit given, the effective range is clipped to {2, 2}, inside the full {1, 5}.
    EXPECT_EQ(r, (Range{2, 2}));
}

TEST(AttributedString, EnumerateOneAttribute) {
    AttributedString s(u"aabbccdd");
    s.addAttribute(Key::link, AttrValue::url("https://x.y"), {2, 4});
    s.addAttribute(Key::kern, 2, {4, 4});   // splits the link's stretch into two stored runs

    struct Case {
        unsigned options;
        Range range;
        std::vector<std::pair<Range, bool>> expected;   // stretch, has a link
    };
    // Without LongestEffectiveRangeNotRequired, the two stored link runs are reported as the
    // single stretch {2, 4}.
    const std::vector<Case> cases = {
        {fnd::EnumerationNone, {0, 8}, {{{0, 2}, false}, {{2, 4}, true}, {{6, 2}, false}}},
        {fnd::EnumerationLongestEffectiveRangeNotRequired, {0, 8},
         {{{0, 2}, false}, {{2, 2}, true}, {{4, 2}, true}, {{6, 2}, false}}},
        {fnd::EnumerationReverse, {0, 8}, {{{6, 2}, false}, {{2, 4}, true}, {{0, 2}, false}}},
        {fnd::EnumerationReverse | fnd::EnumerationLongestEffectiveRangeNotRequired, {1, 5},
         {{{4, 2}, true}, {{2, 2}, true}, {{1, 1}, false}}},
        {fnd::EnumerationNone, {3, 4}, {{{3, 3}, true}, {{6, 1}, false}}},
        {fnd::EnumerationNone, {5, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << c.options << " range " << fnd::toString(c.range));
        std::vector<std::pair<Range, bool>> seen;
        // v is null over stretches without a link.
        s.enumerateAttribute(Key::link, c.range, c.options, [&](const AttrValue* v, Range r, bool&) {
            if (v) {
                EXPECT_EQ(*v->asURL(), "https://x.y");
            }
            seen.emplace_back(r, v != nullptr);
        });
        EXPECT_EQ(seen, c.expected);
    }

    // Stop ends the walk after the current stretch, either way round.
    for (unsigned options : {unsigned(fnd::EnumerationNone), unsigned(fnd::EnumerationReverse)}) {
        std::vector<Range> seen;
        s.enumerateAttribute(Key::link, {0, 8}, options, [&](const AttrValue* v, Range r, bool& stop) {
            seen.push_back(r);
            // Setting stop on the first linked stretch ends the walk. In either direction one
            // unlinked stretch comes before it, so the block runs twice.
            if (v) stop = true;
        });
        EXPECT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen.back(), (Range{2, 4}));
    }
}

TEST(AttributedString, EnumerateAllAttributesWithStop) {
    AttributedString s(u"abcdef");
    s.addAttribute(Key::kern, 1, {2, 2});
    std::vector<std::pair<Range, std::size_t>> seen;
    // Walking {1, 5} in reverse, the first stretch is e and f with no attributes, then c and d
    // with kern. Stopping at location 2 skips b.
    s.enumerateAttributes({1, 5}, fnd::EnumerationReverse, [&](const Attributes& a, Range r, bool& stop) {
        seen.emplace_back(r, a.size());
        stop = r.location == 2;
    });
    EXPECT_EQ(seen, (std::vector<std::pair<Range, std::size_t>>{{{4, 2}, 0}, {{2, 2}, 1}}));
}

TEST(AttributedString, EnumerationGoesOnAfterTheBlockChangesItsStretch) {
    // Replace each linked stretch by a shorter or longer text: the walk continues after the
    // changed stretch and still reaches every later link.
    AttributedString s(u"a[one]b[two]c");
    s.addAttribute(Key::link, AttrValue::url("u:1"), {1, 5});
    s.addAttribute(Key::link, AttrValue::url("u:2"), {7, 5});
    std::vector<std::string> links;
    // The walk meets a, [one], b, [two], c, and each replacement shifts later positions by its
    // change in length, -4 and then +3.
    s.enumerateAttribute(Key::link, {0, s.length()}, fnd::EnumerationNone, [&](const AttrValue* v, Range r, bool&) {
        if (!v) return;
        links.push_back(*v->asURL());
        // These are AttributedString arguments, so the new text brings no link, unlike a plain
        // replacement, which would inherit it.
        s.replaceCharacters(r, links.size() == 1 ? AttributedString(u"1") : AttributedString(u"long two"));
    });
    EXPECT_EQ(links, (std::vector<std::string>{"u:1", "u:2"}));
    // Both links are gone, and the whole text is a single plain run.
    EXPECT_EQ(runs(s), "a1blong twoc{}");
}

TEST(AttributedString, SubstringKeepsAttributesWithShiftedRanges) {
    AttributedString s(u"abcdefgh");
    s.addAttribute(Key::kern, 1, {1, 3});
    s.addAttribute(Key::foregroundColor, "red", {5, 3});
    // {2, 5} covers c to g, and every range shifts down by 2.
    AttributedString sub = s.substring({2, 5});
    EXPECT_EQ(runs(sub), "cd{NSKern=1}e{}fg{NSColor=\"red\"}");
    Range r;
    sub.attribute(Key::kern, 0, &r);
    // The kern on c and d becomes {0, 2} in sub.
    EXPECT_EQ(r, (Range{0, 2}));
    // An empty range gives an empty string.
    EXPECT_EQ(s.substring({3, 0}).length(), 0);
    // The full range gives an equal copy.
    EXPECT_EQ(s.substring({0, 8}), s);
}

TEST(AttributedString, EqualityComparesTextAndRuns) {
    AttributedString a(u"abc");
    a.addAttribute(Key::kern, 1, {0, 1});
    a.addAttribute(Key::kern, 1, {1, 1});   // built in two steps, coalesced into one run
    AttributedString b(u"abc");
    b.addAttribute(Key::kern, 1, {0, 2});
    // Equality compares the resulting runs, not how they were built.
    EXPECT_EQ(a, b);
    b.addAttribute(Key::kern, 2, {2, 1});
    EXPECT_NE(a, b);
    EXPECT_NE(AttributedString(u"abc"), AttributedString(u"abd"));
}

TEST(AttributedString, UtfSixteenUnits) {
    // Ranges count UTF-16 code units: the emoji takes two, each Han character one.
    AttributedString s(u"😀中文");
    ASSERT_EQ(s.length(), 4);
    // {2, 1} is the first Han character, right after the emoji's two units.
    s.addAttribute(Key::kern, 1, {2, 1});
    EXPECT_EQ(runs(s), "😀{}中{NSKern=1}文{}");
}

TEST(AttributedString, OutOfRangeRaisesRangeException) {
    AttributedString s(u"abcdef");
    // Each op is out of range in one way. One string is shared across cases, so a failed call must
    // leave it unchanged for the next.
    const std::vector<std::pair<const char*, std::function<void(AttributedString&)>>> cases = {
        {"substring past the end", [](auto& s) { s.substring({5, 2}); }},
        {"negative location", [](auto& s) { s.substring({-1, 1}); }},
        {"negative length", [](auto& s) { s.substring({2, -1}); }},
        {"length overflowing", [](auto& s) { s.substring({1, fnd::NotFound}); }},
        {"location NotFound", [](auto& s) { s.addAttribute(Key::kern, 1, {fnd::NotFound, 0}); }},
        {"attributes at the length", [](auto& s) { s.attributes(6); }},
        {"attribute at the length", [](auto& s) { s.attribute(Key::kern, 6); }},
        {"attribute index outside its limit", [](auto& s) { Range r; s.attribute(Key::kern, 1, &r, {2, 2}); }},
        {"add past the end", [](auto& s) { s.addAttribute(Key::kern, 1, {6, 1}); }},
        {"remove past the end", [](auto& s) { s.removeAttribute(Key::kern, {0, 7}); }},
        {"set past the end", [](auto& s) { s.setAttributes({}, {7, 0}); }},
        {"replace past the end", [](auto& s) { s.replaceCharacters(Range{4, 3}, u"x"); }},
        {"insert past the end", [](auto& s) { s.insert(AttributedString(u"x"), 7); }},
        {"delete past the end", [](auto& s) { s.deleteCharacters(Range{3, 4}); }},
        {"enumerate past the end", [](auto& s) {
             // {2, 5} ends at 7, past the length 6, so the call must fail before the block is ever
             // called.
             s.enumerateAttribute(Key::kern, {2, 5}, 0, [](const AttrValue*, Range, bool&) {});
         }},
        {"attachments past the end", [](auto& s) { s.containsAttachments({6, 1}); }},
    };
    for (const auto& [name, op] : cases) {
        SCOPED_TRACE(name);
        try {
            op(s);
            // Reaching this line means op returned without throwing.
            ADD_FAILURE() << "no exception";
        } catch (const fnd::Exception& e) {
            // Range errors are fnd::Exception named NSRangeException. Any other exception type
            // escapes and fails the test.
            EXPECT_EQ(e.name(), "NSRangeException");
        }
    }
    EXPECT_EQ(runs(s), "abcdef{}");   // failed calls changed nothing
    // The end of the text is a valid empty range and insertion point.
    EXPECT_NO_THROW(s.substring({6, 0}));
    // Inserting at index 6 appends to the end.
    EXPECT_NO_THROW(s.insert(AttributedString(u"x"), 6));
}

}  // namespace
