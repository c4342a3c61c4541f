// Replays the seed corpus of the event phrase fuzz target (fuzz/corpus/calparser) through the
// target's own checks, so that every build runs it: every seed must pass them all.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/calparser_fuzz.cpp"
#include "platform/dispatch/Dispatch.h"
#include "tests/Zendle/Parsers/PhraseTestSupport.h"

namespace {

namespace fs = std::filesystem;

// fuzz/corpus/calparser of the source tree, found from this file's own path.
fs::path corpusDir() {
    const fs::path relative =
        fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "fuzz" / "corpus" / "calparser";
    if (relative.is_absolute()) return relative.lexically_normal();
    // A relative __FILE__ is relative to the folder the compiler ran in: try the folders above.
    for (fs::path dir = fs::current_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_directory(dir / relative)) return (dir / relative).lexically_normal();
        if (dir == dir.parent_path()) break;
    }
    return relative;
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CalParserCorpusTest : public zendle_test::PhraseTest {};

TEST_F(CalParserCorpusTest, EverySeedPassesTheFuzzChecks) {
    dispatch::Clock::setDate(zendle::fuzzing::calparserfuzz::kReferenceSeconds);
    const fs::path dir = corpusDir();
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << dir;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = readBytes(file);
        const auto report = zendle::fuzzing::checkCalParserInput(bytes.data(), bytes.size());
        for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
    }
}

// Inputs that are not text: invalid UTF-8, lone surrogates, NULs, nothing at all.
TEST_F(CalParserCorpusTest, BrokenInputPassesTheFuzzChecks) {
    dispatch::Clock::setDate(zendle::fuzzing::calparserfuzz::kReferenceSeconds);
    const std::vector<std::string> inputs = {
        std::string(),
        std::string("\xff\xfe\x00\xd8 3pm", 8),
        std::string("\x00\x00\x00", 3),
        std::string("\xed\xa0\x80 at 5", 8),
        std::string(300, '9'),
        std::string("1-2-3-4-5-6-7-8-9 to 10 till 11 until 12 - 1pm"),
    };
    for (const std::string& input : inputs) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
        const auto report = zendle::fuzzing::checkCalParserInput(data, input.size());
        for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
    }
}

}  // namespace
