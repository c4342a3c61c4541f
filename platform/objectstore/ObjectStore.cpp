/*
 * Keeps typed objects in a SQLite file, one table per schema type with a text "id" primary key and
 * an "_odb_rev" revision column that is bumped on each row write. Store::open checks the schema,
 * may vacuum the file once per process, then in one immediate transaction adds tables and columns,
 * runs the migration block and records the schema. Managed Objects hold only a store, an id and a
 * generation, and read or write their row on each call; a handle serves only the thread that
 * opened it. Results sort rows in memory and re-query only when something moved, and observers
 * diff successive row lists on the main loop.
 */
#include "platform/objectstore/ObjectStore.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

#include <sqlite3.h>

#include "platform/dispatch/Dispatch.h"

namespace odb {

namespace {

// Every error raised in this file goes through here, so callers see one exception name;
// checkThread throws the same name directly.
[[noreturn]] void fail(const std::string& reason) { throw fnd::Exception("ObjectStoreException", reason); }

// Besides the character rules, names starting "_odb" are refused because the store's own tables
// and columns use that prefix. Example: "a_1" passes, while "2d", "_odbx" and any name holding a
// double quote fail; the last matters because q() does not escape quotes.
bool isIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 128 || s.rfind("_odb", 0) == 0) return false;
    // The casts to unsigned char keep bytes above 127 out of the undefined negative range of the
    // <cctype> functions.
    if (!(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Adds quotes without doubling inner ones, so it is used only on names that passed isIdentifier,
// and on index names built from them.
std::string q(const std::string& name) { return "\"" + name + "\""; }

// Booleans are stored as 0/1 integers and dates as REAL seconds since 1970, matching Stmt::bind
// and Stmt::value.
const char* sqlType(PropertyType t) {
    switch (t) {
        case PropertyType::text: return "TEXT";
        case PropertyType::integer:
        case PropertyType::boolean: return "INTEGER";
        case PropertyType::real:
        case PropertyType::date: return "REAL";
        case PropertyType::data: return "BLOB";
    }
    // Reached only for a PropertyType value outside the listed cases, such as an unexpected ptype
    // integer read back from _odb_props.
    return "BLOB";
}

// Constant defaults for non-optional columns (never outside text).
const char* sqlDefault(PropertyType t) {
    // The literal is pasted into DDL and UPDATE text, and it reads back like defaultValue below:
    // '' is the empty text, X'' the empty blob, and 0 serves integer, real, false and the 1970
    // date.
    switch (t) {
        case PropertyType::text: return "''";
        case PropertyType::data: return "X''";
        default: return "0";
    }
}

// This is the value bound by insertOrUpdate for a property missing from the given fields; an
// optional property gets null.
fnd::Value defaultValue(const Property& p) {
    if (p.optional) return {};
    switch (p.type) {
        case PropertyType::text: return std::string();
        case PropertyType::integer: return 0;
        case PropertyType::real: return 0.0;
        case PropertyType::boolean: return false;
        case PropertyType::date: return fnd::DateValue{0};
        case PropertyType::data: return fnd::DataValue{};
    }
    return {};
}

// The value as stored for `p`; throws on a kind that does not fit.
fnd::Value coerce(const Property& p, const fnd::Value& v) {
    if (v.isNull()) {
        if (!p.optional) fail("property '" + p.name + "' cannot be null");
        return v;
    }
    // Accepted widenings: a bool to an integer 1/0, an integer to a real, an integer to a bool
    // (non-zero is true), and a double to a date in seconds. Example: true given for an integer
    // property is stored as 1.
    switch (p.type) {
        case PropertyType::text:
            if (v.asText()) return v;
            break;
        case PropertyType::integer:
            if (v.asInt()) return v;
            if (v.asBool()) return *v.asBool() ? 1 : 0;
            break;
        case PropertyType::real:
            if (v.asDouble()) return v;
            if (v.asInt()) return static_cast<double>(*v.asInt());
            break;
        case PropertyType::boolean:
            if (v.asBool()) return v;
            if (v.asInt()) return *v.asInt() != 0;
            break;
        case PropertyType::date:
            if (v.asDate()) return v;
            if (v.asDouble()) return fnd::DateValue{*v.asDouble()};
            break;
        case PropertyType::data:
            if (v.asData()) return v;
            break;
    }
    // Reached when no case returned, e.g. text given for an integer property or an integer given
    // for a date.
    fail("wrong value kind for property '" + p.name + "'");
}

// Owns one prepared statement; a failed prepare throws with SQLite's message, and copying is
// deleted so the statement is finalised exactly once.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    sqlite3* db;
    Stmt(sqlite3* d, const std::string& sql) : db(d) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) fail(std::string("SQL error: ") + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    // Parameter indices start at 1. Booleans are tested before integers and bound as 0/1. Text and
    // blobs are bound with SQLITE_TRANSIENT, so SQLite takes its own copy and the Value may go
    // away before step().
    void bind(int i, const fnd::Value& v) {
        int rc = SQLITE_OK;
        if (v.isNull()) rc = sqlite3_bind_null(s, i);
        else if (auto b = v.asBool()) rc = sqlite3_bind_int64(s, i, *b ? 1 : 0);
        else if (auto n = v.asInt()) rc = sqlite3_bind_int64(s, i, *n);
        else if (auto d = v.asDouble()) rc = sqlite3_bind_double(s, i, *d);
        else if (auto t = v.asText()) rc = sqlite3_bind_text(s, i, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
        else if (auto dt = v.asDate()) rc = sqlite3_bind_double(s, i, dt->secondsSince1970);
        else if (auto da = v.asData()) rc = sqlite3_bind_blob(s, i, da->bytes.data(), static_cast<int>(da->bytes.size()), SQLITE_TRANSIENT);
        else fail("collections cannot be stored");
        if (rc != SQLITE_OK) fail("bind failed");
    }
    // A row gives true and completion gives false; any other code, such as SQLITE_BUSY after the
    // busy timeout or a constraint failure, throws.
    bool step() {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(std::string("SQL error: ") + sqlite3_errmsg(db));
    }
    // column_text is read before column_bytes, and the length comes from the byte count, so
    // embedded NUL bytes are kept; a NULL column gives an empty string.
    std::string text(int c) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, c))) : std::string();
    }
    std::int64_t integer(int c) { return sqlite3_column_int64(s, c); }
    // Decodes by the schema's property type rather than by SQLite's storage class; NULL becomes a
    // null Value for every type, and any non-zero integer reads as true.
    fnd::Value value(int c, PropertyType t) {
        if (sqlite3_column_type(s, c) == SQLITE_NULL) return {};
        switch (t) {
            case PropertyType::text: return text(c);
            case PropertyType::integer: return static_cast<long long>(integer(c));
            case PropertyType::real: return sqlite3_column_double(s, c);
            case PropertyType::boolean: return integer(c) != 0;
            case PropertyType::date: return fnd::DateValue{sqlite3_column_double(s, c)};
            case PropertyType::data: {
                auto p = static_cast<const char*>(sqlite3_column_blob(s, c));
                return fnd::DataValue{p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, c))) : std::string()};
            }
        }
        return {};
    }
};

// Runs SQL that returns no rows, possibly several statements; SQLite's message is copied and freed
// before the throw.
void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown";
        sqlite3_free(err);
        fail("SQL error: " + msg);
    }
}

