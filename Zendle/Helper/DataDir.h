// The data directory: every file the application keeps for itself lives in "data" under the
// user's Documents directory. File names handed to these functions are relative names: a plain
// name, or subfolders and a name separated by "/".
//
// Names are treated as outside input. A name is normalised lexically ("" and "." components
// dropped, ".." stepping back one folder); a name that would leave its base directory, or that
// holds a NUL, is refused: the path getters report it and answer a path of the name collapsed
// into one component inside the base, the file operations report it and do nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/URL.h"

namespace zendle {

// Process-wide locations, each computed once on first use.
const fnd::URL& docDir();           // the platform's Documents directory
const std::string& docDirPath();    // its path followed by "/"
const fnd::URL& dataDir();          // docDir + "data"
const std::string& dataDirPath();   // its path followed by "/"
inline constexpr const char* dbFileName = "db.sqlite";
const std::string& dbFilePath();    // dataDirPath + dbFileName

// docDir for a Documents path: its file URL; for an empty path (no Documents directory)
// reports "Expect docDir" and answers the relative URL "docDir".
fnd::URL docDirFor(const std::string& documentsPath);

// `name` normalised as a path relative to its base, or nothing when it leaves the base or
// holds a NUL. "a//b/./c" -> "a/b/c", "a/../b" -> "b", "", "." and "/" -> "".
std::optional<std::string> safeRelativePath(std::string_view name);
// Any text as one path component: "/" and NUL become "_"; empty, "." and ".." get a "_" prefix.
std::string safeFileName(std::string_view name);

// docDirPath / dataDirPath with the name appended as a path component (no doubled "/"),
// prefixed with "file://" when asked.
std::string filePath(const std::string& name, bool prefixFileProtocol = false);
std::string dataFilePath(const std::string& name, bool prefixFileProtocol = false);
// A URL parsed from dataFilePath's text; nothing when that text is no valid URL string.
std::optional<fnd::URL> dataFileUrl(const std::string& name, bool prefixFileProtocol = false);
// The platform's temporary directory with the name appended.
fnd::URL tmpFileUrl(const std::string& name);

// Makes sure a directory exists. With a file name holding subfolders ("a/b/file"), the
// folders under `basePath` ("basePath/a/b"); else `basePath` itself. An existing path (folder
// or file) is left alone; a failed creation is reported.
void createDirIfNeeded(const std::string& basePath, const std::optional<std::string>& fileName = std::nullopt);
void createDataDirIfNeeded(const std::optional<std::string>& fileName = std::nullopt);

// The bytes of a data file. Throws Err::invalidParam for a blank or refused name, the
// platform's fnd::Error (domain "NSCocoaErrorDomain") when the file cannot be read, and
// Err::noData when it is empty.
std::string readData(const std::string& fileName);
// Writes a data file (its subfolders made first), replacing an existing one; false after a
// reported failure.
bool writeData(std::string_view bytes, const std::string& fileName);
// Deletes a data file; a blank name, a refused name or a missing file does nothing.
void removeFileInDataDir(const std::string& fileName);

}  // namespace zendle
