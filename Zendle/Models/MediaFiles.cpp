// The image bytes of a medium live in one file of the data directory, named after the medium's
// data record info; only the thumbnail stays in the store.
//
// Ids come from other devices and imports, so they are outside input: the file name made from
// them is always one path component ("/" and NUL turned into "_"), and a stored dataFileName
// that is not one component is never read. Neither can reach a file outside the data
// directory, nor a file in one of its subfolders.

#include "Zendle/Models/MediaFiles.h"

#include "Zendle/Helper/DataDir.h"
#include "Zendle/Models/Records.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Utils/Report.h"

namespace zendle {

std::string mediaDataFileName(const MediaObj& media) {
    std::string info = media.dataRecordInfo();
    if (info.empty()) return {};
    return safeFileName(info);
}

bool isMediaFileName(const std::string& name) {
    if (name.empty() || safeFileName(name) != name) return false;
    const std::string db = dbFileName;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (name == db + suffix) return false;
    return true;
}

void removeMediaFile(const std::string& fileName) {
    if (isMediaFileName(fileName))
        removeFileInDataDir(fileName);
    else if (!fileName.empty())
        er("kept file of unexpected name: " + safeFileName(fileName), VeskErrorDomain::media);
}

std::optional<std::string> loadObjData(DataObj& obj, bool readObjDataFirst) {
    if (readObjDataFirst && obj.data() && !obj.data()->empty()) return obj.data();
    const std::string name = obj.dataFileName();
    if (name.empty()) {
        er("BaseR failed init with empty dataFileName, dataUpdate:" + std::to_string(obj.dataUpdate()));
        return std::nullopt;
    }
    if (!isMediaFileName(name)) {
        er("BaseR failed init with dataFileName:" + safeFileName(name) + " (not one file name) dataUpdate:" +
           std::to_string(obj.dataUpdate()));
        return std::nullopt;
    }
    try {
        std::string bytes = readData(name);
        obj.setData(bytes);
        return bytes;
    } catch (...) {
        er("BaseR failed init with dataFileName:" + name + " dataUpdate:" + std::to_string(obj.dataUpdate()));
        return std::nullopt;
    }
}

void MediaR::saveData(const std::string& bytes, std::int64_t dataUpdate) {
    const std::string name = mediaDataFileName(*this);
    setDataUpdate(dataUpdate);
    setDataFileName(name);
    if (name.empty() || !writeData(bytes, name)) {
        setDataUpdate(0);
        setDataFileName({});
    }
}

std::optional<std::string> MediaR::loadData() {
    if (auto bytes = loadObjData(*this, true)) {
        setData(bytes);
        return bytes;
    }
    const std::string expected = mediaDataFileName(*this);
    if (expected.empty()) return std::nullopt;
    std::string bytes;
    try {
        bytes = readData(expected);
    } catch (...) {
        return std::nullopt;
    }
    // The record named a stale file: point it at the expected one and store that.
    er("Media dataFileName:" + dataFileName() + " failed to load data, but dataRecordInfo does " + expected,
       VeskErrorDomain::media);
    setDataFileName(expected);
    setUpdate(update() + 1);
    rlmAddMedia("correct dataFileName", detached(), false, std::nullopt, false, true);
    setData(bytes);
    return bytes;
}

}  // namespace zendle
