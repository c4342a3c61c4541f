// Carrying stores of older versions forward. Stores of version 11 and lower kept each image's
// bytes inside the store (the `data` and `thumb` of its MediaR) and may still name the data file
// field `dataFilePath`; the bytes now live in files of the data directory.
#include "Zendle/Helper/DataDir.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Obj/FullSpinner.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Files.h"

namespace zendle {

// The per-medium step of the migration (declared here: only the migration uses it).
void moveMediaDataToFile(const fnd::ValueDict& oldObject, odb::Object* newObject);

namespace {

constexpr std::uint64_t kFirstVersionWithDataFiles = 12;
constexpr const char* kOldDataFileField = "dataFilePath";
constexpr const char* kDataFileField = "dataFileName";

// An old value read as present: an absent or differently typed value counts as empty.
std::string oldBytes(const fnd::ValueDict& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (auto d = it->second.asData()) return d->bytes;
    return {};
}
std::string oldText(const fnd::ValueDict& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (auto t = it->second.asText()) return *t;
    return {};
}

// The non-empty bytes of a data file, none when it is missing, unreadable or empty.
std::optional<std::string> existingDataFile(const std::string& fileName) {
    try {
        return readData(fileName);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

void moveMediaDataToFile(const fnd::ValueDict& oldObject, odb::Object* newObject) {
    if (!newObject) return;
    const std::string data = oldBytes(oldObject, "data");
    const std::string thumb = oldBytes(oldObject, "thumb");
    const std::string noteID = oldText(oldObject, "noteID");
    const std::string id = oldText(oldObject, "id");

    // The name of the data file; stored ids are outside text, so the name is kept to one path
    // component.
    const std::string fileName = safeFileName("note_" + noteID + "__media_" + id + "_data");
    const std::string oldPath = fnd::Files::appendingPathComponent(docDirPath(), fileName);
    const std::string newPath = fnd::Files::appendingPathComponent(dataDirPath(), fileName);

    // A file that already holds at least as many bytes as the stored ones is moved, not rewritten.
    bool reuse = false;
    if (auto size = fnd::Files::size(oldPath); size && *size >= data.size()) {
        reuse = true;
    } else if (auto existing = existingDataFile(fileName); existing && existing->size() >= data.size()) {
        reuse = true;
    }
    if (reuse) {
        if (fnd::Files::move(oldPath, newPath)) {
            newObject->set(kDataFileField, fileName);
            return;
        }
        er("what", VeskErrorDomain::realm);
    }

    if (!data.empty()) {
        if (writeData(data, fileName)) {
            newObject->set(kDataFileField, fileName);
            return;
        }
        er("what", VeskErrorDomain::realm);
    }

    er("Why no data?!", VeskErrorDomain::realm);
    newObject->set("dataUpdate", static_cast<long long>(0));
    // A data file that is already there holds the image itself; the thumbnail never replaces it.
    if (existingDataFile(fileName)) {
        newObject->set(kDataFileField, fileName);
        return;
    }
    if (!thumb.empty()) {
        if (writeData(thumb, fileName))
            newObject->set(kDataFileField, fileName);
        else
            er("what", VeskErrorDomain::realm);
    } else {
        er("Why no thumb?!", VeskErrorDomain::realm);
    }
}

void migrationBlock(odb::Migration& migration, std::uint64_t oldSchemaVersion) {
    if (oldSchemaVersion >= kFirstVersionWithDataFiles) return;

    const std::u16string title = loc("migratingDb");
    auto& spinner = FullSpinner::shared();
    spinner.titleSet.insert(title);
    spinner.show(title, -1, false, nullptr, 5, 5);

    for (const auto& type : migration.oldSchema().types) {
        if (type.name != NoteR::className && type.name != MediaR::className) continue;
        if (type.property(kOldDataFileField)) migration.renameProperty(type.name, kOldDataFileField, kDataFileField);
    }

    createDirIfNeeded(dataDirPath());
    migration.enumerateObjects(MediaR::className, moveMediaDataToFile);

    delay(5.0, dispatch::Queue::main(), [title] { FullSpinner::shared().hide(title); });
}

}  // namespace zendle
