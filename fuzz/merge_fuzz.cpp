// Fuzz target of the three-way merge and the engine under it, fed with what outside input really
// reaches: three note texts. Each input is read twice, as UTF-8 turned into UTF-16 and as raw
// UTF-16 code units (little-endian byte pairs; lone surrogates included), and each reading is
// split into base, remote and local (at the first two NUL units, else in thirds), each cut to
// kMaxUnits. Then:
//   - for (base, remote) and (base, local): diff_main's two sides rebuild both texts, and the
//     patches of the pair applied to its first text give its second, every patch placed;
//   - Merger::merge(base, remote, local) returns (never throws), the engine does not fail, the
//     failed patches are some of the patches, in order, and no patches leave local unchanged;
//   - merge(base, base, local) is local and merge(base, remote, base) is remote, both complete.
// A hang is caught by libFuzzer's per-input time limit. The checks live in checkMergeInput so that
// tests/Zendle/Merger/MergeCorpusTest.cpp runs the seed corpus through the very same code.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Zendle/Merger/DiffMatchPatch.h"
#include "Zendle/Merger/Merger.h"
#include "platform/foundation/Text.h"

namespace zendle::fuzzing {

// Every broken expectation of one input (empty when the input behaved).
struct MergeInputReport {
    std::vector<std::string> problems;
};

namespace mergefuzz {

// Each of the three texts is cut to this many units, which keeps the exact (no-deadline) diffs of
// one input well under a millisecond in a plain build.
constexpr std::size_t kMaxUnits = 512;

struct Texts {
    std::u16string base;
    std::u16string remote;
    std::u16string local;
};

inline std::string shown(std::u16string_view s) {
    std::string out = fnd::u8(s.substr(0, 60));
    return s.size() > 60 ? out + "..." : out;
}

inline std::u16string capped(std::u16string_view s) {
    return std::u16string(s.substr(0, std::min(s.size(), kMaxUnits)));
}

// base, remote, local: the units between the first two NULs as separators, else thirds.
inline Texts split(std::u16string_view units) {
    const std::size_t first = units.find(u'\0');
    const std::size_t second = first == std::u16string_view::npos ? first : units.find(u'\0', first + 1);
    if (second != std::u16string_view::npos) {
        return {capped(units.substr(0, first)), capped(units.substr(first + 1, second - first - 1)),
                capped(units.substr(second + 1))};
    }
    const std::size_t third = units.size() / 3;
    return {capped(units.substr(0, third)), capped(units.substr(third, third)), capped(units.substr(2 * third))};
}

inline DiffMatchPatch exactEngine() {
    DiffMatchPatch dmp;
    dmp.Diff_Timeout = 0;  // no deadline: results never depend on the machine's speed
    return dmp;
}

// The diff of (a, b) rebuilds both, and the patches of (a, b) turn a into b.
inline void checkPair(std::u16string_view a, std::u16string_view b, const std::string& what,
                      std::vector<std::string>& problems) {
    const DiffMatchPatch dmp = exactEngine();
    try {
        const Diffs diffs = dmp.diff_main(a, b);
        if (dmp.diff_text1(diffs) != a || dmp.diff_text2(diffs) != b) {
            problems.push_back(what + ": diff does not rebuild its texts: " + shown(a) + " | " + shown(b));
        }
        const Patches patches = dmp.patch_make(a, b);
        const PatchApplyResult applied = dmp.patch_apply(patches, a);
        const bool allPlaced = std::all_of(applied.results.begin(), applied.results.end(), [](bool ok) { return ok; });
        if (applied.text != b || !allPlaced) {
            problems.push_back(what + ": patches of (a, b) applied to a do not give b: " + shown(a) + " | " + shown(b));
        }
    } catch (const std::exception& e) {
        problems.push_back(what + ": diff, make or apply threw: " + e.what());
    }
}

// Merger::merge, caught whatever it throws.
inline bool tryMerge(const Texts& t, MergeResult& result, const std::string& what, std::vector<std::string>& problems) {
    try {
        result = Merger::merge(t.base, t.remote, t.local);
    } catch (const std::exception& e) {
        problems.push_back(what + ": merge threw: " + e.what());
        return false;
    } catch (...) {
        problems.push_back(what + ": merge threw a non-standard exception");
        return false;
    }
    if (result.engineFailed) {
        problems.push_back(what + ": the engine failed at its default settings");
        return false;
    }
    return true;
}

inline void checkMerge(const Texts& t, const std::string& what, std::vector<std::string>& problems) {
    MergeResult merged;
    if (tryMerge(t, merged, what + " merge", problems)) {
        // The failed patches are a subsequence of the patches.
        std::size_t at = 0;
        for (const Patch& failed : merged.failedPatches) {
            while (at < merged.patches.size() && !(merged.patches[at] == failed)) ++at;
            if (at == merged.patches.size()) {
                problems.push_back(what + " merge: a failed patch is not one of the patches");
                break;
            }
            ++at;
        }
        if (merged.complete() != merged.failedPatches.empty()) {
            problems.push_back(what + " merge: complete() disagrees with the failed patches");
        }
        if (merged.patches.empty() && merged.text != t.local) {
            problems.push_back(what + " merge: no remote change, yet the local text changed");
        }
        if (t.remote == t.base && !merged.patches.empty()) {
            problems.push_back(what + " merge: patches for a remote text equal to the base");
        }
    }

    // Nothing changed remotely: the local text comes back as it is.
    MergeResult localOnly;
    if (tryMerge({t.base, t.base, t.local}, localOnly, what + " merge(base, base, local)", problems) &&
        (localOnly.text != t.local || !localOnly.complete())) {
        problems.push_back(what + " merge(base, base, local) is not local: " + shown(localOnly.text));
    }
    // Nothing changed locally: every remote change applies and gives the remote text.
    MergeResult remoteOnly;
    if (tryMerge({t.base, t.remote, t.base}, remoteOnly, what + " merge(base, remote, base)", problems) &&
        (remoteOnly.text != t.remote || !remoteOnly.complete())) {
        problems.push_back(what + " merge(base, remote, base) is not remote: " + shown(remoteOnly.text) +
                           " (base " + shown(t.base) + ", remote " + shown(t.remote) + ")");
    }
}

inline void checkReading(std::u16string_view units, const std::string& what, std::vector<std::string>& problems) {
    const Texts t = split(units);
    checkPair(t.base, t.remote, what + " (base, remote)", problems);
    checkPair(t.base, t.local, what + " (base, local)", problems);
    checkMerge(t, what, problems);
}

}  // namespace mergefuzz

inline MergeInputReport checkMergeInput(const std::uint8_t* data, std::size_t size) {
    MergeInputReport report;
    const std::u16string fromUtf8 = fnd::u16(std::string_view(reinterpret_cast<const char*>(data), size));
    std::u16string raw;
    raw.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        raw.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    mergefuzz::checkReading(fromUtf8, "utf-8", report.problems);
    mergefuzz::checkReading(raw, "utf-16", report.problems);
    return report;
}

}  // namespace zendle::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zendle::fuzzing::MergeInputReport report = zendle::fuzzing::checkMergeInput(data, size);
    if (!report.problems.empty()) {
        for (const std::string& problem : report.problems) {
            std::fprintf(stderr, "merge_fuzz: %s\n", problem.c_str());
        }
        std::abort();
    }
    return 0;
}
