// The files that hold the image bytes of media, in the data directory.
#pragma once

#include <optional>
#include <string>

#include "Zendle/Models/Records.h"

namespace zendle {

// The data file name a medium is expected to have: its data record info as one path component;
// empty (reported by the record naming) without an owner note id.
std::string mediaDataFileName(const MediaObj& media);

// Whether a stored data file name may be read or removed: one path component of the data
// directory that is not one of the files the application keeps there for itself (the dialog
// store and its journal files). Stored names can come from other devices.
bool isMediaFileName(const std::string& name);

// The loading rule of data objects: the bytes in memory first (when asked and not empty), else
// the file named by dataFileName, kept in `data` once read; none (reported) otherwise.
std::optional<std::string> loadObjData(DataObj& obj, bool readObjDataFirst);

// Removes the data file a medium names, when its name passes isMediaFileName (else reported and
// kept).
void removeMediaFile(const std::string& dataFileName);

}  // namespace zendle
