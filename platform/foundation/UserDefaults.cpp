#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

#include <sqlite3.h>

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/StoredValue.h"
#include "platform/foundation/Text.h"

namespace fnd {

namespace {


// ---- Conversions of the typed reads ----

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The leading number of a text, as the platform's numeric reading of texts takes it:
// blanks skipped, an optional sign, then as much of a decimal number as there is.
std::optional<double> leadingNumber(std::string_view s) {
    // Works on the raw text: only leading blanks are skipped, and from_chars stops at the first
    // character that cannot continue a number, so trailing text is ignored. Example: "  -12.5kg"
    // skips two blanks, takes the sign, parses "12.5" and returns -12.5.
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // The first character after the sign must start a decimal number, which also keeps from_chars
    // from reading "inf" or "nan" and rejects a second sign as in "+-1". A lone "." passes here,
    // but from_chars then reports invalid_argument.
    if (i >= s.size() || !((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) return std::nullopt;
    double d = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), d, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return std::nullopt;
    // Out of range is resolved by the exponent's sign: "1e999" becomes infinity and "1e-999"
    // becomes 0. The sign is applied afterwards, so "-1e999" gives -infinity.
    if (r.ec == std::errc::result_out_of_range) {
        // `d` is left unchanged: the text names a number too large, or too small, for a double.
        std::string_view number(s.data() + i, static_cast<std::size_t>(r.ptr - (s.data() + i)));
        auto e = number.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -d : d;
}

// Saturates instead of casting an out-of-range double, which would be undefined behaviour. The
// bound 9223372036854775807.0 rounds to 2^63, so every double at or above it maps to the maximum:
// 1e300 gives INT64_MAX, -7.9 gives -7 and NaN gives 0.
std::int64_t clampToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);  // toward zero
}

std::int64_t textToInt(const std::string& s) {
    // An exact whole number keeps every digit; anything else goes through the decimal reading.
    std::string_view v = s;
    while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
    // Only one leading "+" is dropped, because the integer from_chars does not accept it; "+42"
    // then parses exactly.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    std::int64_t i = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), i);
    // Succeeds only when the whole trimmed text is an integer that fits, so " 42 " gives 42. "7.0"
    // stops at the dot and "99999999999999999999" overflows, so both fall to the decimal reading
    // below and give 7 and INT64_MAX.
    if (r.ec == std::errc() && r.ptr == v.data() + v.size()) return i;
    // The fallback reads the untrimmed text, since leadingNumber skips leading blanks itself. Text
    // with no leading number, such as "abc", reads 0.
    return clampToInt(leadingNumber(s).value_or(0));
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string numberText(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// ---- SQLite ----

struct Statement {
    // Owns a one-off prepared statement for a scope. When preparation fails, stmt stays null,
    // which operator bool reports.
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
    std::string columnText(int index) {
        // The text is fetched before its byte count, as SQLite requires for the count to describe
        // the UTF-8 form; a NULL column yields an empty string.
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
        int n = sqlite3_column_bytes(stmt, index);
        return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
    }
};

// Runs SQL that returns no rows and reports only success; error messages are discarded.
bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

sqlite3* openDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    // With NOMUTEX SQLite does not lock the connection, so Impl::mutex must guard every use.
    // NOFOLLOW refuses a path that is a symbolic link, and CREATE makes the file on first use.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open may still hand back a handle, which must be closed.
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Waits up to 10000 ms for another connection's lock before a statement reports busy.
    sqlite3_busy_timeout(db, 10000);
    // Another process may be setting up the same file at this moment: its locks make these
    // steps wait (busy timeout); a step that still finds the file busy is tried again.
    bool ready = false;
    for (int attempt = 0; attempt < 5 && !ready; ++attempt) {
        // WAL lets readers work during a write, and synchronous=FULL makes each commit durable by
        // the time its step returns. secure_delete overwrites removed content, and the primary key
        // allows one row per key.
        ready = exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=FULL") &&
                exec(db, "PRAGMA secure_delete=ON") &&
                exec(db,
                     "CREATE TABLE IF NOT EXISTS defaults ("
                     "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID");
    }
    if (!ready) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

}  // namespace

// Per-suite state behind UserDefaults; every use of db or of the statements holds mutex for its
// whole length.
struct UserDefaults::Impl {
    std::string name;
    std::string path;
    sqlite3* db = nullptr;
    mutable std::mutex mutex;  // one statement at a time on the connection
    // Prepared once, reset after each use (guarded by `mutex`).
    sqlite3_stmt* selectStmt = nullptr;
    sqlite3_stmt* upsertStmt = nullptr;
    sqlite3_stmt* deleteStmt = nullptr;
    sqlite3_stmt* versionStmt = nullptr;

    // Finalizes the statements before closing the connection. Some of them may be null when setup
    // stopped early.
    ~Impl() {
        sqlite3_finalize(selectStmt);
        sqlite3_finalize(upsertStmt);
        sqlite3_finalize(deleteStmt);
        sqlite3_finalize(versionStmt);
        sqlite3_close_v2(db);
    }

    // Prepares the four statements in order and stops at the first failure with false; those
    // already prepared are released by the destructor.
    bool prepare() {
        return sqlite3_prepare_v2(db, "SELECT value FROM defaults WHERE key = ?1", -1, &selectStmt, nullptr) ==
                   SQLITE_OK &&
               sqlite3_prepare_v2(db,
                                  "INSERT INTO defaults (key, value) VALUES (?1, ?2) "
                                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                  -1, &upsertStmt, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "DELETE FROM defaults WHERE key = ?1", -1, &deleteStmt, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &versionStmt, nullptr) == SQLITE_OK;
    }

    static void bindText(sqlite3_stmt* st, int index, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the encoded value
        // may be destroyed right after binding.
        sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    static void finish(sqlite3_stmt* st) {
        // Resetting readies the statement for its next step, and clearing drops the bound key and
        // value copies.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }

    // Values already read, valid while no other connection has committed (PRAGMA data_version
    // moves only for other connections' commits; this one's writes update the cache).
    mutable std::map<std::string, std::optional<Value>> cache;
    // -1 is never a real version, so the first check always clears the still-empty cache and
    // records the version.
    mutable std::int64_t seenVersion = -1;

    void dropCacheIfChangedElsewhere() const {
        std::int64_t version = -1;
        if (sqlite3_step(versionStmt) == SQLITE_ROW) version = sqlite3_column_int64(versionStmt, 0);
        sqlite3_reset(versionStmt);
        if (version != seenVersion || version < 0) {
            cache.clear();
            seenVersion = version;
        }
    }

    std::optional<Value> read(const std::string& key) const {
        std::lock_guard lock(mutex);
        dropCacheIfChangedElsewhere();
        // A cached nullopt records that the key was found absent, so a repeated miss also skips
        // the SELECT.
        if (auto it = cache.find(key); it != cache.end()) return it->second;
        bindText(selectStmt, 1, key);
        std::optional<Value> out;
        int rc = sqlite3_step(selectStmt);
        if (rc == SQLITE_ROW) {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(selectStmt, 0));
            int n = sqlite3_column_bytes(selectStmt, 0);
            out = decodeStoredValue(p ? std::string(p, static_cast<std::size_t>(n)) : std::string());
            // A stored null, like text that decodeStoredValue rejects, reads as absent.
            if (out && out->isNull()) out.reset();
        }
        finish(selectStmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) cache[key] = out;  // a failed read is not remembered
        return out;
    }

    void write(const std::string& key, const std::optional<Value>& value) {
        std::lock_guard lock(mutex);
        // Brings seenVersion up to date first. This connection's own commit does not move
        // data_version, so the entry stored below stays valid until another connection commits.
        dropCacheIfChangedElsewhere();
        // An upsert stores a value and a delete handles nullopt; both follow the same cache rules.
        sqlite3_stmt* st = value ? upsertStmt : deleteStmt;
        bindText(st, 1, key);
        if (value) bindText(st, 2, encodeStoredValue(*value));
        int rc = sqlite3_step(st);
        finish(st);
        // On failure the key leaves the cache, so the next read asks the file instead of assuming
        // the write happened.
        if (rc == SQLITE_DONE)
            cache[key] = value;
        else
            cache.erase(key);
    }
};

namespace {

// Process-wide instances, guarded by mutex: the standard suite and every named suite that opened
// successfully.
struct Registry {
    std::mutex mutex;
    std::shared_ptr<UserDefaults> standard;
    std::map<std::string, std::shared_ptr<UserDefaults>> suites;
};

Registry& registry() {
    // A function-local static is built on the first call, even when several threads make that
    // first call at once.
    static Registry r;
    return r;
}

std::shared_ptr<UserDefaults> open(const std::string& name, const std::string& path) {
    // An empty path, as left when no app-group folder is known, fails without touching the disk.
    sqlite3* db = path.empty() ? nullptr : openDatabase(path);
    if (!db) return nullptr;
    auto impl = std::make_unique<UserDefaults::Impl>();
    impl->name = name;
    impl->path = path;
    impl->db = db;
    // On a failed prepare the Impl is destroyed here, and its destructor closes db.
    if (!impl->prepare()) return nullptr;
    return std::make_shared<UserDefaults>(std::move(impl));
}

// A suite name as one file-name component.
std::optional<std::string> fileComponent(const std::string& name) {
    // Accepts only one plain path component: ".." or "a/b" could place the file outside the
    // settings folder, and an embedded NUL would cut the path short.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    return name;
}

}  // namespace

UserDefaults::UserDefaults(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
UserDefaults::~UserDefaults() = default;

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.standard) {
        // Opened on first call under the registry lock, so concurrent callers share one instance.
        r.standard = open("standard", Dirs::settings() + "/defaults.sqlite");
        if (!r.standard) {
            // The settings folder is unusable: keep the process going on a private in-memory store.
            auto impl = std::make_unique<Impl>();
            impl->name = "standard";
            // path stays empty, so filePath() returns "" for this store. Its contents last only as
            // long as the process and are not seen by other processes.
            sqlite3_open(":memory:", &impl->db);
            exec(impl->db, "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
            impl->prepare();
            r.standard = std::make_shared<UserDefaults>(std::move(impl));
        }
    }
    return r.standard;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& name) {
    auto component = fileComponent(name);
    if (!component) return nullptr;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Looked up by the name as given, so each name has at most one instance per process.
    if (auto it = r.suites.find(name); it != r.suites.end()) return it->second;
    std::string path;
    if (name.starts_with("group.")) {
        // An empty folder from Dirs::appGroup leaves path empty, which makes open() return null.
        std::string dir = Dirs::appGroup(name);
        if (!dir.empty()) path = dir + "/defaults.sqlite";
    } else {
        path = Dirs::settings() + "/defaults-" + *component + ".sqlite";
    }
    auto suite = open(name, path);
    // Only successes are kept, so a later call retries a file that failed to open.
    if (suite) r.suites[name] = suite;
    return suite;
}

void UserDefaults::resetForTesting() {
    auto& r = registry();
    std::shared_ptr<UserDefaults> standard;
    std::map<std::string, std::shared_ptr<UserDefaults>> suites;
    {
        std::lock_guard lock(r.mutex);
        // After the swaps the registry is empty, so later standard() and suite() calls open fresh
        // instances.
        standard.swap(r.standard);
        suites.swap(r.suites);
    }
    // Closed here, outside the lock, when no caller still holds them.
}

std::optional<Value> UserDefaults::object(const std::string& key) const { return impl_->read(key); }

void UserDefaults::set(const std::string& key, const Value& value) {
    // A null Value takes the delete path, consistent with read() treating a stored null as absent.
    if (value.isNull())
        impl_->write(key, std::nullopt);
    else
        impl_->write(key, value);
}

void UserDefaults::remove(const std::string& key) { impl_->write(key, std::nullopt); }

void UserDefaults::removeLeavingNoTrace(const std::string& key) {
    impl_->write(key, std::nullopt);
    // Deleted content is zeroed in the pages written (secure_delete); folding the log back into
    // the file and truncating it drops the older page images that still held the value.
    std::lock_guard lock(impl_->mutex);
    // TRUNCATE copies the logged pages back into the database file and then resets the log file to
    // zero bytes.
    sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    auto v = object(key);
    if (!v) return std::nullopt;
    // The kinds are exclusive, so at most one branch matches. A real 7.5 gives "7.5" and true
    // gives "1", while dates, data and collections give nullopt.
    if (auto s = v->asText()) return *s;
    if (auto i = v->asInt()) return std::to_string(*i);
    if (auto d = v->asDouble()) return numberText(*d);
    if (auto b = v->asBool()) return std::string(*b ? "1" : "0");
    return std::nullopt;
}

std::int64_t UserDefaults::integer(const std::string& key) const {
    auto v = object(key);
    if (!v) return 0;
    if (auto i = v->asInt()) return *i;
    // Doubles truncate toward zero and saturate, so 7.9 gives 7 and 1e300 gives INT64_MAX.
    if (auto d = v->asDouble()) return clampToInt(*d);
    if (auto b = v->asBool()) return *b ? 1 : 0;
    if (auto s = v->asText()) return textToInt(*s);
    return 0;
}

double UserDefaults::doubleValue(const std::string& key) const {
    auto v = object(key);
    if (!v) return 0;
    if (auto d = v->asDouble()) return *d;
    if (auto i = v->asInt()) return static_cast<double>(*i);
    if (auto b = v->asBool()) return *b ? 1 : 0;
    // A text gives its leading number: "3.5kg" gives 3.5 and "abc" gives 0.
    if (auto s = v->asText()) return leadingNumber(*s).value_or(0);
    return 0;
}

bool UserDefaults::boolValue(const std::string& key) const {
    auto v = object(key);
    if (!v) return false;
    if (auto b = v->asBool()) return *b;
    if (auto i = v->asInt()) return *i != 0;
    if (auto d = v->asDouble()) return *d != 0;
    if (auto s = v->asText()) {
        // Only ASCII letters are folded, so "YES" and "True" match.
        std::string t = lowerAscii(*s);
        if (t == "true" || t == "yes") return true;
        if (t == "false" || t == "no") return false;
        // Any other text goes through the integer reading. "2" is true, while "0.5" truncates to 0
        // and so is false.
        return textToInt(*s) != 0;
    }
    return false;
}

std::optional<ValueDict> UserDefaults::dictionary(const std::string& key) const {
    auto v = object(key);
    // The dictionary is copied out of the stored Value; another kind or a missing key gives
    // nullopt.
    if (v && v->asDict()) return *v->asDict();
    return std::nullopt;
}

std::optional<ValueArray> UserDefaults::array(const std::string& key) const {
    auto v = object(key);
    if (v && v->asArray()) return *v->asArray();
    return std::nullopt;
}

std::optional<double> UserDefaults::date(const std::string& key) const {
    auto v = object(key);
    if (v && v->asDate()) return v->asDate()->secondsSince1970;
    return std::nullopt;
}

ValueDict UserDefaults::dictionaryRepresentation() const {
    ValueDict all;
    std::lock_guard lock(impl_->mutex);
    // Reads the file directly and leaves the cache untouched. The statement is prepared on each
    // call and finalized when st goes out of scope, all under mutex.
    Statement st(impl_->db, "SELECT key, value FROM defaults");
    if (!st) return all;
    while (sqlite3_step(st.stmt) == SQLITE_ROW) {
        auto v = decodeStoredValue(st.columnText(1));
        // Rows whose value fails to decode or decodes to null are left out, as object() would
        // report them absent.
        if (v && !v->isNull()) all.emplace(st.columnText(0), std::move(*v));
    }
    return all;
}

const std::string& UserDefaults::name() const { return impl_->name; }
const std::string& UserDefaults::filePath() const { return impl_->path; }

}  // namespace fnd
