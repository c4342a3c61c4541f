// The three-way merge of note texts, and its report of remote changes that did not apply.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "Zendle/Merger/DiffMatchPatch.h"
#include "Zendle/Merger/Merger.h"
#include "platform/foundation/Text.h"
#include "tests/support/TestSupport.h"

namespace {

using zendle::Merger;
using zendle::MergeResult;

// The merge uses the engine's one-second deadline; on the manual clock it never runs out, so
// the results do not depend on the machine's speed.
class MergerTest : public zendle_test::ManualClockTest {};

TEST_F(MergerTest, UnchangedSidesGiveTheOtherSide) {
    const std::u16string base = u"Shopping\n- milk\n- bread\n";
    const std::u16string local = u"Shopping\n- milk\n- bread\n- eggs\n";
    const std::u16string remote = u"Shopping list\n- milk\n- bread\n";

    // Remote equal to the base: no patches, the local text.
    MergeResult r = Merger::merge(base, base, local);
    EXPECT_EQ(r.text, local);
    EXPECT_TRUE(r.patches.empty());
    EXPECT_TRUE(r.complete());

    // Local equal to the base: every patch applies exactly, the remote text.
    r = Merger::merge(base, remote, base);
    EXPECT_EQ(r.text, remote);
    EXPECT_FALSE(r.patches.empty());
    EXPECT_TRUE(r.complete());
}

TEST_F(MergerTest, EditsInDifferentParagraphsAreBothKept) {
    const std::u16string base =
        u"Monday: meeting with the design team about the new layout.\n\n"
        u"Tuesday: write the report on the quarterly numbers.\n\n"
        u"Wednesday: dentist at ten, then lunch with Ana.\n";
    const std::u16string remote =
        u"Monday: meeting with the whole design team about the new layout.\n\n"
        u"Tuesday: write the report on the quarterly numbers.\n\n"
        u"Wednesday: dentist at ten, then lunch with Ana.\n";
    const std::u16string local =
        u"Monday: meeting with the design team about the new layout.\n\n"
        u"Tuesday: write the report on the quarterly numbers.\n\n"
        u"Wednesday: dentist at eleven, then lunch with Ana and Bo.\n";
    const MergeResult r = Merger::merge(base, remote, local);
    EXPECT_EQ(r.text,
              u"Monday: meeting with the whole design team about the new layout.\n\n"
              u"Tuesday: write the report on the quarterly numbers.\n\n"
              u"Wednesday: dentist at eleven, then lunch with Ana and Bo.\n");
    EXPECT_TRUE(r.complete());
}

TEST_F(MergerTest, ChineseAndEmojiEditsAreBothKept) {
    const std::u16string base = u"今天天气很好。\n我们去公园散步。\n晚上吃火锅🍲，然后看电影🎬。\n";
    const std::u16string remote = u"今天天气很好。\n我们去海边散步。\n晚上吃火锅🍲，然后看电影🎬。\n";
    const std::u16string local = u"今天天气很好。\n我们去公园散步。\n晚上吃拉面🍜，然后看电影🎬。\n";
    const MergeResult r = Merger::merge(base, remote, local);
    EXPECT_EQ(r.text, u"今天天气很好。\n我们去海边散步。\n晚上吃拉面🍜，然后看电影🎬。\n");
    EXPECT_TRUE(r.complete());
}

// A remote edit inside text the local side deleted has nowhere to go. The merged text lacks
// it, and the result says so: the patch that carried it is listed, so the caller can tell the
// user that a change from the other device was not merged.
TEST_F(MergerTest, RemoteEditInLocallyDeletedTextIsReportedAsFailed) {
    const std::u16string base =
        u"Intro line that both sides keep as it is.\n\n"
        u"The middle paragraph talks about apples and pears and plums at length.\n\n"
        u"Closing words that stay here.\n";
    const std::u16string remote =
        u"Intro line that both sides keep as it is.\n\n"
        u"The middle paragraph talks about oranges and pears and plums at length.\n\n"
        u"Closing words that stay there.\n";
    const std::u16string local =
        u"Intro line that both sides keep as it is.\n\n"
        u"Closing words that stay here.\n";
    const MergeResult r = Merger::merge(base, remote, local);
    // The other remote edit still applies.
    EXPECT_EQ(r.text, u"Intro line that both sides keep as it is.\n\nClosing words that stay there.\n");
    EXPECT_FALSE(r.complete());
    EXPECT_FALSE(r.engineFailed);
    ASSERT_EQ(r.patches.size(), 2u);
    ASSERT_EQ(r.failedPatches.size(), 1u);
    EXPECT_EQ(r.failedPatches[0], r.patches[0]);
    const zendle::DiffMatchPatch dmp;
    EXPECT_NE(dmp.diff_text2(r.failedPatches[0].diffs).find(u"oranges"), std::u16string::npos);
}

TEST_F(MergerTest, RewrittenBeyondRecognitionFailsEveryPatch) {
    const std::u16string base = u"The quick brown fox jumps over the lazy dog.";
    const std::u16string remote = u"That quick brown fox jumped over a lazy dog.";
    const std::u16string local = u"I am the very model of a modern major general.";
    const MergeResult r = Merger::merge(base, remote, local);
    EXPECT_EQ(r.text, local);
    EXPECT_EQ(r.failedPatches, r.patches);
    EXPECT_EQ(r.failedPatches.size(), 2u);
}

// A long remote patch is applied in pieces; one failed piece reports its whole patch, once.
TEST_F(MergerTest, FailedPieceOfALongPatchReportsThatPatchOnce) {
    const std::u16string base = u"Title\n\naaaaa1bbbbb2ccccc3ddddd4eeeee5fffff6ggggg7hhhhh8iiiii9\n\nEnd\n";
    const std::u16string remote = u"Title\n\naaaaaXbbbbbXcccccXdddddXeeeeeXfffffXgggggXhhhhhXiiiiiX\n\nEnd\n";
    const std::u16string local = u"Title\n\naaaaa1bbbbb2ccccc3ddddd4\n\nEnd\n";
    const MergeResult r = Merger::merge(base, remote, local);
    ASSERT_EQ(r.patches.size(), 1u);
    // The pieces over the kept text applied, those over the deleted text did not.
    const zendle::DiffMatchPatch dmp;
    const auto pieces = dmp.patch_apply(r.patches, local);
    EXPECT_NE(std::count(pieces.results.begin(), pieces.results.end(), true), 0);
    EXPECT_NE(std::count(pieces.results.begin(), pieces.results.end(), false), 0);
    EXPECT_EQ(r.text, pieces.text);
    EXPECT_NE(r.text.find(u"aaaaaXbbbbbX"), std::u16string::npos);
    ASSERT_EQ(r.failedPatches.size(), 1u);
    EXPECT_EQ(r.failedPatches[0], r.patches[0]);
    EXPECT_FALSE(r.complete());
}

TEST_F(MergerTest, EmptyBaseKeepsBothTexts) {
    // A local text of four units or more: remote first.
    MergeResult r = Merger::merge(u"", u"Remote", u"Local text");
    EXPECT_EQ(r.text, u"RemoteLocal text");
    EXPECT_TRUE(r.complete());
    // One to three units: local first.
    r = Merger::merge(u"", u"Remote", u"ab");
    EXPECT_EQ(r.text, u"abRemote");
    EXPECT_TRUE(r.complete());
    // Nothing local: the remote text.
    r = Merger::merge(u"", u"Remote", u"");
    EXPECT_EQ(r.text, u"Remote");
}

}  // namespace