// Works on a copy, so the caller's schema is untouched. Type names and property names within a
// type must be unique identifiers.
Schema normalised(const Schema& in) {
    Schema out = in;
    std::set<std::string> names;
    for (auto& t : out.types) {
        if (!isIdentifier(t.name) || !names.insert(t.name).second) fail("bad type name '" + t.name + "'");
        std::set<std::string> props;
        bool hasId = false;
        for (auto& p : t.properties) {
            if (!isIdentifier(p.name) || !props.insert(p.name).second) fail("bad property name '" + p.name + "'");
            if (p.name == "id") {
                // An "id" must be a non-optional text property, because every table declares it as
                // its TEXT PRIMARY KEY NOT NULL.
                if (p.type != PropertyType::text || p.optional) fail("primary key 'id' must be non-optional text");
                hasId = true;
            }
        }
        // A schema without "id" gets one as the first property: non-optional and not indexed.
        if (!hasId) t.properties.insert(t.properties.begin(), Property{"id", PropertyType::text, false, false});
        std::set<std::vector<std::string>> indexes;
        for (auto& columns : t.compoundIndexes) {
            std::set<std::string> seen;
            for (auto& c : columns)
                if ((c != "_odb_rev" && !t.property(c)) || !seen.insert(c).second)
                    fail("bad column '" + c + "' in an index of '" + t.name + "'");
            // An empty column list, or the same list given twice for one type, is refused.
            if (columns.empty() || !indexes.insert(columns).second) fail("bad compound index of '" + t.name + "'");
        }
    }
    return out;
}

// The store's own indexes (name, CREATE statement) for a schema. Single-property indexes are
// named "_odbidx_<type>_<property>"; compound ones join type and columns with '.', which no
// identifier holds, so no two names meet. The statement is kept as SQLite keeps it in
// sqlite_master, so an index already there can be recognised by its text.
std::vector<std::pair<std::string, std::string>> wantedIndexes(const Schema& schema) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& t : schema.types) {
        // "id" is skipped because the primary key already has its own index. Example: type Task
        // with indexed property due gives "_odbidx_Task_due"; compound (due, _odb_rev) gives
        // "_odbidx_Task.due._odb_rev".
        for (auto& p : t.properties)
            if (p.indexed && p.name != "id") {
                std::string name = "_odbidx_" + t.name + "_" + p.name;
                out.emplace_back(name, "CREATE INDEX " + q(name) + " ON " + q(t.name) + " (" + q(p.name) + ")");
            }
        for (auto& columns : t.compoundIndexes) {
            std::string name = "_odbidx_" + t.name, list;
            for (auto& c : columns) {
                name += "." + c;
                list += (list.empty() ? "" : ", ") + q(c);
            }
            out.emplace_back(name, "CREATE INDEX " + q(name) + " ON " + q(t.name) + " (" + list + ")");
        }
    }
    return out;
}

// gLaunchMutex guards gLaunched, so the compaction decision for a path is taken at most once per
// process, even when several threads open it at the same time.
std::mutex gLaunchMutex;
std::set<std::string> gLaunched;  // files whose compaction was decided in this process

}  // namespace

// Linear search by name; the returned pointer stays valid while the vector is not changed.
const Property* ObjectSchema::property(const std::string& n) const {
    for (auto& p : properties)
        if (p.name == n) return &p;
    return nullptr;
}
const ObjectSchema* Schema::type(const std::string& n) const {
    for (auto& t : types)
        if (t.name == n) return &t;
    return nullptr;
}

// Per-handle state. `generation` is bumped by invalidate so managed Objects made earlier stop
// working; `changes` exists because SQLite's data_version does not move for this connection's own
// writes; `rev` is loaded from _odb_meta at the start of a write, raised per row written and saved
// before commit.
struct StoreImpl {
    Configuration config;
    sqlite3* db = nullptr;
    std::thread::id owner;
    bool inWrite = false;
    bool invalidated = false;
    std::uint64_t generation = 1;
    std::uint64_t changes = 0;  // local writes, commits and rollbacks
    std::int64_t rev = 0;       // row revision counter during a write

    const ObjectSchema& type(const std::string& name) const {
        auto t = config.schema.type(name);
        if (!t) fail("unknown type '" + name + "'");
        return *t;
    }
    void requireWrite() const {
        if (!inWrite) fail("cannot modify objects outside a write transaction");
    }
    // Statements run often, prepared once per handle. A user resets its statement when done
    // (ResetOnExit), so no read stays open between calls.
    std::map<std::string, std::unique_ptr<Stmt>> prepared;
    Stmt& cached(const std::string& sql) {
        // Keyed by the SQL text, so row() keeps one statement per type; bindings are cleared on
        // every fetch, and resetting is left to ResetOnExit.
        auto& slot = prepared[sql];
        if (!slot) slot = std::make_unique<Stmt>(db, sql);
        sqlite3_clear_bindings(slot->s);
        return *slot;
    }
    struct ResetOnExit {
        Stmt& st;
        // Runs on scope exit even when an exception is thrown, after the return expression has
        // been read, so the value returned from a reset statement is already copied out.
        ~ResetOnExit() { sqlite3_reset(st.s); }
    };

