// Three-way merge of note texts: the changes that lead from the base to the remote text are
// made into patches and applied to the local text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Zendle/Merger/DiffMatchPatch.h"

namespace zendle {

// What a merge produced.
struct MergeResult {
    // The local text with the remote changes applied to it; the local text unchanged when the
    // engine failed.
    std::u16string text;
    // The remote changes as patches of the base (base -> remote), in order; empty when the
    // remote text equals the base.
    Patches patches;
    // Those of `patches` that did not apply to the local text, wholly or in part (a long
    // patch is applied in pieces; one failed piece puts its patch here). Their remote edits
    // are missing from `text`.
    Patches failedPatches;
    // True when the engine threw (reported with "Err:" and the error); then `text` is the
    // local text and `failedPatches` holds every patch that was made, if any.
    bool engineFailed = false;

    // True when every remote change reached `text`.
    bool complete() const { return !engineFailed && failedPatches.empty(); }
};

class Merger {
public:
    Merger() = delete;

    // Merges with a fresh engine at its default settings: patch_make(base, remote), then
    // patch_apply to local. Never throws; on an engine error the error is reported and the
    // local text is returned unchanged.
    //   base:   the text the local edits started from
    //   remote: the base as changed on the other device
    //   local:  the base as changed locally
    static MergeResult merge(std::u16string_view base, std::u16string_view remote, std::u16string_view local);
};

}  // namespace zendle
