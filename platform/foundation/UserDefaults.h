// User defaults: the standard suite and named suites, each one SQLite file (WAL, bound
// parameters), shared safely by threads and processes. Values keep their kind (Value.h);
// writes are durable when set() returns; a read sees another process's latest write.
// Files: standard "<Dirs::settings()>/defaults.sqlite"; a suite named "group.*"
// "<Dirs::appGroup(name)>/defaults.sqlite"; any other "<Dirs::settings()>/defaults-<name>.sqlite".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace fnd {

class UserDefaults {
public:
    // The application's own suite. Never null.
    static std::shared_ptr<UserDefaults> standard();
    // A named suite ("group.tovrin.zendle" lives in the app-group folder, others in the
    // settings folder); null when its file cannot be opened or the name is empty, ".", ".."
    // or holds "/". One instance per name per process.
    static std::shared_ptr<UserDefaults> suite(const std::string& name);
    // Forgets the cached instances (tests switch ZENDLE_HOME between cases).
    static void resetForTesting();

    ~UserDefaults();

    // The stored value as it was written (kind kept), or nullopt.
    std::optional<Value> object(const std::string& key) const;
    void set(const std::string& key, const Value& value);   // a null Value removes
    void remove(const std::string& key);
    // Removes a value that must not linger on disk (a secret moved elsewhere): the freed pages
    // are zeroed and the write-ahead log is checkpointed and truncated.
    void removeLeavingNoTrace(const std::string& key);

    // Typed reads with the platform's conversions: numbers and numeric texts convert
    // ("7.0" reads as 7 for integer(), doubles truncate toward zero, "true"/"YES" (any case)
    // as true, "false"/"NO" false, other texts by their leading number); a missing key or
    // another kind reads 0/false/nullopt.
    std::optional<std::string> string(const std::string& key) const;  // texts; numbers as text ("7", "7.5", bool "1"/"0")
    std::int64_t integer(const std::string& key) const;
    double doubleValue(const std::string& key) const;
    bool boolValue(const std::string& key) const;
    std::optional<ValueDict> dictionary(const std::string& key) const;
    std::optional<ValueArray> array(const std::string& key) const;
    std::optional<double> date(const std::string& key) const;       // seconds since 1970

    // Every key and value (a snapshot).
    ValueDict dictionaryRepresentation() const;
    // Accepted for fidelity: every write is already durable.
    bool synchronize() { return true; }

    const std::string& name() const;
    const std::string& filePath() const;

    struct Impl;
    explicit UserDefaults(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace fnd