    // data_version changes when another connection has committed to the file since this handle
    // last looked; refresh() compares it against its stamp.
    std::int64_t dataVersion() {
        Stmt& st = cached("PRAGMA data_version");
        ResetOnExit done{st};
        st.step();
        return st.integer(0);
    }
    bool exists(const ObjectSchema& t, const std::string& id) {
        Stmt st(db, "SELECT 1 FROM " + q(t.name) + " WHERE \"id\" = ?");
        st.bind(1, id);
        return st.step();
    }
    // Example: a type with id, title and done, given {title:"x"}, binds id, the new rev, "x" and
    // false. Keys outside the schema are ignored. With `all` set, a conflicting row has every
    // column overwritten, as add() needs; otherwise only its revision is set, and the SET list
    // never ends up empty.
    void insertOrUpdate(const ObjectSchema& t, const std::string& id, const fnd::ValueDict& values, bool all) {
        ++changes;
        std::string cols = "\"id\", \"_odb_rev\"", marks = "?, ?", sets = "\"_odb_rev\" = excluded.\"_odb_rev\"";
        std::vector<fnd::Value> binds{id, static_cast<long long>(++rev)};
        for (auto& p : t.properties) {
            if (p.name == "id") continue;
            auto it = values.find(p.name);
            cols += ", " + q(p.name);
            marks += ", ?";
            binds.push_back(it == values.end() ? defaultValue(p) : coerce(p, it->second));
            if (all) sets += ", " + q(p.name) + " = excluded." + q(p.name);
        }
        Stmt st(db, "INSERT INTO " + q(t.name) + " (" + cols + ") VALUES (" + marks + ") ON CONFLICT(\"id\") DO UPDATE SET " + sets);
        for (std::size_t i = 0; i < binds.size(); ++i) st.bind(static_cast<int>(i + 1), binds[i]);
        st.step();
    }
    // Unknown keys throw before any SQL runs, and "id" keys are skipped. The revision is always
    // bumped, so observers see a modification. Bindings go rev first, then the fields, then the id
    // for the WHERE clause; a missing row makes the UPDATE change nothing without an error.
    void updateFields(const ObjectSchema& t, const std::string& id, const fnd::ValueDict& fields) {
        ++changes;
        std::string sets = "\"_odb_rev\" = ?";
        std::vector<fnd::Value> binds{static_cast<long long>(++rev)};
        for (auto& [k, v] : fields) {
            if (k == "id") continue;
            auto p = t.property(k);
            if (!p) fail("unknown property '" + k + "' of '" + t.name + "'");
            sets += ", " + q(p->name) + " = ?";
            binds.push_back(coerce(*p, v));
        }
        binds.push_back(id);
        Stmt st(db, "UPDATE " + q(t.name) + " SET " + sets + " WHERE \"id\" = ?");
        for (std::size_t i = 0; i < binds.size(); ++i) st.bind(static_cast<int>(i + 1), binds[i]);
        st.step();
    }
    std::optional<fnd::ValueDict> row(const ObjectSchema& t, const std::string& id) {
        Stmt& st = cached("SELECT * FROM " + q(t.name) + " WHERE \"id\" = ?");
        ResetOnExit done{st};
        st.bind(1, id);
        if (!st.step()) return std::nullopt;
        return decodeRow(st, t);
    }
    // Only columns that are properties of `t` are kept, so _odb_rev, rowid and columns left over
    // from another schema are dropped; migration relies on this when it decodes with the old
    // schema.
    fnd::ValueDict decodeRow(Stmt& st, const ObjectSchema& t) {
        fnd::ValueDict out;
        int n = sqlite3_column_count(st.s);
        for (int c = 0; c < n; ++c) {
            std::string name = sqlite3_column_name(st.s, c);
            if (auto p = t.property(name)) out[name] = st.value(c, p->type);
        }
        return out;
    }
    void createTable(const ObjectSchema& t) {
        // "id" and "_odb_rev" are always the first two columns; the id's own property entry is
        // skipped in the loop.
        std::string sql = "CREATE TABLE IF NOT EXISTS " + q(t.name) + " (\"id\" TEXT PRIMARY KEY NOT NULL, \"_odb_rev\" INTEGER NOT NULL DEFAULT 0";
        for (auto& p : t.properties)
            if (p.name != "id") sql += ", " + columnDef(p);
        exec(db, sql + ")");
    }
    // Optional columns have no default and so start as NULL. Example: a non-optional boolean
    // "done" gives "done" INTEGER DEFAULT 0, and ALTER TABLE ADD COLUMN then fills existing rows
    // with 0.
    static std::string columnDef(const Property& p) {
        return q(p.name) + " " + sqlType(p.type) + (p.optional ? std::string() : std::string(" DEFAULT ") + sqlDefault(p.type));
    }
    // Creates the schema's indexes that are missing.
    void createIndexes() {
        // Matches by name only; an index with the right name but a stale definition has already
        // been dropped by dropUnwantedIndexes, which open runs first.
        for (auto& [name, sql] : wantedIndexes(config.schema)) {
            Stmt st(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
            st.bind(1, name);
            if (!st.step()) exec(db, sql);
        }
    }
    // Drops the store's indexes that the schema no longer has in the same form (an index on a
    // column must go before the column can), keeping the others: building an index reads the
    // whole table.
    void dropUnwantedIndexes() {
        std::set<std::pair<std::string, std::string>> wanted;
        for (auto& w : wantedIndexes(config.schema)) wanted.insert(w);
        std::vector<std::string> names;
        {
            // Only names with the 8-character "_odbidx_" prefix are considered, so indexes made by
            // other means stay. Names are gathered in this block and dropped after it, so the
            // SELECT over sqlite_master has finished before DROP changes that table.
            Stmt st(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND substr(name, 1, 8) = '_odbidx_'");
            while (st.step())
                if (!wanted.count({st.text(0), st.text(1)})) names.push_back(st.text(0));
        }
        for (auto& n : names) {
            std::string quoted = "\"";
            // Names read back from the file are not guaranteed to be identifiers, so embedded
            // quotes are doubled here instead of going through q().
            for (char c : n) quoted += (c == '"') ? std::string("\"\"") : std::string(1, c);
            exec(db, "DROP INDEX IF EXISTS " + quoted + "\"");
        }
    }
    std::set<std::string> columns(const std::string& table) {
        std::set<std::string> out;
        Stmt st(db, "SELECT name FROM pragma_table_info(?)");
        st.bind(1, table);
        while (st.step()) out.insert(st.text(0));
        return out;
    }
    // Rewrites the property rows in schema order, which storedSchema reads back by rowid. Only
    // types and properties are recorded; compound indexes are recognised from sqlite_master
    // instead.
    void writeSchemaMeta() {
        exec(db, "DELETE FROM _odb_props");
        for (auto& t : config.schema.types)
            for (auto& p : t.properties) {
                Stmt st(db, "INSERT INTO _odb_props (type, name, ptype, optional, indexed) VALUES (?, ?, ?, ?, ?)");
                st.bind(1, t.name);
                st.bind(2, p.name);
                st.bind(3, static_cast<int>(p.type));
                st.bind(4, p.optional);
                st.bind(5, p.indexed);
                st.step();
            }
        Stmt st(db, "INSERT OR REPLACE INTO _odb_meta (key, value) VALUES ('version', ?)");
        st.bind(1, static_cast<long long>(config.schemaVersion));
        st.step();
    }
    // A file that has never stored a revision starts at 0.
    std::int64_t storedRev() {
        Stmt st(db, "SELECT value FROM _odb_meta WHERE key = 'rev'");
        return st.step() ? st.integer(0) : 0;
    }
    void storeRev() {
        Stmt st(db, "INSERT OR REPLACE INTO _odb_meta (key, value) VALUES ('rev', ?)");
        st.bind(1, static_cast<long long>(rev));
        st.step();
    }
    // Types appear in the order of their first row; column values follow the Property order name,
    // type, optional, indexed used when writing them.
    Schema storedSchema() {
        Schema s;
        Stmt st(db, "SELECT type, name, ptype, optional, indexed FROM _odb_props ORDER BY rowid");
        while (st.step()) {
            std::string tn = st.text(0);
            auto t = std::find_if(s.types.begin(), s.types.end(), [&](auto& x) { return x.name == tn; });
            if (t == s.types.end()) t = s.types.insert(s.types.end(), ObjectSchema{tn, {}});
            t->properties.push_back(Property{st.text(1), static_cast<PropertyType>(st.integer(2)), st.integer(3) != 0, st.integer(4) != 0});
        }
        return s;
    }
};

// ---- Commit signal: observers on the main loop ------------------------------------------

// The records of a result: primary keys (in one buffer, so a large result costs no allocation
// per row) and change counters as read, and the order of the result over them.
struct RowList {
    std::string idBytes;
    std::vector<std::size_t> idEnds;
    std::vector<std::int64_t> revs;
    std::vector<std::size_t> order;  // position in the result -> row as read

    std::size_t size() const { return order.size(); }
    std::string_view id(std::size_t position) const {
        std::size_t row = order[position], begin = row == 0 ? 0 : idEnds[row - 1];
        return std::string_view(idBytes).substr(begin, idEnds[row] - begin);
    }
    std::int64_t rev(std::size_t position) const { return revs[order[position]]; }
};

// Results, filters, sorts and observers each hold their own copy of this state. `valid` together
// with the three stamps tells refresh() whether `rows` still matches the file.
struct ResultsState {
    StorePtr store;
    std::string type;
    fnd::PredicatePtr predicate;
    std::vector<SortKey> sorts;
    bool valid = false;
    std::uint64_t stampChanges = 0, stampGeneration = 0;
    std::int64_t stampVersion = 0;
    RowList rows;

    // Re-queries when local writes or rollbacks on this handle (changes), commits by other
    // connections (data_version), or invalidate (generation) have moved. data_version is read on
    // every call. A query that throws leaves the stamps and rows as they were.
    void refresh() {
        store->checkThread();
        auto& im = store->impl();
        auto version = im.dataVersion();
        if (valid && stampChanges == im.changes && stampVersion == version && stampGeneration == im.generation) return;
        query();
        valid = true;
        stampChanges = im.changes;
        stampVersion = version;
        stampGeneration = im.generation;
    }
    // A column value in SQLite's order (BINARY collation): NULL, then numbers by value (an
    // integer and a real compared as numbers), then texts, then blobs, both byte by byte with
    // the shorter first on a common prefix. Text and blob bytes are held elsewhere.
    struct SortValue {
        int kind = SQLITE_NULL;
        std::int64_t integer = 0;
        double real = 0;
        std::string_view bytes;
    };
    // Reads column `c`; text and blob bytes are appended to `arena` and `bytes` is left empty
    // (the arena may still grow): bind() points it at the arena once reading is over.
    struct StoredValue {
        int kind = SQLITE_NULL;
        std::int64_t integer = 0;
        double real = 0;
        std::size_t offset = 0, length = 0;
        SortValue bind(const std::string& arena) const {
            return {kind, integer, real, std::string_view(arena).substr(offset, length)};
        }
    };
    // The offset is recorded even for a NULL text pointer, in which case the length stays 0. The
    // arena may reallocate while more values are appended, which is why views are made only
    // afterwards through bind().
    static StoredValue storedValue(sqlite3_stmt* st, int c, std::string& arena) {
        StoredValue v;
        v.kind = sqlite3_column_type(st, c);
        if (v.kind == SQLITE_INTEGER) {
            v.integer = sqlite3_column_int64(st, c);
        } else if (v.kind == SQLITE_FLOAT) {
            v.real = sqlite3_column_double(st, c);
        } else if (v.kind == SQLITE_TEXT || v.kind == SQLITE_BLOB) {
            const void* p = v.kind == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, c)) : sqlite3_column_blob(st, c);
            v.offset = arena.size();
            if (p) {
                v.length = static_cast<std::size_t>(sqlite3_column_bytes(st, c));
                arena.append(static_cast<const char*>(p), v.length);
            }
        }
        return v;
    }
    // Integers and reals share a rank, so they are compared as numbers; every other storage class
    // lands after text.
    static int rank(int kind) {
        switch (kind) {
            case SQLITE_NULL: return 0;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: return 1;
            case SQLITE_TEXT: return 2;
            default: return 3;
        }
    }
    // Mixed integer and real values go through long double. Example: integer 3 against real 2.5
    // gives 1. Text and blobs compare with std::string_view::compare, which orders chars as
    // unsigned bytes, as memcmp does.
    static int compare(const SortValue& a, const SortValue& b) {
        int ra = rank(a.kind), rb = rank(b.kind);
        if (ra != rb) return ra < rb ? -1 : 1;
        switch (ra) {
            case 0: return 0;
            case 1: {
                if (a.kind == SQLITE_INTEGER && b.kind == SQLITE_INTEGER)
                    return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
                long double x = a.kind == SQLITE_INTEGER ? static_cast<long double>(a.integer) : a.real;
                long double y = b.kind == SQLITE_INTEGER ? static_cast<long double>(b.integer) : b.real;
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            default: {
                int r = a.bytes.compare(b.bytes);
                return r < 0 ? -1 : (r > 0 ? 1 : 0);
            }
        }
    }

    // Whether `v` is in the order of `less` (a strict total order), or is after reversing it
    // while keeping entries that tie on the sort key (`same`) in their places: rows read
    // through an index come in its order, in either direction. `v` may be left reversed.
    template <class T, class Less, class Same>
    static bool inOrderOrReversed(std::vector<T>& v, Less less, Same same) {
        // Worked case, ascending with rowid tiebreak: keys [3,3,2,1] with rowids [5,6,2,1] are not
        // sorted. Reversing gives keys [1,2,3,3] with rowids [6,5]; flipping that tied run back
        // restores rowids [5,6], so the check passes in linear time and no n log n sort is needed.
        if (std::is_sorted(v.begin(), v.end(), less)) return true;
        std::reverse(v.begin(), v.end());
        for (std::size_t i = 0; i < v.size();) {
            std::size_t j = i + 1;
            while (j < v.size() && same(v[i], v[j])) ++j;
            std::reverse(v.begin() + static_cast<std::ptrdiff_t>(i), v.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
        return std::is_sorted(v.begin(), v.end(), less);
    }

    void query() {
        auto& im = store->impl();
        const auto& t = im.type(type);
        // The predicate may refer only to schema properties; toSql is assumed to give no value
        // when it cannot translate, and the rows are then filtered in memory below.
        auto column = [&](const std::string& key) -> std::optional<std::string> {
            if (t.property(key)) return q(key);
            return std::nullopt;
        };
        for (auto& s : sorts)
            if (!t.property(s.key)) fail("unknown sort key '" + s.key + "'");
        // Every matching row is read anyway, so the rows come from a plain scan (or the index
        // that suits the WHERE clause) and are put in order here: by the first sort key, and
        // rows that tie on it by the other keys (read only for those rows), then by rowid.
        // Asking SQLite for the order makes it walk an index with a table look-up per row, or
        // sort whole records, several times slower for large results. Rows that come from an
        // index holding the first key already follow it and are only checked.
        std::optional<fnd::Predicate::Sql> sql;
        if (predicate) sql = predicate->toSql(column);
        // Only a predicate evaluated in memory needs whole rows.
        const bool inMemory = predicate && !sql;
        // The rowid and the first sort key are appended last, and the column positions below
        // depend on that order: the key is the final column and the rowid comes just before it.
        std::string text = inMemory ? "SELECT *" : "SELECT \"id\", \"_odb_rev\"";
        text += ", rowid";
        if (!sorts.empty()) text += ", " + q(sorts[0].key);
        text += " FROM " + q(type);
        if (sql) text += " WHERE " + sql->where;
        Stmt st(im.db, text);
        if (sql)
            for (std::size_t i = 0; i < sql->bindings.size(); ++i) st.bind(static_cast<int>(i + 1), sql->bindings[i]);
        const int total = sqlite3_column_count(st.s);
        const int keyColumn = sorts.empty() ? -1 : total - 1;
        const int rowidColumn = total - (sorts.empty() ? 1 : 2);
        int idColumn = -1, revColumn = -1;
        // Only columns before the rowid are searched, so with SELECT * the table's own "id" and
        // "_odb_rev" are found and not the appended sort key.
        for (int c = 0; c < rowidColumn; ++c) {
            std::string name = sqlite3_column_name(st.s, c);
            if (name == "id") idColumn = c;
            else if (name == "_odb_rev") revColumn = c;
        }

        // Row data in columns; text keys in one buffer.
        RowList found;
        std::vector<std::int64_t> rowids;
        std::vector<StoredValue> storedKeys;
        std::string keyBytes;
        while (st.step()) {
            if (inMemory) {
                auto row = im.decodeRow(st, t);
                // Rows that fail the in-memory predicate are skipped before anything is recorded,
                // so every vector below stays index-aligned.
                if (!predicate->evaluate([&](const std::string& k) {
                        auto it = row.find(k);
                        return it == row.end() ? fnd::Value() : it->second;
                    }))
                    continue;
            }
            if (idColumn >= 0)
                if (auto p = reinterpret_cast<const char*>(sqlite3_column_text(st.s, idColumn)))
                    found.idBytes.append(p, static_cast<std::size_t>(sqlite3_column_bytes(st.s, idColumn)));
            // A NULL id appends no bytes but still records an end, giving that row an empty id.
            found.idEnds.push_back(found.idBytes.size());
            found.revs.push_back(revColumn >= 0 ? st.integer(revColumn) : 0);
            rowids.push_back(st.integer(rowidColumn));
            if (keyColumn >= 0) storedKeys.push_back(storedValue(st.s, keyColumn, keyBytes));
        }
        const std::size_t n = rowids.size();
        // Without sort keys every row gets a NULL key, so all keys tie and rows fall back to rowid
        // order; a plain scan usually yields exactly that, so the check in inOrderOrReversed
        // succeeds.
        auto keyOf = [&](std::size_t i) { return storedKeys.empty() ? SortValue{} : storedKeys[i].bind(keyBytes); };

        // Positions are put in order, not the rows themselves. Keys that are all reals or all
        // integers (dates, counters) are compared as plain numbers.
        std::vector<std::size_t>& order = found.order;
        order.resize(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = i;
        const bool firstAscending = sorts.empty() || sorts[0].ascending;
        // numberOf picks the double or the int64 field; ties go by ascending rowid in both
        // directions, matching the generic comparison below.
        auto byNumber = [&](auto numberOf) {
            auto less = [&](std::size_t x, std::size_t y) {
                auto a = numberOf(storedKeys[x]), b = numberOf(storedKeys[y]);
                if (a != b) return firstAscending ? a < b : a > b;
                return rowids[x] < rowids[y];
            };
            auto same = [&](std::size_t x, std::size_t y) { return numberOf(storedKeys[x]) == numberOf(storedKeys[y]); };
            if (inOrderOrReversed(order, less, same)) return;
            // Sorted as a flat copy: fewer cache misses than through the positions.
            using Number = decltype(numberOf(storedKeys[0]));
            struct Entry {
                Number key;
                std::int64_t rowid;
                std::size_t row;
            };
            // Each entry carries the key, rowid and row together, so the comparator does not have
            // to jump through `order` into storedKeys and rowids.
            std::vector<Entry> entries(n);
            for (std::size_t i = 0; i < n; ++i) entries[i] = {numberOf(storedKeys[i]), rowids[i], i};
            std::sort(entries.begin(), entries.end(), [firstAscending](const Entry& a, const Entry& b) {
                if (a.key != b.key) return firstAscending ? a.key < b.key : a.key > b.key;
                return a.rowid < b.rowid;
            });
            for (std::size_t i = 0; i < n; ++i) order[i] = entries[i].row;
        };
        auto allOfKind = [&](int kind) {
            return !storedKeys.empty() &&
                   std::all_of(storedKeys.begin(), storedKeys.end(), [kind](const StoredValue& v) { return v.kind == kind; });
        };
        // Used only when every key has the same storage class; one NULL or mixed integer and real
        // keys fall through to the generic compare().
        if (allOfKind(SQLITE_FLOAT)) {
            byNumber([](const StoredValue& v) { return v.real; });
        } else if (allOfKind(SQLITE_INTEGER)) {
            byNumber([](const StoredValue& v) { return v.integer; });
        } else {
            auto less = [&](std::size_t x, std::size_t y) {
                int r = compare(keyOf(x), keyOf(y));
                if (r != 0) return firstAscending ? r < 0 : r > 0;
                return rowids[x] < rowids[y];
            };
            if (!inOrderOrReversed(order, less, [&](std::size_t x, std::size_t y) { return compare(keyOf(x), keyOf(y)) == 0; }))
                std::sort(order.begin(), order.end(), less);
        }

        // Later sort keys are fetched only for runs of rows that tie on the first key. Example:
        // sorts (done ascending, title descending): all rows with done = 0 form one run, and their
        // titles are read and ordered descending.
        if (sorts.size() > 1) {
            std::string more;
            for (std::size_t k = 1; k < sorts.size(); ++k) more += (k > 1 ? ", " : "") + q(sorts[k].key);
            std::optional<Stmt> lookup;
            for (std::size_t i = 0; i < order.size();) {
                std::size_t j = i + 1;
                while (j < order.size() && compare(keyOf(order[i]), keyOf(order[j])) == 0) ++j;
                if (j - i > 1) {
                    // Prepared lazily, once per query, and reused for every row in every run; the
                    // reset before each bind is needed before a stepped statement can be bound
                    // again.
                    if (!lookup) lookup.emplace(im.db, "SELECT " + more + " FROM " + q(type) + " WHERE rowid = ?");
                    const std::size_t width = sorts.size() - 1;
                    std::string runBytes;
                    std::vector<StoredValue> stored;
                    for (std::size_t k = i; k < j; ++k) {
                        sqlite3_reset(lookup->s);
                        lookup->bind(1, static_cast<long long>(rowids[order[k]]));
                        const bool found = lookup->step();
                        for (std::size_t c = 0; c < width; ++c)
                            stored.push_back(found ? storedValue(lookup->s, static_cast<int>(c), runBytes) : StoredValue{});
                    }
                    std::vector<std::pair<std::vector<SortValue>, std::size_t>> keyed;
                    for (std::size_t k = i; k < j; ++k) {
                        std::vector<SortValue> rest(width);
                        // Views are taken only after the whole run has been read, for the same
                        // arena-growth reason as in StoredValue.
                        for (std::size_t c = 0; c < width; ++c) rest[c] = stored[(k - i) * width + c].bind(runBytes);
                        keyed.emplace_back(std::move(rest), order[k]);
                    }
                    // The run is in rowid order already: a stable sort keeps it for ties.
                    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
                        for (std::size_t k = 1; k < sorts.size(); ++k) {
                            int r = compare(a.first[k - 1], b.first[k - 1]);
                            if (r != 0) return sorts[k].ascending ? r < 0 : r > 0;
                        }
                        return false;
                    });
                    for (std::size_t k = i; k < j; ++k) order[k] = keyed[k - i].second;
                }
                i = j;
            }
        }

        // The previous rows are replaced only once the whole query has finished.
        rows = std::move(found);
    }
};

namespace {

// `results` is the observer's own copy of the state, so refreshing it does not disturb the
// caller's Results. `rows` is the list last delivered. `started` stops check() from diffing before
// the initial delivery has run, and `active` is cleared by the token.
struct Observer {
    std::shared_ptr<ResultsState> results;
    std::function<void(const Change&)> block;
    RowList rows;
    bool active = true, started = false;

    // On success the block receives a default-constructed Change; a failed query sends an error
    // Change instead and leaves `rows` as it was.
    void deliverInitial() {
        if (!active) return;
        started = true;
        Change c;
        try {
            results->refresh();
            rows = results->rows;
        } catch (const std::exception& e) {
            c.kind = Change::Kind::error;
            c.error = fnd::Error("ObjectStoreError", 1, {{fnd::Error::LocalizedDescriptionKey, fnd::Value(std::string(e.what()))}});
        }
        block(c);
    }
    void check() {
        if (!active || !started) return;
        // An open write on the observed handle is not news yet: its commit signals again.
        if (results->store->impl().inWrite) return;
        Change c;
        c.kind = Change::Kind::update;
        try {
            results->refresh();
        } catch (const std::exception& e) {
            c.kind = Change::Kind::error;
            c.error = fnd::Error("ObjectStoreError", 1, {{fnd::Error::LocalizedDescriptionKey, fnd::Value(std::string(e.what()))}});
            block(c);
            return;
        }
        // The map's views point into results->rows, which is not assigned to while they are in
        // use.
        const RowList& now = results->rows;
        std::unordered_map<std::string_view, std::size_t> newIndex;
        for (std::size_t i = 0; i < now.size(); ++i) newIndex[now.id(i)] = i;
        // Kept records whose relative order holds (longest increasing run of new positions);
        // the others count as moved: deleted and inserted.
        std::vector<std::size_t> oldKept, newPos;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto it = newIndex.find(rows.id(i));
            if (it != newIndex.end()) {
                oldKept.push_back(i);
                newPos.push_back(it->second);
            }
        }
        // Patience method for the longest strictly increasing run of new positions: tails[p] is
        // the smallest last position of any run of length p+1, tailIdx[p] is where that run ends,
        // and prev links each element to its predecessor in the run.
        std::vector<std::size_t> tails, tailIdx, prev(newPos.size(), SIZE_MAX);
        for (std::size_t k = 0; k < newPos.size(); ++k) {
            auto pos = static_cast<std::size_t>(std::lower_bound(tails.begin(), tails.end(), newPos[k]) - tails.begin());
            if (pos == tails.size()) {
                tails.push_back(newPos[k]);
                tailIdx.push_back(k);
            } else {
                tails[pos] = newPos[k];
                tailIdx[pos] = k;
            }
            prev[k] = pos > 0 ? tailIdx[pos - 1] : SIZE_MAX;
        }
        std::set<std::size_t> stayOld;  // old indices kept in place
        // Example: old [a,b,c] and new [b,a,c] give new positions [1,0,2]; the walk back keeps b
        // and c, so a is reported deleted at old index 0 and inserted at new index 1.
        for (std::size_t k = tailIdx.empty() ? SIZE_MAX : tailIdx.back(); k != SIZE_MAX; k = prev[k]) stayOld.insert(oldKept[k]);
        std::set<std::size_t> stayNew;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (stayOld.count(i)) {
                std::size_t j = newIndex[rows.id(i)];
                stayNew.insert(j);
                // Modifications use old indices and are reported only for rows kept in place whose
                // revision changed; a moved row shows as a deletion plus an insertion.
                if (now.rev(j) != rows.rev(i)) c.modifications.push_back(i);
            } else {
                c.deletions.push_back(i);
            }
        }
        for (std::size_t j = 0; j < now.size(); ++j)
            if (!stayNew.count(j)) c.insertions.push_back(j);
        newIndex.clear();
        rows = now;
        // A refresh that found nothing new yields an empty diff, and the block is not called.
        if (c.deletions.empty() && c.insertions.empty() && c.modifications.empty()) return;
        block(c);
    }
};

std::mutex gObserversMutex;
// Weak references, so the registry does not keep an observer alive; the notification token holds
// the strong reference.
std::vector<std::weak_ptr<Observer>> gObservers;
std::atomic<bool> gPosted{false};

// Expired entries are pruned, and strong references are returned, so check() and user blocks run
// after the mutex is released; observe() takes the same mutex, so a block that observes again
// would otherwise deadlock.
std::vector<std::shared_ptr<Observer>> liveObservers() {
    std::vector<std::shared_ptr<Observer>> live;
    std::lock_guard<std::mutex> lock(gObserversMutex);
    gObservers.erase(std::remove_if(gObservers.begin(), gObservers.end(), [](auto& w) { return w.expired(); }), gObservers.end());
    for (auto& w : gObservers)
        if (auto o = w.lock()) live.push_back(o);
    return live;
}

// Commits made in this process: checked on the next main-loop turn.
void signalCommit() {
    // Only the first commit since the last run posts a task. The flag is cleared when the task
    // starts, so a commit made inside an observer block posts again. Observers on other handles of
    // the same file see the commit through data_version.
    if (gPosted.exchange(true)) return;
    dispatch::Queue::main()->async([] {
        gPosted = false;
        for (auto& o : liveObservers()) o->check();
    });
}

// Commits made by other processes show only in the file's data version: while observers
// live, the main loop looks at it every second (check() re-queries only when it moved).
constexpr double kPollInterval = 1.0;
std::uint64_t gPollEpoch = 0;  // main thread only; a poll of an older epoch ends itself

// Starts a new poll chain (a chain dropped with a test's leftover timers cannot stall it).
void schedulePoll(std::uint64_t epoch) {
    // Each observe() raises gPollEpoch, so older chains end at their next tick and at most one
    // chain keeps running; it stops rescheduling once no observer is alive.
    dispatch::Queue::main()->asyncAfter(kPollInterval, [epoch] {
        if (epoch != gPollEpoch) return;
        auto live = liveObservers();
        for (auto& o : live) o->check();
        if (!live.empty()) schedulePoll(epoch);
    });
}

}  // namespace

