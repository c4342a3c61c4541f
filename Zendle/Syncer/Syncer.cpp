#include "Zendle/Syncer/Syncer.h"

#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {

namespace {

// The engine in force until the sync feature installs its own: it keeps no record and
// uploads nothing.
class IdleLocalSyncHandler final : public LocalSyncHandler {
public:
    void bgNoteUpserted(const NoteR&) override {}
    void bgMediaUpserted(const MediaR&, bool) override {}
    void noteWillBeDeleted(const NoteR&) override {}
    void mediaWillBeDeleted(const MediaR&) override {}
};

class IdleSyncer final : public Syncer {
public:
    LocalSyncHandler& localSyncHandler() override { return handler_; }
    void schedule(const std::string&, double) override {}
    std::int64_t updateToIce() override { return 0; }

private:
    IdleLocalSyncHandler handler_;
};

std::mutex gMutex;
std::shared_ptr<Syncer> gEngine;

}  // namespace

Syncer& Syncer::shared() {
    static IdleSyncer idle;
    std::lock_guard<std::mutex> lock(gMutex);
    // The installed engine lives as long as the process keeps it installed; callers use the
    // reference for one call.
    if (gEngine) return *gEngine;
    return idle;
}

void Syncer::install(std::shared_ptr<Syncer> engine) {
    std::lock_guard<std::mutex> lock(gMutex);
    gEngine = std::move(engine);
}

std::string Record::makeName(const std::u16string& namePart, const std::string& recordInfo, std::int64_t update) {
    if (!hasVal(fnd::u16(recordInfo))) {
        er("Record makeName without recordInfo");
        return {};
    }
    return fnd::u8(namePart) + sep3 + recordInfo + sep3 + std::to_string(update);
}

}  // namespace zendle
