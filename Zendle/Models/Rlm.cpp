#include "Zendle/Models/Rlm.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include "Zendle/Helper/Alert.h"
#include "Zendle/Helper/DataDir.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Report.h"

namespace zendle {

namespace {

std::mutex gConfigMutex;
std::optional<odb::Configuration> gConfig;
std::string gTestPath;
std::function<odb::StorePtr(const odb::Configuration&)> gOpener;

odb::StorePtr openStore(const odb::Configuration& config) {
    std::function<odb::StorePtr(const odb::Configuration&)> opener;
    {
        std::lock_guard<std::mutex> lock(gConfigMutex);
        opener = gOpener;
    }
    if (opener) return opener(config);
    // Each thread keeps its handle of a file, so that an operation's open is cheap.
    thread_local std::map<std::string, odb::StorePtr> cache;
    auto it = cache.find(config.path);
    if (it != cache.end() && it->second && !it->second->isInvalidated() &&
        it->second->configuration().schemaVersion == config.schemaVersion)
        return it->second;
    auto store = odb::Store::open(config);
    if (it == cache.end()) cache.clear();  // a test moved the store: drop the old file's handle
    cache[config.path] = store;
    return store;
}

// The description of the exception being handled, whatever its kind: blocks may throw the
// helpers' Err, a platform error or any standard exception.
std::string currentExceptionDescription() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (const fnd::Error& e) {
        return desc(e);
    } catch (Err e) {
        return desc(toError(e));
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

std::string rlmStorePath() {
    {
        std::lock_guard<std::mutex> lock(gConfigMutex);
        if (!gTestPath.empty()) return gTestPath;
    }
    return docDirPath() + "default.zstore";
}

void setRlmStorePathForTesting(const std::string& path) {
    std::lock_guard<std::mutex> lock(gConfigMutex);
    gTestPath = path;
    if (gConfig) gConfig->path = path.empty() ? docDirPath() + "default.zstore" : path;
}

void setRlmOpenerForTesting(std::function<odb::StorePtr(const odb::Configuration&)> opener) {
    std::lock_guard<std::mutex> lock(gConfigMutex);
    gOpener = std::move(opener);
}

bool rlmShouldCompact(bool forceCompact, std::int64_t totalBytes, std::int64_t usedBytes) {
    if (forceCompact) return true;
    if (totalBytes < 20 * 1024 * 1024 + 1) return false;
    return static_cast<double>(usedBytes) / static_cast<double>(totalBytes) < 0.6;
}

void rlmConfigSchemaVer(bool forceCompact) {
    odb::Configuration c;
    c.path = rlmStorePath();
    c.schemaVersion = rlmSchemaVersion;
    c.schema = rlmSchema();
    c.migrationBlock = [](odb::Migration& m, std::uint64_t old) { migrationBlock(m, old); };
    c.shouldCompactOnLaunch = [forceCompact](std::uint64_t total, std::uint64_t used) {
        return rlmShouldCompact(forceCompact, static_cast<std::int64_t>(total), static_cast<std::int64_t>(used));
    };
    std::lock_guard<std::mutex> lock(gConfigMutex);
    gConfig = std::move(c);
}

odb::Configuration rlmDefaultConfiguration() {
    {
        std::lock_guard<std::mutex> lock(gConfigMutex);
        if (gConfig) return *gConfig;
    }
    rlmConfigSchemaVer(false);
    std::lock_guard<std::mutex> lock(gConfigMutex);
    return *gConfig;
}

odb::StorePtr genRlm() {
    odb::StorePtr rlm;
    try {
        rlm = openStore(rlmDefaultConfiguration());
    } catch (...) {
        er(currentExceptionDescription(), VeskErrorDomain::realm);
        rlmConfigSchemaVer(true);
        // The object store decides compaction once per file and process, at the first open, so
        // the forced compaction is done here before the retry.
        odb::Store::compact(rlmStorePath());
        show(loc("DeviceStorageAlmostFull"), loc("PleaseFreeUpDeviceStorage"), loc("OK"));
        try {
            rlm = openStore(rlmDefaultConfiguration());
        } catch (...) {
            er("store could not be opened: " + currentExceptionDescription(), VeskErrorDomain::realm);
            return nullptr;
        }
    }
    // Keep the store's folder to its owner (the desktop's form of file protection); a failure
    // is ignored.
    if (rlm) {
        const std::string& path = rlm->path();
        auto slash = path.find_last_of('/');
        if (slash != std::string::npos && slash > 0) ::chmod(path.substr(0, slash).c_str(), 0700);
    }
    return rlm;
}

void rlmWrite(const odb::StorePtr& rlm, const std::function<void()>& block) {
    if (!rlm) return;
    // Only a transaction begun here is rolled back: a call that could not begin one (nested in
    // another write, or on the wrong thread) must not cancel someone else's.
    bool began = false;
    try {
        rlm->beginWrite();
        began = true;
        block();
        rlm->commitWrite();
    } catch (...) {
        er(currentExceptionDescription(), VeskErrorDomain::realm);
        try {
            if (began && rlm->isInWriteTransaction()) rlm->cancelWrite();
        } catch (...) {
            er(currentExceptionDescription(), VeskErrorDomain::realm);
        }
    }
}

std::optional<NoteR> rlmNote(const odb::StorePtr& rlm, const std::string& id) {
    if (!rlm) return std::nullopt;
    if (auto o = rlm->object(NoteR::className, id)) return NoteR::fromObject(*o);
    return std::nullopt;
}

std::optional<MediaR> rlmMedia(const odb::StorePtr& rlm, const std::string& id) {
    if (!rlm) return std::nullopt;
    if (auto o = rlm->object(MediaR::className, id)) return MediaR::fromObject(*o);
    return std::nullopt;
}

odb::Results rlmNotes(const odb::StorePtr& rlm) { return rlm->objects(NoteR::className); }
odb::Results rlmMedias(const odb::StorePtr& rlm) { return rlm->objects(MediaR::className); }

std::vector<odb::SortKey> timelineSortKeys() {
    return {{"date", false}, {"title", false}, {"text", false}};
}

}  // namespace zendle
