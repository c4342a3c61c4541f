/*
 * Builds the record identifiers of notes and media by joining Record constants, ids and
 * separators; Record::makeName turns a title, the info and a change counter into the name.
 */
#include "Zendle/Models/Records.h"
#include "Zendle/Syncer/Syncer.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {

std::string NoteR::recordInfo() const { return std::string(Record::note) + Record::sep1 + id(); }

std::string NoteR::recordName() const { return Record::makeName(title(), recordInfo(), update()); }

std::string MediaObj::metaRecordInfo() const {
    // A media item without a note id is logged and gets empty info, which dataRecordInfo passes on
    // as empty.
    if (!hasVal(fnd::u16(noteID()))) {
        er("No note associated with mediaID:" + id());
        return {};
    }
    return std::string(Record::note) + Record::sep1 + noteID() + Record::sep2 + Record::media + Record::sep1 + id();
}

std::string MediaObj::dataRecordInfo() const {
    auto meta = metaRecordInfo();
    if (meta.empty()) return {};
    return meta + Record::sep1 + Record::data;
}

// One override replaces both the update and the dataUpdate counters. Without a note id, both names
// come back empty.
std::pair<std::string, std::string> MediaObj::recordNames(std::optional<std::int64_t> overrideUpdate) const {
    if (!hasVal(fnd::u16(noteID()))) {
        er("No note associated with mediaID:" + id());
        return {};
    }
    auto meta = metaRecordInfo();
    auto data = meta + Record::sep1 + Record::data;
    return {Record::makeName(u"", meta, overrideUpdate ? *overrideUpdate : update()),
            Record::makeName(u"", data, overrideUpdate ? *overrideUpdate : dataUpdate())};
}

}  // namespace zendle
