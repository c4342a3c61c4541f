// The secure store of the app-lock passcode. The passcode itself is never stored: only a salted,
// deliberately slow hash of it (argon2id, libsodium's crypto_pwhash_str, "interactive" limits),
// kept in a file readable by its owner alone (mode 0600, written atomically). Nothing secret is
// logged.
#pragma once

#include <memory>
#include <string>

namespace fnd {

class SecureStore {
public:
    // The store of this process: Dirs::settings()/"secure-store.json".
    static std::shared_ptr<SecureStore> shared();
    static void resetForTesting();
    // Test hook: hash with libsodium's minimum limits (fast, small memory). Hashes made either
    // way verify either way (the limits travel inside the stored hash).
    static void useMinimumCostForTesting(bool minimum);

    explicit SecureStore(std::string path);

    // Replaces the stored hash with a fresh one (new salt). An empty passcode is refused.
    // False when hashing or writing the file fails (the old hash then stays).
    bool setPasscode(const std::u16string& passcode);
    // Whether `text` is the passcode; false when none is set.
    bool verifyPasscode(const std::u16string& text) const;
    bool hasPasscode() const;
    // Forgets the passcode; true when none is stored afterwards.
    bool removePasscode();

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace fnd
