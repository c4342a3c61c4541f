// Access to the note store: the process-wide default configuration, opening a handle on the
// calling thread, and write transactions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Zendle/Models/Records.h"
#include "platform/objectstore/ObjectStore.h"

namespace zendle {

inline constexpr std::uint64_t rlmSchemaVersion = 14;

// The store file: "default.zstore" in the Documents directory, unless a test moved it.
std::string rlmStorePath();
// Tests: the store file to use from now on (empty: back to the default). Handles cached for
// the old file are dropped on each thread at its next open.
void setRlmStorePathForTesting(const std::string& path);

// Whether to compact the file before its first open in the process: forced, or larger than
// 20 MiB and less than 60 % in use.
bool rlmShouldCompact(bool forceCompact, std::int64_t totalBytes, std::int64_t usedBytes);

// Installs the default configuration (schema version 14, migration, compaction decision with
// `forceCompact` captured) for every later open.
void rlmConfigSchemaVer(bool forceCompact);
// The default configuration (installing it with forceCompact false when none was installed).
odb::Configuration rlmDefaultConfiguration();

// The migration step of stores below version 14 (see RlmMigration.cpp).
void migrationBlock(odb::Migration& migration, std::uint64_t oldSchemaVersion);

// A handle of the default store bound to the calling thread. A failing open is reported,
// forces compaction, shows the storage alert and is retried once; when the retry fails too the
// failure is reported and the result is null: callers skip their work.
odb::StorePtr genRlm();
// Tests: replaces the way a handle is opened (null: the object store's own open).
void setRlmOpenerForTesting(std::function<odb::StorePtr(const odb::Configuration&)> opener);

// Runs `block` inside one write transaction of `rlm` and commits it. An exception of the block
// or the commit is reported ("er: " + its description), the transaction rolled back, and the
// call returns normally.
void rlmWrite(const odb::StorePtr& rlm, const std::function<void()>& block);

// Typed look-ups and queries on a handle.
std::optional<NoteR> rlmNote(const odb::StorePtr& rlm, const std::string& id);    // managed snapshot
std::optional<MediaR> rlmMedia(const odb::StorePtr& rlm, const std::string& id);  // managed snapshot
odb::Results rlmNotes(const odb::StorePtr& rlm);
odb::Results rlmMedias(const odb::StorePtr& rlm);
// The timeline order: date, then title, then text, all descending.
std::vector<odb::SortKey> timelineSortKeys();

}  // namespace zendle