// ---- Object -------------------------------------------------------------------------------

Object::Object(std::string type, fnd::ValueDict values) : type_(std::move(type)), values_(std::move(values)) {}

// A managed object answers from id_; an unmanaged one reads its "id" value, with an empty string
// when that is missing or not text.
std::string Object::primaryKey() const {
    if (store_) return id_;
    auto it = values_.find("id");
    return it != values_.end() && it->second.asText() ? *it->second.asText() : std::string();
}

fnd::Value Object::get(const std::string& key) const {
    if (!store_) {
        auto it = values_.find(key);
        return it == values_.end() ? fnd::Value() : it->second;
    }
    // A managed object reads its whole row on each call, so get() reflects writes made since the
    // object was created.
    auto all = values();
    auto it = all.find(key);
    return it == all.end() ? fnd::Value() : it->second;
}

fnd::ValueDict Object::values() const {
    if (!store_) return values_;
    store_->checkThread();
    auto& im = store_->impl();
    // Objects created before Store::invalidate carry an older generation and throw here, even when
    // their row still exists.
    if (generation_ != im.generation) fail("object is invalidated");
    auto row = im.row(im.type(type_), id_);
    if (!row) fail("object has been deleted or invalidated");
    return *row;
}

void Object::set(const std::string& key, fnd::Value value) {
    if (!store_) {
        values_[key] = std::move(value);
        return;
    }
    store_->checkThread();
    auto& im = store_->impl();
    im.requireWrite();
    if (key == "id") fail("the primary key of a managed object cannot change");
    // Checked first because an UPDATE that matches no row would succeed silently.
    if (isInvalidated()) fail("object has been deleted or invalidated");
    im.updateFields(im.type(type_), id_, {{key, std::move(value)}});
}

