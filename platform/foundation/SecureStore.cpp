/*
 * Stores and checks the app-lock passcode as a libsodium argon2id hash string, kept in a JSON
 * object under one key in a file. setPasscode hashes and then atomically replaces the file,
 * verifyPasscode reads the hash and lets libsodium compare, hasPasscode only checks that a
 * well-formed hash is present, and removePasscode deletes the file. One process-wide mutex
 * serializes each read, write and removal of the file, and one shared instance is built lazily
 * under a second mutex. The passcode's UTF-8 bytes sit in a buffer that is wiped on destruction.
 */
#include "platform/foundation/SecureStore.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace fnd {

namespace {

constexpr const char* kHashKey = "passcodeHash";

// Read once per setPasscode; changing it affects only hashes made afterwards.
std::atomic<bool> gMinimumCost{false};

// sodium_init runs once through the function-local static and its result is kept, so a failed init
// makes every later hash or verify call return false.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// One lock for every SecureStore in the process, whatever its path.
std::mutex& fileMutex() {
    static std::mutex m;
    return m;
}

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<SecureStore>& sharedStore() {
    static std::shared_ptr<SecureStore> store;
    return store;
}

// The passcode as UTF-8 in a buffer that is wiped when it goes.
struct SecretBytes {
    std::string bytes;
    explicit SecretBytes(const std::u16string& text) : bytes(u8(text)) {}
    ~SecretBytes() {
        if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
    }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
};

std::optional<std::string> readHash(const std::string& path) {
    auto text = Files::read(path);
    if (!text) return std::nullopt;
    Json j = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object() || !j.contains(kHashKey) || !j[kHashKey].is_string()) return std::nullopt;
    std::string hash = j[kHashKey].get<std::string>();
    // Only strings starting with "$argon2" and shorter than crypto_pwhash_STRBYTES, libsodium's
    // hash buffer size including its terminator, are accepted; anything else reads as no passcode.
    if (hash.rfind("$argon2", 0) != 0 || hash.size() >= crypto_pwhash_STRBYTES) return std::nullopt;
    return hash;
}

// Writes `bytes` to a fresh 0600 file beside `path` and renames it into place.
bool writeOwnerOnly(const std::string& path, const std::string& bytes) {
    Files::createDirectory(Files::deletingLastPathComponent(path));
    // The temporary has a fixed name beside the target; a stale one from an earlier failed run is
    // unlinked first so the O_EXCL open can create it anew.
    std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    // O_EXCL refuses an existing file, so the bytes always go into a newly created one.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // open's mode is reduced by the umask, so fchmod sets 0600 exactly; fsync puts the bytes on
    // disk before the rename makes them the live file.
    ok = ok && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    // close is evaluated before ok, so the descriptor is closed even after a failed write.
    ok = (::close(fd) == 0) && ok;
    // rename replaces the old file in one step, so a reader sees the old hash or the new one; on
    // any failure the temporary is deleted and the old file stays.
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

std::shared_ptr<SecureStore> SecureStore::shared() {
    std::lock_guard lock(sharedMutex());
    auto& store = sharedStore();
    // Built on first use; after resetForTesting the next call builds a new instance, while holders
    // of the old one keep using it.
    if (!store) store = std::make_shared<SecureStore>(Dirs::settings() + "/secure-store.json");
    return store;
}

void SecureStore::resetForTesting() {
    std::lock_guard lock(sharedMutex());
    sharedStore().reset();
}

void SecureStore::useMinimumCostForTesting(bool minimum) { gMinimumCost = minimum; }

SecureStore::SecureStore(std::string path) : path_(std::move(path)) { sodiumReady(); }

bool SecureStore::setPasscode(const std::u16string& passcode) {
    if (passcode.empty() || !sodiumReady()) return false;
    SecretBytes secret(passcode);
    // Copied once so the operation and memory limits come from the same setting.
    bool minimum = gMinimumCost;
    unsigned long long ops = minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    std::size_t mem = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char hash[crypto_pwhash_STRBYTES] = {};
    // crypto_pwhash_str uses argon2id and a random salt, both recorded in the string.
    if (crypto_pwhash_str_alg(hash, secret.bytes.data(), secret.bytes.size(), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return false;
    Json j = Json::object();
    j[kHashKey] = std::string(hash);
    // Hashing runs before the lock is taken, so only the file write is serialized.
    std::lock_guard lock(fileMutex());
    return writeOwnerOnly(path_, j.dump());
}

bool SecureStore::verifyPasscode(const std::u16string& text) const {
    if (!sodiumReady()) return false;
    std::optional<std::string> hash;
    {
        // Only the file read holds the lock; the slow verification runs after it is released.
        std::lock_guard lock(fileMutex());
        hash = readHash(path_);
    }
    if (!hash) return false;
    SecretBytes secret(text);
    return crypto_pwhash_str_verify(hash->c_str(), secret.bytes.data(), secret.bytes.size()) == 0;
}

bool SecureStore::hasPasscode() const {
    std::lock_guard lock(fileMutex());
    return readHash(path_).has_value();
}

bool SecureStore::removePasscode() {
    std::lock_guard lock(fileMutex());
    // The removal's own result is not used; the answer is whether the file is gone afterwards, so
    // a store with no file also gives true.
    Files::remove(path_);
    return !Files::exists(path_);
}

}  // namespace fnd
