// What the note store asks of the sync engine: scheduling a full run, the ice threshold, and
// the local handler that carries local changes to the cloud. The engine itself is built with
// the sync feature; until one is installed, the default engine accepts every call and does
// nothing with it (nothing is uploaded).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Zendle/Models/Records.h"

namespace zendle {

class LocalSyncHandler {
public:
    virtual ~LocalSyncHandler() = default;
    // A detached note after a local write.
    virtual void bgNoteUpserted(const NoteR& note) = 0;
    // A detached medium after a local write; with dataChanged its bytes go up too.
    virtual void bgMediaUpserted(const MediaR& media, bool dataChanged) = 0;
    // Before a local deletion: delete the cloud records.
    virtual void noteWillBeDeleted(const NoteR& note) = 0;
    virtual void mediaWillBeDeleted(const MediaR& media) = 0;
};

class Syncer {
public:
    virtual ~Syncer() = default;
    // The process-wide engine (the installed one, else the default that does nothing).
    static Syncer& shared();
    // Installs the engine (null: back to the default). Tests install recording fakes.
    static void install(std::shared_ptr<Syncer> engine);

    virtual LocalSyncHandler& localSyncHandler() = 0;
    // Cancels the run scheduled earlier and not yet started, and schedules a full run.
    virtual void schedule(const std::string& src, double delay) = 0;
    // Seconds since 1970 before which records count as iced.
    virtual std::int64_t updateToIce() = 0;
};

// Cloud record names: name part + "___" + record info + "___" + the stamp; empty (and
// reported) when the record info has no value.
namespace Record {
inline constexpr const char* note = "note";
inline constexpr const char* media = "media";
inline constexpr const char* data = "data";
inline constexpr const char* sep1 = "_";
inline constexpr const char* sep2 = "__";
inline constexpr const char* sep3 = "___";
std::string makeName(const std::u16string& namePart, const std::string& recordInfo, std::int64_t update);
}  // namespace Record

}  // namespace zendle