bool Object::isInvalidated() const {
    if (!store_) return false;
    store_->checkThread();
    auto& im = store_->impl();
    return generation_ != im.generation || !im.exists(im.type(type_), id_);
}

// Gives an unmanaged copy holding the current values; a deleted or invalidated managed object
// throws through values().
Object Object::detached() const { return Object(type_, values()); }

// ---- Results ------------------------------------------------------------------------------

Results Results::filter(fnd::PredicatePtr p) const {
    // The copy carries the old stamps and would look up to date, so `valid` is cleared to force a
    // query with the new predicate. An existing predicate is combined with the new one by AND.
    auto s = std::make_shared<ResultsState>(*s_);
    s->valid = false;
    s->predicate = s_->predicate ? fnd::Predicate::andPredicate({s_->predicate, std::move(p)}) : std::move(p);
    return Results(s);
}
Results Results::sorted(std::vector<SortKey> keys) const {
    auto s = std::make_shared<ResultsState>(*s_);
    s->valid = false;
    s->sorts = std::move(keys);
    return Results(s);
}
std::size_t Results::count() const {
    s_->refresh();
    return s_->rows.size();
}
// The returned Object holds only the id at this position and the store's current generation; its
// values are read later, so the row may have been deleted by then.
Object Results::operator[](std::size_t i) const {
    s_->refresh();
    if (i >= s_->rows.size()) throw fnd::Exception("NSRangeException", "index " + std::to_string(i) + " beyond bounds");
    Object o(s_->type);
    o.store_ = s_->store;
    o.id_ = std::string(s_->rows.id(i));
    o.generation_ = s_->store->generation();
    return o;
}
// count() and operator[] each refresh; the second refresh is cheap when nothing moved in between.
std::optional<Object> Results::first() const {
    if (count() == 0) return std::nullopt;
    return (*this)[0];
}
std::optional<Object> Results::last() const {
    auto n = count();
    if (n == 0) return std::nullopt;
    return (*this)[n - 1];
}
std::vector<Object> Results::all() const {
    std::vector<Object> out;
    for (auto o : *this) out.push_back(o);
    return out;
}

