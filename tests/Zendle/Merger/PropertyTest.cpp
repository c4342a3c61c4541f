// Properties over 10,000 random pairs of texts (fixed seed): ASCII prose, Chinese, emoji with
// surrogate pairs (and lone surrogates), and line-heavy notes.
//   - the diff's two sides rebuild both texts, and the diff is in its merged form (no two
//     neighbours of one kind, no insertion before a deletion; the line mode's overlap split
//     can leave an empty insertion between two equalities, as the algorithm does);
//   - the clean-ups keep both texts;
//   - the patches of (a, b) applied to a give b, every patch applying.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Merger/DiffMatchPatch.h"
#include "platform/foundation/Text.h"
#include "tests/support/TestSupport.h"

namespace {

using zendle::DiffMatchPatch;
using zendle::Diffs;
using zendle::Operation;
using zendle::Patches;

enum class Kind { ascii, chinese, emoji, lines };

class TextMaker {
public:
    explicit TextMaker(std::uint32_t seed) : rng_(seed) {}

    std::size_t below(std::size_t n) { return n == 0 ? 0 : rng_() % n; }
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }

    // One "token" of a kind: a word with its separator, a few Chinese characters, an emoji.
    std::u16string token(Kind kind) {
        static const std::vector<std::u16string> words = {
            u"the", u"note", u"list", u"milk", u"bread", u"call", u"Ana", u"meeting", u"at", u"ten",
            u"a", u"to", u"do", u"and", u"of", u"in", u"is", u"it", u"x", u"42"};
        static const std::vector<std::u16string> seps = {u" ", u" ", u" ", u", ", u". ", u"\n", u"-", u"\n\n", u"\t"};
        static const std::u16string cjk = u"的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年今天气很好去公园散步晚上吃火锅";
        static const std::u16string cjkPunct = u"，。！？、\n";
        static const std::vector<std::u16string> emoji = {
            u"😀", u"😁", u"🍲", u"🍜", u"🎬", u"👍🏽", u"👨‍👩‍👧", u"🇨🇳", u"❤️", u"🧑‍💻", u"𝄞", u"😀😀"};
        switch (kind) {
            case Kind::ascii:
                return words[below(words.size())] + seps[below(seps.size())];
            case Kind::chinese: {
                std::u16string t;
                const std::size_t n = 1 + below(4);
                for (std::size_t i = 0; i < n; ++i) t.push_back(cjk[below(cjk.size())]);
                if (chance(30)) t.push_back(cjkPunct[below(cjkPunct.size())]);
                return t;
            }
            case Kind::emoji: {
                if (chance(50)) return emoji[below(emoji.size())];
                if (chance(10)) return std::u16string(1, static_cast<char16_t>(0xD800 + below(0x800)));  // lone
                return chance(50) ? token(Kind::ascii) : token(Kind::chinese);
            }
            case Kind::lines:
                break;
        }
        return line();
    }

    std::u16string line() {
        static const std::vector<std::u16string> pool = {
            u"- [ ] buy milk\n", u"- [x] call the bank\n", u"# Weekly plan\n", u"\n", u"Monday: gym at 7\n",
            u"今天天气很好。\n", u"晚上吃火锅🍲\n", u"Notes from the meeting with Ana\n", u"---\n",
            u"1. first point\n", u"2. second point\n", u"    indented code line\n", u"\r\n",
            u"A longer line of prose that goes on for a while, with commas, and words.\n"};
        std::u16string l = pool[below(pool.size())];
        // Now and then a line of its own, with a lone surrogate in it.
        if (chance(15)) {
            l = u"line " + fnd::u16(std::to_string(below(1000)));
            if (chance(20)) l.push_back(static_cast<char16_t>(0xDC00 + below(0x400)));
            l += u"\n";
        }
        return l;
    }

    std::u16string text(Kind kind, std::size_t tokens) {
        std::u16string t;
        for (std::size_t i = 0; i < tokens; ++i) t += token(kind);
        return t;
    }

