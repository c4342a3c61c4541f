/*
 * Keeps a per-device view of a key-value dictionary shared through one SQLite database in a
 * folder, synchronised by a store-wide counter. Each public call takes the Impl mutex and works on
 * two maps: `synced` (what was taken in) and `pending` (local writes, with nullopt for removals).
 * `sizes`/`total` track the combined view for quota checks. open() builds the Impl, opens the
 * database and loads the view, then sets the weak self-pointer that change announcements rely on.
 * sync() pushes pending rows, pulls other devices' newer rows and records both counters in one
 * transaction, changing memory only after it commits.
 */
#include "platform/foundation/CloudKeyValueStore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

#include <sqlite3.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StoredValue.h"
#include "platform/foundation/Text.h"

namespace fnd {

namespace {

// ---- SQLite helpers ----

class Stmt {
public:
    // A failed prepare leaves stmt_ null; every bind then does nothing and step() reports
    // SQLITE_ERROR, so run() returns false instead of touching a null statement.
    Stmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Stmt() { sqlite3_finalize(stmt_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return stmt_ != nullptr; }
    Stmt& bind(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so the string may be a
        // temporary that is gone before step().
        if (stmt_) sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bindBlob(int i, const std::string& s) {
        if (stmt_) sqlite3_bind_blob(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bindNull(int i) {
        if (stmt_) sqlite3_bind_null(stmt_, i);
        return *this;
    }
    Stmt& bind(int i, std::int64_t n) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, n);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    // Only a statement that finishes with SQLITE_DONE counts; a SELECT that yields a row reports
    // false here.
    bool run() { return step() == SQLITE_DONE; }
    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string bytes(int col) const {
        // SQLite gives a null pointer for a NULL column and may give one for an empty blob; both
        // become an empty string.
        auto p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
        int n = sqlite3_column_bytes(stmt_, col);
        return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The id is kept in the settings directory so every run of this installation pushes under the same
// device id; unreadable or unparsable content is replaced by a fresh random id, which is written
// back to the file.
std::string deviceIdOfThisInstallation() {
    std::string path = Dirs::settings() + "/cloud-device-id";
    if (auto text = Files::read(path)) {
        if (auto id = UUID::parse(*text)) return id->uuidString();
    }
    std::string id = UUID::random().uuidString();
    Files::write(path, id);
    return id;
}

// Function-local statics, built on first call; the mutex guards creating and dropping the shared
// store.
std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<CloudKeyValueStore>& sharedStore() {
    static std::shared_ptr<CloudKeyValueStore> store;
    return store;
}

}  // namespace

struct CloudKeyValueStore::Impl {
    std::string folder;
    std::string device;
    sqlite3* db = nullptr;
    std::weak_ptr<CloudKeyValueStore> self;

    mutable std::mutex mutex;
    // What this instance has taken in from the folder (as of lastSeen), and its own writes
    // not pushed yet (nullopt: a removal).
    std::map<std::string, Value> synced;
    std::map<std::string, std::optional<Value>> pending;
    // Highest counter this device has taken in; rows above it from other devices are what the next
    // sync() pulls.
    std::int64_t lastSeen = 0;
    bool knownDevice = false;  // the folder had taken in a synchronize of this device before
    // Stored size (key bytes + stored form of the value) of each key of the view, and their sum.
    std::map<std::string, std::size_t> sizes;
    std::size_t total = 0;

    ~Impl() {
        if (db) sqlite3_close_v2(db);
    }

    bool openDatabase() {
        Files::createDirectory(folder);
        std::string path = folder + "/kvstore.sqlite";
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        // Open may still hand back a handle on failure, so it is closed and nulled; every later
        // method then sees db == nullptr and does nothing or returns false.
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            db = nullptr;
            return false;
        }
        // Waits up to 10 s for a lock held by another connection (another installation on the same
        // folder) before a statement fails with SQLITE_BUSY.
        sqlite3_busy_timeout(db, 10000);
        exec(db, "PRAGMA journal_mode=WAL");
        // kv holds one row per key with the counter and device of its last push (value NULL for a
        // removal); seen holds each device's last taken-in counter; meta holds the store-wide
        // counter under the name 'counter'.
        return exec(db,
                    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value BLOB, counter INTEGER NOT NULL, "
                    "device TEXT NOT NULL);"
                    "CREATE INDEX IF NOT EXISTS kv_counter ON kv(counter);"
                    "CREATE TABLE IF NOT EXISTS seen (device TEXT PRIMARY KEY, counter INTEGER NOT NULL);"
                    "CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value INTEGER NOT NULL);");
    }

    // A device the folder knows starts from what it had taken in (and its own rows); a new one
    // starts empty and takes everything in at its first synchronize().
    void loadView() {
        if (!db) return;
        Stmt s(db, "SELECT counter FROM seen WHERE device = ?1");
        s.bind(1, device);
        // A row in `seen` exists only after this device has committed a sync, so its absence marks
        // a device new to the folder.
        if (s.step() == SQLITE_ROW) {
            knownDevice = true;
            lastSeen = s.integer(0);
        }
        if (!knownDevice) return;
        // Removal rows (NULL value) and values that fail to decode are left out of the view; the
        // size ledger is filled together with `synced`.
        Stmt rows(db, "SELECT key, value FROM kv WHERE value IS NOT NULL AND (counter <= ?1 OR device = ?2)");
        rows.bind(1, lastSeen).bind(2, device);
        while (rows.step() == SQLITE_ROW) {
            if (auto v = decodeStoredValue(rows.bytes(1))) {
                account(rows.bytes(0), v);
                synced.insert_or_assign(rows.bytes(0), std::move(*v));
            }
        }
    }

    std::optional<Value> lookup(const std::string& key) const {
        // A pending removal is stored as nullopt and returned as such, hiding any synced value of
        // that key.
        if (auto p = pending.find(key); p != pending.end()) return p->second;
        if (auto s = synced.find(key); s != synced.end()) return s->second;
        return std::nullopt;
    }

    ValueDict view() const {
        ValueDict all = synced;
        for (const auto& [k, v] : pending) {
            if (v)
                all.insert_or_assign(k, *v);
            else
                all.erase(k);
        }
        return all;
    }

    // Keeps `sizes`/`total` in step with the view when `key` becomes `value` (nullopt: gone).
    void account(const std::string& key, const std::optional<Value>& value) {
        // Example: key "ab" whose stored form is 10 bytes records 12; setting it to a 20-byte form
        // first takes 12 off `total`, then adds 22.
        if (auto it = sizes.find(key); it != sizes.end()) {
            total -= it->second;
            sizes.erase(it);
        }
        if (value) {
            std::size_t size = key.size() + encodeStoredValue(*value).size();
            sizes.emplace(key, size);
            total += size;
        }
    }

    // Whether the view with `key` set to `value` stays within the limits.
    bool fits(const std::string& key, const Value& value) const {
        if (key.size() > kMaxKeyBytes) return false;
        auto it = sizes.find(key);
        // A new key adds one to the count: with 1024 keys held, a new key makes 1025 and is
        // refused, while replacing one of them keeps 1024 and passes.
        std::size_t count = sizes.size() + (it == sizes.end() ? 1 : 0);
        if (count > kMaxKeys) return false;
        // The old entry's size is subtracted before the new one is added, so replacing a large
        // value with a smaller one can pass even when the view is at the byte limit.
        std::size_t after = total - (it == sizes.end() ? 0 : it->second) + key.size() + encodeStoredValue(value).size();
        return after <= kMaxTotalBytes;
    }

    void announce(ChangeReason reason, std::vector<std::string> keys) {
        // Only a weak pointer goes into the queued block, so a pending announcement doesn't keep
        // the store alive; if the store is gone when the main queue runs it, nothing is posted.
        std::weak_ptr<CloudKeyValueStore> weak = self;
        dispatch::Queue::main()->async([weak, reason, keys = std::move(keys)] {
            auto store = weak.lock();
            if (!store) return;
            std::map<std::string, std::any> info{
                {ChangeReasonKey, static_cast<std::int64_t>(reason)},
                {ChangedKeysKey, keys},
            };
            NotificationCenter::defaultCenter().post(DidChangeExternallyNotification, store, std::move(info));
        });
    }

    bool sync() {
        if (!db) return false;
        // IMMEDIATE takes the write lock at the start, so two installations syncing at once run
        // one after the other and never hand out the same counter.
        if (!exec(db, "BEGIN IMMEDIATE")) return false;
        bool ok = true;
        std::int64_t counter = 0;
        {
            Stmt s(db, "SELECT value FROM meta WHERE name = 'counter'");
            // An empty meta table starts the counter at 0, so the first push gets 1.
            if (s.step() == SQLITE_ROW) counter = s.integer(0);
        }
        // Push: each pending write gets the next counter.
        for (const auto& [key, value] : pending) {
            Stmt up(db,
                    "INSERT INTO kv (key, value, counter, device) VALUES (?1, ?2, ?3, ?4) "
                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value, counter = excluded.counter, "
                    "device = excluded.device");
            // The map iterates in key order, so pending writes get consecutive counters in key
            // order; once a step fails, `ok` short-circuits the remaining runs.
            up.bind(1, key).bind(3, ++counter).bind(4, device);
            if (value)
                up.bindBlob(2, encodeStoredValue(*value));
            else
                up.bindNull(2);
            ok = ok && up.run();
        }
        // Pull: what other devices wrote since this instance last looked.
        std::vector<std::string> changed;
        std::vector<std::pair<std::string, std::optional<Value>>> incoming;  // in counter order
        if (ok) {
            // The push ran first in this transaction, so a key written here now carries this
            // device's id and is not pulled back; the device filter also skips this device's older
            // rows.
            Stmt rows(db, "SELECT key, value, counter FROM kv WHERE counter > ?1 AND device <> ?2 ORDER BY counter");
            rows.bind(1, lastSeen).bind(2, device);
            int rc;
            while ((rc = rows.step()) == SQLITE_ROW) {
                std::string key = rows.bytes(0);
                std::optional<Value> v;
                // A non-null value that fails to decode stays nullopt and is then handled like a
                // removal.
                if (!rows.isNull(1)) v = decodeStoredValue(rows.bytes(1));
                incoming.emplace_back(std::move(key), std::move(v));
                // Raising the counter to the highest pulled row keeps meta and this device's
                // `seen` entry at or above every row it has taken in.
                counter = std::max(counter, rows.integer(2));
            }
            ok = rc == SQLITE_DONE;
        }
        if (ok) {
            Stmt m(db, "INSERT INTO meta (name, value) VALUES ('counter', ?1) "
                       "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
            ok = m.bind(1, counter).run();
        }
        if (ok) {
            Stmt s(db, "INSERT INTO seen (device, counter) VALUES (?1, ?2) "
                       "ON CONFLICT(device) DO UPDATE SET counter = excluded.counter");
            ok = s.bind(1, device).bind(2, counter).run();
        }
        // On any failure the transaction is rolled back before memory changes, so `pending`,
        // `synced` and lastSeen stay as they were and the next sync() pushes the same writes
        // again.
        if (!ok || !exec(db, "COMMIT")) {
            exec(db, "ROLLBACK");
            return false;
        }
        // Sizes of pending writes were already accounted in set()/remove(), so only the maps move
        // here.
        for (auto& [key, value] : pending) {
            if (value)
                synced.insert_or_assign(key, std::move(*value));
            else
                synced.erase(key);
        }
        pending.clear();
        for (auto& [key, value] : incoming) {
            account(key, value);
            bool had = synced.count(key) > 0;
            if (value) {
                synced.insert_or_assign(key, std::move(*value));
                changed.push_back(key);
            } else {
                synced.erase(key);
                // During the first sync of a new device, a removal row for a key it never held is
                // not announced; after that, every pulled removal is.
                if (had || knownDevice) changed.push_back(key);
            }
        }
        lastSeen = counter;
        // The reason is chosen before knownDevice is set, so only the device's first successful
        // sync reports initialSyncChange.
        ChangeReason reason = knownDevice ? serverChange : initialSyncChange;
        knownDevice = true;
        if (!changed.empty()) announce(reason, std::move(changed));
        return true;
    }
};

std::shared_ptr<CloudKeyValueStore> CloudKeyValueStore::shared() {
    std::lock_guard lock(sharedMutex());
    auto& store = sharedStore();
    // Created lazily on first call; later calls return the same store until resetForTesting()
    // drops it, after which the next call opens a new one (holders of the old pointer keep it
    // alive).
    if (!store) store = open(Dirs::cloudStore(), deviceIdOfThisInstallation());
    return store;
}

void CloudKeyValueStore::resetForTesting() {
    std::lock_guard lock(sharedMutex());
    sharedStore().reset();
}

std::shared_ptr<CloudKeyValueStore> CloudKeyValueStore::open(const std::string& folder, const std::string& deviceId) {
    auto impl = std::make_unique<Impl>();
    impl->folder = folder;
    impl->device = deviceId;
    // When the database cannot be opened the store is still returned; reads and writes work in
    // memory, but synchronize() returns false.
    if (impl->openDatabase()) impl->loadView();
    // The raw pointer is taken before `impl` is moved into the store, so the weak self-pointer can
    // be set afterwards for announce().
    Impl* raw = impl.get();
    auto store = std::make_shared<CloudKeyValueStore>(std::move(impl));
    raw->self = store;
    return store;
}

CloudKeyValueStore::CloudKeyValueStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CloudKeyValueStore::~CloudKeyValueStore() = default;

std::optional<Value> CloudKeyValueStore::object(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lookup(key);
}

void CloudKeyValueStore::set(const std::string& key, const Value& value) {
    std::lock_guard lock(impl_->mutex);
    // A refused write is not stored; only its key is announced, with quotaViolationChange, on the
    // main queue.
    if (!impl_->fits(key, value)) {
        impl_->announce(quotaViolationChange, {key});
        return;
    }
    impl_->pending.insert_or_assign(key, value);
    // Accounting at write time makes `fits` check against the view including writes not yet
    // pushed.
    impl_->account(key, value);
}

void CloudKeyValueStore::remove(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    // Pushed even when this view lacks the key: another device may hold a row for it.
    impl_->pending.insert_or_assign(key, std::nullopt);
    impl_->account(key, std::nullopt);
}

ValueDict CloudKeyValueStore::dictionaryRepresentation() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->view();
}

bool CloudKeyValueStore::synchronize() {
    std::lock_guard lock(impl_->mutex);
    // The mutex is held through the whole transaction, including any busy wait, so other calls on
    // this instance block until sync() returns.
    return impl_->sync();
}

const std::string& CloudKeyValueStore::deviceId() const { return impl_->device; }

void CloudKeyValueStore::simulateExternalChange(ChangeReason reason, const std::vector<std::string>& keys) {
    std::lock_guard lock(impl_->mutex);
    // announce() only queues a block on the main queue, so observers run after this lock is
    // released.
    impl_->announce(reason, keys);
}

}  // namespace fnd