// Allowed only on the owner thread, and that thread must be the main thread. The initial delivery
// is posted rather than made here, so the block never runs inside observe().
NotificationTokenPtr Results::observe(std::function<void(const Change&)> block) const {
    s_->store->checkThread();
    if (!dispatch::MainLoop::isMainThread()) fail("results can be observed only on the main thread");
    auto obs = std::make_shared<Observer>();
    obs->results = std::make_shared<ResultsState>(*s_);
    obs->results->valid = false;
    obs->block = std::move(block);
    {
        std::lock_guard<std::mutex> lock(gObserversMutex);
        gObservers.push_back(obs);
    }
    dispatch::Queue::main()->async([obs] { obs->deliverInitial(); });
    schedulePoll(++gPollEpoch);
    // The observer lives as long as the token.
    auto holder = std::make_shared<std::shared_ptr<Observer>>(obs);
    // Invalidating the token clears `active`, so tasks already queued with a strong reference
    // return without calling the block, then drops the last strong reference held outside them,
    // letting the weak entry expire.
    return std::make_shared<NotificationToken>([holder] {
        if (*holder) (*holder)->active = false;
        holder->reset();
    });
}

// ---- Migration ----------------------------------------------------------------------------

void Migration::enumerateObjects(const std::string& type,
                                 const std::function<void(const fnd::ValueDict&, Object*)>& block) {
    // Rows are decoded with the old schema, and all of them are read before any block runs, so the
    // statement is closed and blocks may write to the same table. A type missing from the old
    // schema yields nothing.
    auto& im = store_->impl();
    auto oldType = oldSchema_.type(type);
    if (!oldType) return;
    std::vector<fnd::ValueDict> rows;
    {
        Stmt st(im.db, "SELECT * FROM " + q(type) + " ORDER BY rowid");
        while (st.step()) rows.push_back(im.decodeRow(st, *oldType));
    }
    bool hasNew = im.config.schema.type(type) != nullptr;
    for (auto& row : rows) {
        // A type dropped from the new schema passes a null Object; open drops its table after the
        // migration block returns.
        if (!hasNew) {
            block(row, nullptr);
            continue;
        }
        // The Object is managed under the new schema, so within the migration's write it can be
        // read and set like any other.
        Object o(type);
        o.store_ = store_;
        o.id_ = row["id"].asText() ? *row["id"].asText() : std::string();
        o.generation_ = im.generation;
        block(row, &o);
    }
}

