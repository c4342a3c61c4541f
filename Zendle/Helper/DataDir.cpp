/*
 * File locations under Documents and data-file operations. Each name is split into components and
 * normalised by safeRelativePath. The path getters go through relativeOrCollapsed, which collapses
 * a refused name into one component with safeFileName. The file operations go through fileOperand,
 * which refuses it. The base locations are function-local statics, each built once on first call.
 * Read and write failures use a platform error carrying a description and the file path.
 */
#include "Zendle/Helper/DataDir.h"

#include <vector>

#include "Zendle/Helper/Shorthands.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Text.h"

namespace zendle {
namespace {

// Domain and codes of the errors that readData throws and writeData reports.
constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
constexpr std::int64_t kFileReadUnknownError = 256;
constexpr std::int64_t kFileReadNoSuchFileError = 260;
constexpr std::int64_t kFileWriteUnknownError = 512;

// Splits on every "/" and keeps empty pieces: "a//b/" gives "a", "", "b", ""; "" gives one empty
// piece.
std::vector<std::string> splitComponents(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        parts.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Joins the first count parts with "/", so callers can join a prefix such as the folders alone.
std::string joined(const std::vector<std::string>& parts, std::size_t count) {
    std::string out;
    for (std::size_t k = 0; k < count; ++k) {
        if (k) out += '/';
        out += parts[k];
    }
    return out;
}

// The name to append for the path getters: the normalised name, the base itself for an empty
// name, else (a name that leaves the base or names the base) the name as one component.
std::string relativeOrCollapsed(const std::string& name) {
    // An empty name leaves the base path itself.
    if (name.empty()) return name;
    auto rel = safeRelativePath(name);
    // An empty normalised result ("." or "/") names the base, so it is collapsed like an escaping
    // name: "." gives "_.", "../x" gives ".._x".
    if (rel && !rel->empty()) return *rel;
    std::string collapsed = safeFileName(name);
    er("Refused file name outside its folder: " + collapsed);
    return collapsed;
}

// The normalised name of a file operation, or nothing (reported) when refused.
std::optional<std::string> fileOperand(const std::string& name, const char* operation) {
    auto rel = safeRelativePath(name);
    // An empty result is refused too: "." or "/" would make the operation act on the base
    // directory itself.
    if (rel && !rel->empty()) return rel;
    er(std::string(operation) + " refused file name: " + safeFileName(name));
    return std::nullopt;
}

std::string dataPathOf(const std::string& relative) {
    return fnd::Files::appendingPathComponent(dataDirPath(), relative);
}

fnd::Error fileError(std::int64_t code, const std::string& path, const std::string& description) {
    return fnd::Error(kCocoaErrorDomain, code,
                      {{fnd::Error::LocalizedDescriptionKey, fnd::Value(description)},
                       {"NSFilePath", fnd::Value(path)}});
}

}  // namespace

fnd::URL docDirFor(const std::string& documentsPath) {
    // No Documents directory: a relative URL keeps the dependent paths defined instead of failing.
    if (documentsPath.empty()) {
        er("Expect docDir");
        return urlLiteral("docDir");
    }
    return fnd::URL::fileURL(documentsPath);
}

const fnd::URL& docDir() {
    // A static local is initialised once even when threads race on the first call, and so are the
    // others below.
    static const fnd::URL url = docDirFor(fnd::Dirs::documents());
    return url;
}

const std::string& docDirPath() {
    static const std::string path = docDir().path() + "/";
    return path;
}

const fnd::URL& dataDir() {
    static const fnd::URL url = docDir().appendingPathComponent("data");
    return url;
}

const std::string& dataDirPath() {
    static const std::string path = dataDir().path() + "/";
    return path;
}

const std::string& dbFilePath() {
    static const std::string path = dataDirPath() + dbFileName;
    return path;
}

std::optional<std::string> safeRelativePath(std::string_view name) {
    // A NUL would cut the path short in C-level file calls, so any name holding one is refused.
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::string> kept;
    for (auto& part : splitComponents(name)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." with nothing kept would leave the base: "a/../../b" keeps "a", pops it, then
            // refuses.
            if (kept.empty()) return std::nullopt;
            kept.pop_back();
            continue;
        }
        kept.push_back(std::move(part));
    }
    // "a/./b/../c" keeps "a" and "c", giving "a/c".
    return joined(kept, kept.size());
}

std::string safeFileName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c == '/' || c == '\0') c = '_';
    }
    // Keeps the result one real component: "" gives "_", "." gives "_.", ".." gives "_..".
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

