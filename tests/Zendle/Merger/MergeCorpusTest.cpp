// Replays the seed corpus of the merge fuzz target (fuzz/corpus/merge) through the target's own
// checks, so that every build runs it: every seed must pass them all.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/merge_fuzz.cpp"

namespace {

namespace fs = std::filesystem;

// fuzz/corpus/merge of the source tree, found from this file's own path.
fs::path corpusDir() {
    const fs::path relative = fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "fuzz" / "corpus" / "merge";
    if (relative.is_absolute()) {
        return relative.lexically_normal();
    }
    // A relative __FILE__ is relative to the folder the compiler ran in: try the folders above.
    for (fs::path dir = fs::current_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_directory(dir / relative)) {
            return (dir / relative).lexically_normal();
        }
        if (dir == dir.parent_path()) {
            break;
        }
    }
    return relative;
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MergeCorpusTest, EverySeedPassesTheFuzzChecks) {
    const fs::path dir = corpusDir();
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << dir;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = readBytes(file);
        const zendle::fuzzing::MergeInputReport report = zendle::fuzzing::checkMergeInput(bytes.data(), bytes.size());
        for (const std::string& problem : report.problems) {
            ADD_FAILURE() << problem;
        }
    }
}

// Every check relies on the split: at the first two NULs, else in thirds, each text capped.
TEST(MergeCorpusTest, InputSplitsIntoThreeTexts) {
    using zendle::fuzzing::mergefuzz::split;
    const auto bySeparators = split(std::u16string(u"base\0remote\0local\0more", 22));
    EXPECT_EQ(bySeparators.base, u"base");
    EXPECT_EQ(bySeparators.remote, u"remote");
    EXPECT_EQ(bySeparators.local, std::u16string(u"local\0more", 10));
    const auto byThirds = split(u"aaabbbccc!");
    EXPECT_EQ(byThirds.base, u"aaa");
    EXPECT_EQ(byThirds.remote, u"bbb");
    EXPECT_EQ(byThirds.local, u"ccc!");
    const auto capped = split(std::u16string(2000, u'x'));
    EXPECT_EQ(capped.base.size(), zendle::fuzzing::mergefuzz::kMaxUnits);
    EXPECT_EQ(capped.local.size(), zendle::fuzzing::mergefuzz::kMaxUnits);
}

}  // namespace
