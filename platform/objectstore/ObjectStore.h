// The embedded object database: typed records with a text primary key "id", kept in one
// SQLite file (write-ahead log, durable commits), with per-thread handles, write
// transactions, live filtered and sorted results, and change observation on the main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Predicate.h"
#include "platform/foundation/Value.h"

namespace odb {

enum class PropertyType { text, integer, real, boolean, date, data };

struct Property {
    std::string name;
    PropertyType type = PropertyType::text;
    bool optional = false;
    bool indexed = false;
};

// One record type. The primary key "id" (text) is added when not listed.
struct ObjectSchema {
    std::string name;
    std::vector<Property> properties;
    // Indexes over several columns, each a list of property names (and "_odb_rev", the
    // record's change counter) in index order, e.g. {"deleteDate", "date", "_odb_rev", "id"}.
    // An index holding every column a query reads answers it without touching the records.
    // A store gains or drops these on open, without a schema version change.
    std::vector<std::vector<std::string>> compoundIndexes;
    const Property* property(const std::string& name) const;
};

struct Schema {
    std::vector<ObjectSchema> types;
    const ObjectSchema* type(const std::string& name) const;
};

class Store;
using StorePtr = std::shared_ptr<Store>;
class Migration;

// A record: managed (bound to a store handle and its row) or detached (a plain copy that may
// cross threads). Writing a managed object requires a write transaction.
class Object {
public:
    Object(std::string type, fnd::ValueDict values = {});
    const std::string& typeName() const { return type_; }
    std::string primaryKey() const;
    fnd::Value get(const std::string& key) const;
    void set(const std::string& key, fnd::Value value);
    bool isManaged() const { return store_ != nullptr; }
    // Managed: the row is gone, the handle was invalidated or closed. Detached: false.
    bool isInvalidated() const;
    // All values (managed: read from the store now).
    fnd::ValueDict values() const;
    Object detached() const;

private:
    friend class Store;
    friend class Migration;
    friend class Results;
    std::string type_;
    fnd::ValueDict values_;  // detached values, or the primary key of a managed object
    std::string id_;
    StorePtr store_;
    std::uint64_t generation_ = 0;
};

struct SortKey {
    std::string key;
    bool ascending = true;
};

// A change delivered to an observer: initial, update (old-result deletions, new-result
// insertions, old-result modifications) or error.
struct Change {
    enum class Kind { initial, update, error };
    Kind kind = Kind::initial;
    std::vector<std::size_t> deletions, insertions, modifications;
    std::optional<fnd::Error> error;
};

// Stops delivery when released (or on stop()).
class NotificationToken {
public:
    explicit NotificationToken(std::function<void()> stop) : stop_(std::move(stop)) {}
    ~NotificationToken() { stop(); }
    NotificationToken(const NotificationToken&) = delete;
    NotificationToken& operator=(const NotificationToken&) = delete;
    void stop() {
        if (stop_) std::exchange(stop_, nullptr)();
    }

private:
    std::function<void()> stop_;
};
using NotificationTokenPtr = std::shared_ptr<NotificationToken>;

struct ResultsState;

// Objects of one type, filtered and sorted; live: re-queried lazily after any change.
class Results {
public:
    Results filter(fnd::PredicatePtr predicate) const;  // AND with the current filter
    Results sorted(std::vector<SortKey> keys) const;
    std::size_t count() const;
    Object operator[](std::size_t index) const;  // out of range: fnd::Exception
    std::optional<Object> first() const;
    std::optional<Object> last() const;
    std::vector<Object> all() const;

    class Iterator {
    public:
        Iterator(const Results* r, std::size_t i) : r_(r), i_(i) {}
        Object operator*() const { return (*r_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return i_ != o.i_; }

    private:
        const Results* r_;
        std::size_t i_;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, count()); }

    // Delivers an initial call and then one per commit that touched the results, on the main
    // loop. Must be called on a main-thread handle.
    NotificationTokenPtr observe(std::function<void(const Change&)> block) const;

private:
    friend class Store;
    explicit Results(std::shared_ptr<ResultsState> s) : s_(std::move(s)) {}
    std::shared_ptr<ResultsState> s_;
};

struct Configuration {
    std::string path;  // the SQLite file
    std::uint64_t schemaVersion = 0;
    Schema schema;
    std::function<void(Migration&, std::uint64_t oldSchemaVersion)> migrationBlock;
    // Decided once per file and process, at the first open: (totalBytes, usedBytes).
    std::function<bool(std::uint64_t totalBytes, std::uint64_t usedBytes)> shouldCompactOnLaunch;
};

// Access to old and new records while the schema version rises.
class Migration {
public:
    std::uint64_t oldSchemaVersion() const { return oldVersion_; }
    const Schema& oldSchema() const { return oldSchema_; }
    // Every record of `type` as stored before (read-only) and its new form (writable; null
    // when the type no longer exists).
    void enumerateObjects(const std::string& type,
                          const std::function<void(const fnd::ValueDict& oldObject, Object* newObject)>& block);
    // Moves values of `from` into `to` (a property of the new schema).
    void renameProperty(const std::string& type, const std::string& from, const std::string& to);
    void deleteObject(const Object& newObject);

private:
    friend class Store;
    Migration(StorePtr s, Schema old, std::uint64_t v) : store_(std::move(s)), oldSchema_(std::move(old)), oldVersion_(v) {}
    StorePtr store_;
    Schema oldSchema_;
    std::uint64_t oldVersion_;
};

struct StoreImpl;

class Store : public std::enable_shared_from_this<Store> {
public:
    // A handle bound to the calling thread (one per thread and file). Throws fnd::Exception on
    // a bad schema, a stored version above the configured one, or a file that cannot open.
    static StorePtr open(const Configuration& config);
    // Compacts the file now (no handle may be in a write transaction); false on failure.
    static bool compact(const std::string& path);
    ~Store();

    const Configuration& configuration() const;
    const std::string& path() const;

    void beginWrite();
    void commitWrite();
    void cancelWrite();
    bool isInWriteTransaction() const;
    // Runs `block` in a write transaction: commits, or cancels and rethrows on an exception.
    void write(const std::function<void()>& block);

    std::optional<Object> object(const std::string& type, const std::string& primaryKey);
    // Inserts, or (update) overwrites every property of an existing record. Returns the managed object.
    Object add(const Object& object, bool update = true);
    // Inserts from fields (missing ones default), or (update) changes only the named fields.
    Object create(const std::string& type, const fnd::ValueDict& fields, bool update = true);
    void remove(const Object& object);
    void removeAll(const std::string& type);
    Results objects(const std::string& type);

    // Drops the read state: managed objects from before report invalidated; a write in
    // progress is cancelled.
    void invalidate();
    bool isInvalidated() const;

    struct Sizes {
        std::uint64_t totalBytes = 0, usedBytes = 0;
    };
    Sizes sizes();

    // Internal (results and objects).
    void checkThread() const;
    std::uint64_t generation() const;
    StoreImpl& impl() { return *impl_; }

private:
    friend class Object;
    friend class Migration;
    friend struct ResultsState;
    Store();
    std::unique_ptr<StoreImpl> impl_;
};

}  // namespace odb
