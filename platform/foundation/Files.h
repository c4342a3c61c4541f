// Files, folders and path operations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Every location lies under one root: $ZENDLE_HOME when set, else the XDG folders (a relative
// XDG value is ignored: ~/.local/share, ~/.config, ~/.cache). Each folder is created on use.
struct Dirs {
    static std::string documents();      // data:   $ZENDLE_HOME/data     | $XDG_DATA_HOME/zendle
    static std::string settings();       // config: $ZENDLE_HOME/config   | $XDG_CONFIG_HOME/zendle
    static std::string caches();         // cache:  $ZENDLE_HOME/cache    | $XDG_CACHE_HOME/zendle
    static std::string temporary();      // $ZENDLE_HOME/tmp | $TMPDIR/zendle-<uid>
    // $ZENDLE_HOME/<groupId> | $XDG_DATA_HOME/<groupId>; the id is made one path component
    // ("/" -> "_"); empty when the folder cannot be made.
    static std::string appGroup(const std::string& groupId);
    static std::string cloudStore();     // $ZENDLE_HOME/zendle-cloud | $XDG_DATA_HOME/zendle-cloud
};

struct Files {
    static bool exists(const std::string& path, bool* isDirectory = nullptr);
    static bool createDirectory(const std::string& path);  // with parents; true when it exists after
    static bool remove(const std::string& path);           // recursive; false when it was not there
    static bool copy(const std::string& from, const std::string& to);  // recursive; fails when `to` exists
    static bool move(const std::string& from, const std::string& to);  // fails when `to` exists
    static std::vector<std::string> list(const std::string& dir);      // names, sorted (hidden ones too)
    static std::optional<std::uint64_t> size(const std::string& path);
    static std::optional<std::string> read(const std::string& path);
    // atomic: written to a temporary name beside the file, then renamed over it.
    static bool write(const std::string& path, std::string_view bytes, bool atomic = true);
    // Path helpers in the platform's string rules ("/a/b.c"): runs of "/" count as one and a
    // trailing "/" is ignored ("/a/b/" -> last "b", deleting last "/a"); a leading dot does not
    // start an extension (".bashrc"); pathComponents("/a/b/") is {"/", "a", "b", "/"};
    // appendingPathComponent never doubles "/" and drops a trailing one; appendingPathExtension
    // fails for an empty path, a path ending in "/" or an extension holding "/".
    static std::string lastPathComponent(const std::string& path);
    static std::string pathExtension(const std::string& path);
    static std::string deletingLastPathComponent(const std::string& path);
    static std::string deletingPathExtension(const std::string& path);
    static std::vector<std::string> pathComponents(const std::string& path);
    static std::string appendingPathComponent(const std::string& path, const std::string& component);
    static std::optional<std::string> appendingPathExtension(const std::string& path, const std::string& ext);
};

}  // namespace fnd
