/*
 * Builds patches from base to remote, applies them to the local text, and maps failures of split
 * pieces back to the patches they came from; any exception leaves the local text unchanged.
 */
#include "Zendle/Merger/Merger.h"

#include <exception>
#include <string>

#include "Zendle/Utils/Report.h"

namespace zendle {

MergeResult Merger::merge(std::u16string_view base, std::u16string_view remote, std::u16string_view local) {
    MergeResult result;
    try {
        const DiffMatchPatch dmp;
        result.patches = dmp.patch_make(base, remote);
        PatchApplyResult applied = dmp.patch_apply(result.patches, local);
        // A patch is reported once, however many of its pieces failed.
        std::vector<bool> failed(result.patches.size(), false);
        for (std::size_t i = 0; i < applied.results.size(); ++i) {
            // sources[i] is the index of the patch that applied piece i was split from, so a
            // failed piece marks its whole patch.
            if (!applied.results[i] && applied.sources[i] < failed.size()) failed[applied.sources[i]] = true;
        }
        for (std::size_t i = 0; i < failed.size(); ++i) {
            if (failed[i]) result.failedPatches.push_back(result.patches[i]);
        }
        result.text = std::move(applied.text);
    } catch (const std::exception& e) {
        er(std::string("Err:") + e.what());
        result.text = std::u16string(local);
        result.engineFailed = true;
        // If patch_make threw, patches is still empty and so is this list.
        result.failedPatches = result.patches;
    }
    return result;
}

}  // namespace zendle