void Migration::renameProperty(const std::string& type, const std::string& from, const std::string& to) {
    auto& im = store_->impl();
    auto oldType = oldSchema_.type(type);
    auto newType = im.config.schema.type(type);
    if (!oldType || !oldType->property(from) || !newType || !newType->property(to) || from == to)
        fail("cannot rename '" + from + "' to '" + to + "' in '" + type + "'");
    // Copies every row's old column into the new one. Both columns exist here because open adds
    // new columns before the migration block and drops removed ones after it.
    exec(im.db, "UPDATE " + q(type) + " SET " + q(to) + " = " + q(from));
}

void Migration::deleteObject(const Object& o) {
    auto& im = store_->impl();
    // Deletes by id without bumping the change counter; a missing row is not an error.
    Stmt st(im.db, "DELETE FROM " + q(o.type_) + " WHERE \"id\" = ?");
    st.bind(1, o.id_);
    st.step();
}

// ---- Store --------------------------------------------------------------------------------

Store::Store() : impl_(std::make_unique<StoreImpl>()) {}

Store::~Store() {
    // An open write is rolled back first. The cached statements are finalised before closing;
    // sqlite3_close_v2 would otherwise leave the connection open until they were.
    if (impl_->db) {
        if (impl_->inWrite) sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        impl_->prepared.clear();
        sqlite3_close_v2(impl_->db);
    }
}

namespace {
sqlite3* openFile(const std::string& path) {
    sqlite3* db = nullptr;
    // A handle serves one thread (Store::checkThread), so SQLite need not lock per call.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        fail("cannot open store: " + msg);
    }
    // Waits up to 10 seconds for locks held by other connections before a statement fails with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 10000);
    return db;
}

Store::Sizes sizesOf(sqlite3* db) {
    auto one = [&](const char* sql) {
        Stmt st(db, sql);
        st.step();
        return static_cast<std::uint64_t>(st.integer(0));
    };
    auto pages = one("PRAGMA page_count"), size = one("PRAGMA page_size"), freePages = one("PRAGMA freelist_count");
    // Example: 100 pages of 4096 bytes with 30 free gives 409600 total and 286720 used; std::min
    // keeps the subtraction from wrapping if the free count exceeds the page count.
    return {pages * size, (pages - std::min(pages, freePages)) * size};
}
}  // namespace