std::string filePath(const std::string& name, bool prefixFileProtocol) {
    // The name is normalised or collapsed before appending, so the result stays inside docDirPath.
    std::string path = fnd::Files::appendingPathComponent(docDirPath(), relativeOrCollapsed(name));
    return prefixFileProtocol ? "file://" + path : path;
}

std::string dataFilePath(const std::string& name, bool prefixFileProtocol) {
    std::string path = fnd::Files::appendingPathComponent(dataDirPath(), relativeOrCollapsed(name));
    return prefixFileProtocol ? "file://" + path : path;
}

std::optional<fnd::URL> dataFileUrl(const std::string& name, bool prefixFileProtocol) {
    // Parsing can fail, and then the caller gets nothing.
    return fnd::URL::parse(dataFilePath(name, prefixFileProtocol));
}

fnd::URL tmpFileUrl(const std::string& name) {
    return fnd::URL::fileURL(fnd::Files::appendingPathComponent(fnd::Dirs::temporary(), relativeOrCollapsed(name)));
}

void createDirIfNeeded(const std::string& basePath, const std::optional<std::string>& fileName) {
    if (fileName) {
        auto rel = safeRelativePath(*fileName);
        if (!rel) {
            er("createDirIfNeeded refused file name: " + safeFileName(*fileName));
            return;
        }
        std::vector<std::string> parts;
        // Skipping the split for "" avoids the one empty piece splitComponents would give.
        if (!rel->empty()) parts = splitComponents(*rel);
        // A name ending in "/" names folders only.
        std::size_t folders = fileName->ends_with('/') ? parts.size() : (parts.empty() ? 0 : parts.size() - 1);
        if (folders > 0) {
            std::string base = basePath;
            // Strips the trailing "/" of dataDirPath so the joined path has no doubled slash.
            if (base.ends_with('/')) base.pop_back();
            // The recursive call has no name, so it only checks existence and creates that one
            // path.
            createDirIfNeeded(base + "/" + joined(parts, folders), std::nullopt);
            return;
        }
    }
    // Any existing entry, even a file, counts as present.
    if (fnd::Files::exists(basePath)) return;
    if (!fnd::Files::createDirectory(basePath)) er("Failed to create directory: " + basePath);
}

void createDataDirIfNeeded(const std::optional<std::string>& fileName) { createDirIfNeeded(dataDirPath(), fileName); }

std::string readData(const std::string& fileName) {
    // A name that hasVal refuses as text is rejected before normalising.
    if (!hasVal(fnd::u16(fileName))) throw Err::invalidParam;
    auto rel = fileOperand(fileName, "readData");
    if (!rel) throw Err::invalidParam;
    const std::string path = dataPathOf(*rel);
    auto bytes = fnd::Files::read(path);
    // After a failed read, an existence check picks the no-such-file error over the generic one.
    if (!bytes) {
        const std::string shown = fnd::Files::lastPathComponent(path);
        if (!fnd::Files::exists(path)) {
            throw fileError(kFileReadNoSuchFileError, path,
                            "The file \u201c" + shown + "\u201d couldn\u2019t be opened because there is no such file.");
        }
        throw fileError(kFileReadUnknownError, path, "The file \u201c" + shown + "\u201d couldn\u2019t be opened.");
    }
    // An empty file counts as missing data, not as an empty result.
    if (bytes->empty()) throw Err::noData;
    return std::move(*bytes);
}

bool writeData(std::string_view bytes, const std::string& fileName) {
    auto rel = fileOperand(fileName, "writeData");
    if (!rel) return false;
    // Passes the raw name; createDirIfNeeded normalises it again and reaches the same folders as
    // rel.
    createDirIfNeeded(dataDirPath(), fileName);
    const std::string path = dataPathOf(*rel);
    // Written to a temporary name and renamed, so a failed write never leaves half a file.
    if (!fnd::Files::write(path, bytes, true)) {
        auto error = fileError(kFileWriteUnknownError, path,
                               "The file \u201c" + fnd::Files::lastPathComponent(path) + "\u201d couldn\u2019t be saved.");
        // The error is built only to describe the failure in the report; callers get just false.
        er("expect file to write err:" + desc(error));
        return false;
    }
    return true;
}

void removeFileInDataDir(const std::string& fileName) {
    // Blank names return before fileOperand, so they are skipped without a report.
    if (fileName.empty() || fnd::trimWhitespaceAndNewlines(fnd::u16(fileName)).empty()) return;
    auto rel = fileOperand(fileName, "removeFileInDataDir");
    if (!rel) return;
    // The result is ignored, so a missing file passes silently.
    fnd::Files::remove(dataPathOf(*rel));
}

}  // namespace zendle
