// The cloud key-value store: a small dictionary of property-list values shared by every
// installation that points at the same cloud folder (Dirs::cloudStore()). Writes are local
// until synchronize(); synchronize() pushes them and takes in what other installations wrote,
// announcing those on the main queue with DidChangeExternallyNotification.
//
// The folder holds "kvstore.sqlite" (WAL): one row per key (removals stay as rows without a
// value) stamped with a store-wide change counter and the writer's device id, plus the last
// counter each device has taken in. An instance reads its own view: what it had taken in up to
// its last synchronize(), overlaid by its pending writes. The first synchronize() of a device
// the folder has never seen announces the existing keys with initialSyncChange; later ones
// announce other devices' changes with serverChange. On the same key the later push wins.
// Limits: a key of at most 128 bytes, at most 1024 keys, at most 1 MB in all (key bytes plus
// the stored form of the values); a write past them is refused and announced with
// quotaViolationChange (keys: the refused key). Meant for the main thread; calls are
// serialised by a mutex all the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace fnd {

class CloudKeyValueStore {
public:
    // Posted on the default notification centre, on the main queue, object: the store.
    static constexpr const char* DidChangeExternallyNotification =
        "NSUbiquitousKeyValueStoreDidChangeExternallyNotification";
    // userInfo: the reason (std::int64_t) and the changed keys (std::vector<std::string>).
    static constexpr const char* ChangeReasonKey = "NSUbiquitousKeyValueStoreChangeReasonKey";
    static constexpr const char* ChangedKeysKey = "NSUbiquitousKeyValueStoreChangedKeysKey";
    enum ChangeReason : std::int64_t { serverChange = 0, initialSyncChange = 1, quotaViolationChange = 2,
                                       accountChange = 3 };

    // The store of this process (its cloud folder read from Dirs at first use).
    static std::shared_ptr<CloudKeyValueStore> shared();
    static void resetForTesting();
    // A store over a given folder (tests make two "installations" this way).
    static std::shared_ptr<CloudKeyValueStore> open(const std::string& folder, const std::string& deviceId);

    static constexpr std::size_t kMaxKeyBytes = 128;
    static constexpr std::size_t kMaxKeys = 1024;
    static constexpr std::size_t kMaxTotalBytes = 1024 * 1024;

    std::optional<Value> object(const std::string& key) const;
    void set(const std::string& key, const Value& value);
    void remove(const std::string& key);
    ValueDict dictionaryRepresentation() const;
    // Pushes local writes and takes in other installations' changes; true on success.
    bool synchronize();
    const std::string& deviceId() const;

    // Test hook: announce `keys` as changed externally with `reason`, as the service would.
    void simulateExternalChange(ChangeReason reason, const std::vector<std::string>& keys);

    struct Impl;
    explicit CloudKeyValueStore(std::unique_ptr<Impl> impl);
    ~CloudKeyValueStore();

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace fnd