StorePtr Store::open(const Configuration& given) {
    // Handles are cached per thread because each handle serves only the thread that opened it. A
    // second open of a live path returns the same handle; only the schema version is compared, not
    // the schema itself.
    thread_local std::map<std::string, std::weak_ptr<Store>> perThread;
    if (given.path.empty()) fail("store path is empty");
    if (auto it = perThread.find(given.path); it != perThread.end())
        if (auto s = it->second.lock()) {
            if (s->impl_->config.schemaVersion != given.schemaVersion) fail("store already open with another schema version");
            return s;
        }
    Configuration config = given;
    config.schema = normalised(given.schema);

    {
        std::lock_guard<std::mutex> lock(gLaunchMutex);
        // The path is recorded on its first open in this process even when no callback is set, so
        // compaction is considered only then. A separate connection runs the VACUUM and is closed
        // before the store's own connection opens.
        if (gLaunched.insert(config.path).second && config.shouldCompactOnLaunch) {
            sqlite3* db = openFile(config.path);
            try {
                auto sz = sizesOf(db);
                if (sz.totalBytes > 0 && config.shouldCompactOnLaunch(sz.totalBytes, sz.usedBytes)) exec(db, "VACUUM");
            } catch (...) {
                sqlite3_close_v2(db);
                throw;
            }
            sqlite3_close_v2(db);
        }
    }

    StorePtr store(new Store());
    auto& im = *store->impl_;
    im.config = config;
    im.owner = std::this_thread::get_id();
    im.db = openFile(config.path);
    exec(im.db, "PRAGMA journal_mode=WAL");
    exec(im.db, "PRAGMA synchronous=FULL");
    // A negative cache_size is in KiB, so this allows about 16 MiB of page cache.
    exec(im.db, "PRAGMA cache_size=-16384");
    // IMMEDIATE takes the write lock at once, so two processes opening the same file cannot both
    // migrate it, and the whole setup commits or rolls back as one.
    exec(im.db, "BEGIN IMMEDIATE");
    try {
        exec(im.db, "CREATE TABLE IF NOT EXISTS _odb_meta (key TEXT PRIMARY KEY NOT NULL, value INTEGER)");
        exec(im.db, "CREATE TABLE IF NOT EXISTS _odb_props (type TEXT NOT NULL, name TEXT NOT NULL, ptype INTEGER, optional INTEGER, indexed INTEGER)");
        std::optional<std::uint64_t> stored;
        {
            Stmt st(im.db, "SELECT value FROM _odb_meta WHERE key = 'version'");
            if (st.step()) stored = static_cast<std::uint64_t>(st.integer(0));
        }
        // A file written by a newer schema version is refused rather than opened with fewer
        // columns.
        if (stored && *stored > config.schemaVersion) fail("stored schema version is above the configured one");
        Schema old = stored ? im.storedSchema() : Schema{};
        // Runs before any column is dropped, because SQLite will not drop a column that an index
        // still uses.
        im.dropUnwantedIndexes();
        // New tables and columns (non-optional ones take their defaults).
        for (auto& t : config.schema.types) {
            // Types absent from the stored schema, which means every type on a new file, get a
            // table; known types only gain their missing columns, even when the version is
            // unchanged.
            if (!old.type(t.name)) {
                im.createTable(t);
            } else {
                auto cols = im.columns(t.name);
                for (auto& p : t.properties)
                    if (!cols.count(p.name)) exec(im.db, "ALTER TABLE " + q(t.name) + " ADD COLUMN " + StoreImpl::columnDef(p));
            }
        }
        if (stored && *stored < config.schemaVersion) {
            // inWrite is set so that Object::set and Store::create work inside the migration
            // block, and `rev` is loaded so the rows it writes get fresh revisions.
            im.inWrite = true;
            im.rev = im.storedRev();
            Migration migration(store, old, *stored);
            if (config.migrationBlock) config.migrationBlock(migration, *stored);
            // Types and properties that left the schema.
            for (auto& ot : old.types) {
                auto nt = config.schema.type(ot.name);
                if (!nt) {
                    exec(im.db, "DROP TABLE IF EXISTS " + q(ot.name));
                    continue;
                }
                for (auto& p : ot.properties)
                    if (!nt->property(p.name)) exec(im.db, "ALTER TABLE " + q(ot.name) + " DROP COLUMN " + q(p.name));
            }
            // Non-optional properties never hold null.
            for (auto& t : config.schema.types)
                for (auto& p : t.properties)
                    if (!p.optional && p.name != "id")
                        exec(im.db, "UPDATE " + q(t.name) + " SET " + q(p.name) + " = " + sqlDefault(p.type) + " WHERE " + q(p.name) + " IS NULL");
            im.storeRev();
            im.inWrite = false;
        }
        // Indexes are created only after columns are added and removed, so each one refers to an
        // existing column.
        im.createIndexes();
        im.writeSchemaMeta();
        exec(im.db, "COMMIT");
    } catch (...) {
        im.inWrite = false;
        sqlite3_exec(im.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Registered only after a successful commit, so a failed open leaves nothing cached for the
    // thread.
    perThread[config.path] = store;
    return store;
}

const Configuration& Store::configuration() const { return impl_->config; }
const std::string& Store::path() const { return impl_->config.path; }

void Store::checkThread() const {
    if (std::this_thread::get_id() != impl_->owner)
        throw fnd::Exception("ObjectStoreException", "store handle accessed from the wrong thread");
}
std::uint64_t Store::generation() const { return impl_->generation; }

void Store::beginWrite() {
    checkThread();
    auto& im = *impl_;
    if (im.inWrite) fail("the store is already in a write transaction");
    // Waits up to the busy timeout for other writers, then loads the revision counter so that rows
    // written in this transaction get higher numbers.
    exec(im.db, "BEGIN IMMEDIATE");
    im.inWrite = true;
    im.invalidated = false;
    im.rev = im.storedRev();
}

void Store::commitWrite() {
    checkThread();
    auto& im = *impl_;
    if (!im.inWrite) fail("no write transaction to commit");
    // The revision is saved before COMMIT, so it is committed together with the rows that used it.
    im.storeRev();
    exec(im.db, "COMMIT");
    im.inWrite = false;
    ++im.changes;
    signalCommit();
}

void Store::cancelWrite() {
    checkThread();
    auto& im = *impl_;
    if (!im.inWrite) fail("no write transaction to cancel");
    // The change counter is still bumped, so results re-query and drop rows from the undone
    // writes; no commit signal is sent.
    exec(im.db, "ROLLBACK");
    im.inWrite = false;
    ++im.changes;
}

bool Store::isInWriteTransaction() const {
    checkThread();
    return impl_->inWrite;
}

void Store::write(const std::function<void()>& block) {
    beginWrite();
    try {
        block();
    } catch (...) {
        // The block may commit or cancel on its own, so both paths check inWrite first; an
        // exception cancels the write and is rethrown.
        if (impl_->inWrite) cancelWrite();
        throw;
    }
    if (impl_->inWrite) commitWrite();
}

std::optional<Object> Store::object(const std::string& type, const std::string& primaryKey) {
    checkThread();
    auto& im = *impl_;
    // Fetching an object clears the handle's invalidated flag, as objects() does.
    im.invalidated = false;
    if (!im.exists(im.type(type), primaryKey)) return std::nullopt;
    Object o(type);
    o.store_ = shared_from_this();
    o.id_ = primaryKey;
    o.generation_ = im.generation;
    return o;
}

Object Store::add(const Object& object, bool update) {
    checkThread();
    auto& im = *impl_;
    im.requireWrite();
    const auto& t = im.type(object.typeName());
    // A managed source has its row read again here; an unmanaged one gives its own dictionary. The
    // upsert then overwrites every column, so properties absent from the object are reset to their
    // defaults.
    auto values = object.values();
    auto id = values["id"].asText();
    if (!id) fail("an object needs a text primary key 'id'");
    std::string key = *id;
    if (!update && im.exists(t, key)) fail("an object of '" + t.name + "' with primary key '" + key + "' exists");
    im.insertOrUpdate(t, key, values, true);
    return *this->object(t.name, key);
}

Object Store::create(const std::string& type, const fnd::ValueDict& fields, bool update) {
    checkThread();
    auto& im = *impl_;
    im.requireWrite();
    const auto& t = im.type(type);
    auto it = fields.find("id");
    if (it == fields.end() || !it->second.asText()) fail("create needs a text primary key 'id'");
    std::string key = *it->second.asText();
    for (auto& [k, v] : fields)
        if (!t.property(k)) fail("unknown property '" + k + "' of '" + type + "'");
    // An existing row, when update is allowed, changes only the given fields; a new row takes
    // defaults for the missing ones.
    if (im.exists(t, key)) {
        if (!update) fail("an object of '" + type + "' with primary key '" + key + "' exists");
        im.updateFields(t, key, fields);
    } else {
        im.insertOrUpdate(t, key, fields, false);
    }
    return *object(type, key);
}

void Store::remove(const Object& o) {
    checkThread();
    auto& im = *impl_;
    im.requireWrite();
    const auto& t = im.type(o.typeName());
    ++im.changes;
    // Deletes by primary key; removing an object that no longer exists is not an error.
    Stmt st(im.db, "DELETE FROM " + q(t.name) + " WHERE \"id\" = ?");
    st.bind(1, o.primaryKey());
    st.step();
}

void Store::removeAll(const std::string& type) {
    checkThread();
    auto& im = *impl_;
    im.requireWrite();
    ++im.changes;
    exec(im.db, "DELETE FROM " + q(im.type(type).name));
}

Results Store::objects(const std::string& type) {
    checkThread();
    // Called only to throw on an unknown type; no query runs until the Results is first read.
    impl_->type(type);
    impl_->invalidated = false;
    auto s = std::make_shared<ResultsState>();
    s->store = shared_from_this();
    s->type = type;
    return Results(s);
}

void Store::invalidate() {
    checkThread();
    if (impl_->inWrite) cancelWrite();
    // Bumping the generation makes older managed Objects throw and makes every Results re-query,
    // since the generation is one of its stamps.
    ++impl_->generation;
    impl_->invalidated = true;
}

bool Store::isInvalidated() const {
    checkThread();
    return impl_->invalidated;
}

Store::Sizes Store::sizes() {
    checkThread();
    return sizesOf(impl_->db);
}

// Opens its own connection, so it can be used without opening a Store. The TRUNCATE checkpoint
// also empties the write-ahead log. Only fnd::Exception is caught, which is what fail() throws,
// and closing a null handle is harmless.
bool Store::compact(const std::string& path) {
    sqlite3* db = nullptr;
    try {
        db = openFile(path);
        exec(db, "VACUUM");
        exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const fnd::Exception&) {
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_close_v2(db);
    return true;
}

}  // namespace odb