    // A few edits of a text: insertions, deletions and replacements of whole tokens or of
    // single units (which can split surrogate pairs).
    std::u16string mutate(std::u16string t, Kind kind) {
        const std::size_t edits = below(9);
        for (std::size_t e = 0; e < edits; ++e) {
            const std::size_t at = below(t.size() + 1);
            switch (below(5)) {
                case 0: t.insert(at, token(kind)); break;
                case 1: t.erase(at, std::min<std::size_t>(below(kind == Kind::lines ? 40 : 12), t.size() - at)); break;
                case 2:
                    t.erase(at, std::min<std::size_t>(below(8), t.size() - at));
                    t.insert(at, token(kind));
                    break;
                case 3:
                    if (at < t.size()) t[at] = token(kind).front();
                    break;
                default: {
                    // Move a stretch elsewhere.
                    const std::size_t n = std::min<std::size_t>(below(30), t.size() - at);
                    const std::u16string piece = t.substr(at, n);
                    t.erase(at, n);
                    t.insert(below(t.size() + 1), piece);
                    break;
                }
            }
        }
        return t;
    }

private:
    std::mt19937 rng_;
};

// Fails with a description of the pair; returns false when a check failed.
::testing::AssertionResult checkPair(const DiffMatchPatch& dmp, const std::u16string& a, const std::u16string& b) {
    auto fail = [&](const std::string& what) {
        return ::testing::AssertionFailure() << what << "\n a = \"" << fnd::u8(a) << "\"\n b = \"" << fnd::u8(b) << "\"";
    };
    const Diffs diffs = dmp.diff_main(a, b);
    if (dmp.diff_text1(diffs) != a || dmp.diff_text2(diffs) != b) return fail("diff does not rebuild the texts");
    auto describe = [&](const Diffs& ds) {
        std::string out;
        for (const auto& d : ds) out += std::string(zendle::toString(d.operation)) + "[" + fnd::u8(d.text) + "] ";
        return out;
    };
    for (std::size_t i = 0; i < diffs.size(); ++i) {
        std::string shape;
        if (i > 0 && diffs[i].operation == diffs[i - 1].operation) shape = "neighbouring diffs of one kind";
        if (i > 0 && diffs[i - 1].operation == Operation::insert && diffs[i].operation == Operation::delete_)
            shape = "insertion before deletion";
        if (!shape.empty()) return fail(shape + " at " + std::to_string(i) + ": " + describe(diffs));
    }
    Diffs semantic = diffs;
    dmp.diff_cleanupSemantic(semantic);
    if (dmp.diff_text1(semantic) != a || dmp.diff_text2(semantic) != b) return fail("semantic clean-up changed texts");
    Diffs efficient = diffs;
    dmp.diff_cleanupEfficiency(efficient);
    if (dmp.diff_text1(efficient) != a || dmp.diff_text2(efficient) != b)
        return fail("efficiency clean-up changed texts");

    const Patches patches = dmp.patch_make(a, b);
    const auto applied = dmp.patch_apply(patches, a);
    if (applied.text != b) return fail("patches applied to a do not give b: \"" + fnd::u8(applied.text) + "\"");
    for (bool ok : applied.results)
        if (!ok) return fail("a patch did not apply to its own source");
    return ::testing::AssertionSuccess();
}

// The manual clock keeps the one-second deadline of the timed engine from ever running out.
class DiffProperties : public zendle_test::ManualClockTest {};

TEST_F(DiffProperties, TenThousandRandomPairs) {
    DiffMatchPatch exact;  // no deadline and no half-match shortcut: the optimal diff
    exact.Diff_Timeout = 0;
    const DiffMatchPatch timed;  // default settings, as the merge uses them
    TextMaker maker(20261217);
    const Kind kinds[] = {Kind::ascii, Kind::chinese, Kind::emoji, Kind::lines};
    int failures = 0;
    for (int i = 0; i < 10000 && failures < 5; ++i) {
        const Kind kind = kinds[i % 4];
        const std::size_t tokens = kind == Kind::lines ? 1 + maker.below(80) : maker.below(60);
        const std::u16string a = maker.text(kind, tokens);
        // Mostly edited versions; now and then an unrelated text.
        const std::u16string b =
            maker.chance(10) ? maker.text(kind, kind == Kind::lines ? maker.below(40) : maker.below(30))
                             : maker.mutate(a, kind);
        const DiffMatchPatch& dmp = (i % 3 == 0) ? timed : exact;
        const auto result = checkPair(dmp, a, b);
        if (!result) {
            ++failures;
            ADD_FAILURE() << "pair " << i << ": " << result.message();
        }
    }
}

}  // namespace
