/*
 * Resolves the per-user data, settings, cache, temporary and shared folders, and wraps file
 * operations in calls that report failure through bool or nullopt instead of throwing. Folder
 * lookups check a home-override variable first, then the XDG variables and the home directory, and
 * create the folder before returning its path. File operations use std::filesystem with error
 * codes or POSIX calls directly. The path helpers at the end work on strings alone, collapsing
 * slashes the way the platform prints paths.
 */
#include "platform/foundation/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Identifiers.h"

namespace fs = std::filesystem;

namespace fnd {

namespace {

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// Tries HOME, then the password database entry for the current user, and falls back to /tmp.
std::string userHome() {
    if (auto h = env("HOME")) return *h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the default below home.
std::string xdg(const char* variable, const char* fallbackBelowHome) {
    // A relative or empty variable is ignored in favour of the default below home.
    if (auto v = env(variable); v && (*v)[0] == '/') return *v;
    return userHome() + "/" + fallbackBelowHome;
}

// A lone "/" is kept, so the root stays the root.
std::string stripTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Creates the folder (with parents) on first use; the path either way.
std::string ensured(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return path;
}

// One path component from any text: no separators, never "." or "..".
std::string component(const std::string& name) {
    // "a/b" becomes "a_b", NUL bytes are dropped, and "", "." and ".." become "_", "_." and "_..".
    std::string out = name;
    std::replace(out.begin(), out.end(), '/', '_');
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

// The platform's string form of a path: runs of "/" collapsed, no trailing "/" except the root.
std::string standardSlashes(const std::string& path) {
    // "a//b/" becomes "a/b" and "///" becomes "/".
    std::string out;
    out.reserve(path.size());
    for (char c : path)
        if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// write may accept fewer bytes than asked, so the loop continues from where it stopped; EINTR
// retries the same write.
bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// symlink_status does not follow links, so a dangling symlink still counts as present.
bool entryExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

// ---- Dirs ----

std::string Dirs::documents() {
    if (auto h = env("ZENDLE_HOME")) return ensured(stripTrailingSlash(*h) + "/data");
    return ensured(xdg("XDG_DATA_HOME", ".local/share") + "/zendle");
}

std::string Dirs::settings() {
    if (auto h = env("ZENDLE_HOME")) return ensured(stripTrailingSlash(*h) + "/config");
    return ensured(xdg("XDG_CONFIG_HOME", ".config") + "/zendle");
}

std::string Dirs::caches() {
    if (auto h = env("ZENDLE_HOME")) return ensured(stripTrailingSlash(*h) + "/cache");
    return ensured(xdg("XDG_CACHE_HOME", ".cache") + "/zendle");
}

std::string Dirs::temporary() {
    if (auto h = env("ZENDLE_HOME")) return ensured(stripTrailingSlash(*h) + "/tmp");
    // A per-user subfolder, named after the uid, keeps users who share one TMPDIR apart.
    std::string base = stripTrailingSlash(env("TMPDIR").value_or("/tmp"));
    return ensured(base + "/zendle-" + std::to_string(getuid()));
}

std::string Dirs::appGroup(const std::string& groupId) {
    std::string path;
    if (auto h = env("ZENDLE_HOME"))
        path = stripTrailingSlash(*h) + "/" + component(groupId);
    else
        path = xdg("XDG_DATA_HOME", ".local/share") + "/" + component(groupId);
    ensured(path);
    std::error_code ec;
    // An empty string signals that no directory exists there even after the creation attempt.
    return fs::is_directory(path, ec) ? path : std::string();
}

std::string Dirs::cloudStore() {
    if (auto h = env("ZENDLE_HOME")) return ensured(stripTrailingSlash(*h) + "/zendle-cloud");
    return ensured(xdg("XDG_DATA_HOME", ".local/share") + "/zendle-cloud");
}

// ---- Files ----

bool Files::exists(const std::string& path, bool* isDirectory) {
    // stat follows symlinks, so a dangling link reports false here, unlike entryExists.
    struct stat st{};
    bool found = !path.empty() && ::stat(path.c_str(), &st) == 0;
    if (isDirectory) *isDirectory = found && S_ISDIR(st.st_mode);
    return found;
}

bool Files::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

// Removal is recursive; a missing entry returns false rather than counting as success.
bool Files::remove(const std::string& path) {
    if (path.empty() || !entryExists(path)) return false;
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

bool Files::copy(const std::string& from, const std::string& to) {
    // An existing destination is refused up front; symlinks are copied as links rather than
    // followed.
    if (from.empty() || to.empty() || !entryExists(from) || entryExists(to)) return false;
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    return !ec;
}

bool Files::move(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty() || !entryExists(from)) return false;
    // RENAME_NOREPLACE makes "fails when the destination exists" hold against racing writers.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
    if (err == EEXIST) return false;
    if (err == EINVAL || err == ENOSYS) {  // a file system without the flag
        if (entryExists(to)) return false;
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    if (err == EXDEV) {  // another file system: copy, then remove the original
        if (!copy(from, to)) return false;
        return remove(from);
    }
    return false;
}

// An error ends the listing quietly and returns what was read so far; names are sorted by byte
// value and exclude "." and "..".
std::vector<std::string> Files::list(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::uint64_t> Files::size(const std::string& path) {
    struct stat st{};
    // Only regular files have a size here; directories and missing paths give nullopt.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::string> Files::read(const std::string& path) {
    bool isDir = false;
    if (!exists(path, &isDir) || isDir) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// A path ending in "/" names a folder and is refused. The non-atomic branch truncates the file in
// place.
bool Files::write(const std::string& path, std::string_view bytes, bool atomic) {
    if (path.empty() || path.back() == '/') return false;
    if (!atomic) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        bool ok = writeAll(fd, bytes);
        return ::close(fd) == 0 && ok;
    }
    // Atomic writes go to a hidden sibling, "/a/b.txt" → "/a/.b.txt.<pid>.<random>.tmp". The temp
    // file is opened exclusively, synced, and then renamed over the target, so readers see either
    // the old or the new content.
    std::string dir = deletingLastPathComponent(path);
    std::string name = lastPathComponent(path);
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%d.%08x.tmp", static_cast<int>(getpid()), random32());
    // A bare name writes its temp file in the working directory; a file in "/" avoids a doubled
    // slash.
    std::string temp = (dir.empty() ? std::string() : dir == "/" ? dir : dir + "/") + "." + name + suffix;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    // On any failure the temp file is unlinked and the target is left untouched.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// ---- Path helpers ----

std::string Files::lastPathComponent(const std::string& path) {
    std::string p = standardSlashes(path);
    // Slashes are collapsed first, so "/a/b/" gives "b".
    if (p.size() <= 1) return p;  // "", "/" or one character
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string Files::pathExtension(const std::string& path) {
    std::string last = lastPathComponent(path);
    auto dot = last.rfind('.');
    // A leading dot is not an extension: ".bashrc" gives "", while "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0) return {};
    return last.substr(dot + 1);
}

std::string Files::deletingLastPathComponent(const std::string& path) {
    std::string p = standardSlashes(path);
    // "a" gives "", "/a" gives "/", and "a/b" gives "a".
    if (p == "/") return p;
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

std::string Files::deletingPathExtension(const std::string& path) {
    std::string p = standardSlashes(path);
    auto slash = p.rfind('/');
    std::size_t lastStart = slash == std::string::npos ? 0 : slash + 1;
    auto dot = p.rfind('.');
    // A dot before the last component, or at its start, leaves the path unchanged: "x.d/file" and
    // ".hidden" stay as they are.
    if (dot == std::string::npos || dot <= lastStart) return p;
    return p.substr(0, dot);
}

// Works on the raw path without collapsing slashes: "/a//b/" gives "/", "a", "b", "/", and "/"
// alone gives just "/".
std::vector<std::string> Files::pathComponents(const std::string& path) {
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    if (path[0] == '/') parts.push_back("/");
    bool any = false;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) {
            parts.push_back(path.substr(i, j - i));
            any = true;
        }
        i = j + 1;
    }
    if (any && path.back() == '/') parts.push_back("/");
    return parts;
}

std::string Files::appendingPathComponent(const std::string& path, const std::string& component) {
    // An empty side returns the other side, normalized.
    if (path.empty()) return standardSlashes(component);
    if (component.empty()) return standardSlashes(path);
    return standardSlashes(path + "/" + component);
}

std::optional<std::string> Files::appendingPathExtension(const std::string& path, const std::string& ext) {
    // The extension is appended without normalizing the path; a trailing slash or a slash inside
    // the extension gives nullopt.
    if (path.empty() || path.back() == '/' || ext.find('/') != std::string::npos) return std::nullopt;
    return path + "." + ext;
}

}  // namespace fnd
