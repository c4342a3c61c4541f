// Fixtures of the note store tests: a fresh store file per test on the manual clock, and
// recording stand-ins for the sync engine and the device calendar.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/CalEvent/CalEvent.h"
#include "Zendle/Helper/Session.h"
#include "Zendle/Models/DataCo.h"
#include "Zendle/Models/Records.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Syncer/Syncer.h"
#include "Zendle/Utils/Queues.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

namespace zendle_test {

// Records every call the store makes of the sync engine.
class RecordingSyncer final : public zendle::Syncer, public zendle::LocalSyncHandler {
public:
    struct Scheduled {
        std::string src;
        double delay;
    };
    zendle::LocalSyncHandler& localSyncHandler() override { return *this; }
    void schedule(const std::string& src, double delay) override {
        std::lock_guard<std::mutex> l(m);
        scheduled.push_back({src, delay});
    }
    std::int64_t updateToIce() override { return iceThreshold; }
    void bgNoteUpserted(const zendle::NoteR& note) override {
        std::lock_guard<std::mutex> l(m);
        notesUpserted.push_back(note);
    }
    void bgMediaUpserted(const zendle::MediaR& media, bool dataChanged) override {
        std::lock_guard<std::mutex> l(m);
        mediaUpserted.push_back({media, dataChanged});
    }
    void noteWillBeDeleted(const zendle::NoteR& note) override {
        std::lock_guard<std::mutex> l(m);
        notesDeleted.push_back(note);
    }
    void mediaWillBeDeleted(const zendle::MediaR& media) override {
        std::lock_guard<std::mutex> l(m);
        mediaDeleted.push_back(media);
    }

    std::mutex m;
    std::int64_t iceThreshold = 0;
    std::vector<Scheduled> scheduled;
    std::vector<zendle::NoteR> notesUpserted;
    std::vector<std::pair<zendle::MediaR, bool>> mediaUpserted;
    std::vector<zendle::NoteR> notesDeleted;
    std::vector<zendle::MediaR> mediaDeleted;
};

// Records the calls of the device-calendar side and answers as configured.
class RecordingCalendar final : public zendle::CalendarService {
public:
    void requestCalendarAccess(std::function<void(std::optional<zendle::EventStore>)> completion) override {
        ++accessRequests;
        completion(grantAccess ? std::optional<zendle::EventStore>(zendle::EventStore{1}) : std::nullopt);
    }
    void updateEKEvents(const zendle::CalEvent& previous, const zendle::CalEvent& next, bool askAboutFutureEvent,
                        const zendle::EventStore&, std::function<void(zendle::CalEventUpdateOutcome)> completion) override {
        updates.push_back({previous, next, askAboutFutureEvent});
        completion({true, std::nullopt});
    }
    void updateCalEventForNote(const zendle::NoteR& note, bool removing, std::function<void(bool)> completion) override {
        removals.push_back({note, removing});
        if (completion) completion(removalFlag);
    }
    std::vector<std::u16string> cachedSyncCalTitles() override { return syncTitles; }
    std::vector<std::u16string> cachedViewOnlyCalTitles() override { return viewOnlyTitles; }

    struct Update {
        zendle::CalEvent previous, next;
        bool askAboutFutureEvent;
    };
    bool grantAccess = true;
    bool removalFlag = false;
    int accessRequests = 0;
    std::vector<Update> updates;
    std::vector<std::pair<zendle::NoteR, bool>> removals;
    std::vector<std::u16string> syncTitles, viewOnlyTitles;
};

// A note of the given type, id and text, dated `date` with the same end date.
inline zendle::NoteR makeNote(const std::string& type, const std::string& id, fnd::Date date, std::u16string text) {
    zendle::NoteR n;
    n.setId(id);
    n.setType(type);
    n.setDate(date);
    n.setEndDate(date);
    n.setText(std::move(text));
    return n;
}

// Writes records (notes or media) as they are, in one transaction of the calling thread's store.
template <typename Record>
void storeRecords(const std::vector<Record>& records) {
    auto rlm = zendle::genRlm();
    ASSERT_TRUE(rlm);
    zendle::rlmWrite(rlm, [&] {
        for (const auto& r : records) rlm->add(odb::Object(Record::className, r.toValues()), true);
    });
}

inline void storeNotes(const std::vector<zendle::NoteR>& notes) { storeRecords(notes); }

// One note or medium.
template <typename Record>
void storeRecord(const Record& record) {
    storeRecords(std::vector<Record>{record});
}

// A key window of the session whose root controller presents what a test shows (alerts,
// share sheets): open() in SetUp, close() in TearDown.
class AlertWindow {
public:
    void open() {
        ui::Application::resetSharedForTesting();
        zendle::Sessioner::setShared(nullptr);
        window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 400, 800});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        zendle::Sessioner::shared()->setWindow(window);
    }
    void close() {
        zendle::Sessioner::setShared(nullptr);
        window.reset();
        ui::Application::resetSharedForTesting();
    }
    std::shared_ptr<ui::AlertController> alert() const {
        return std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController());
    }

    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::Window> window;
};

// Each test gets its own store file, the manual clock and fresh recording fakes.
class StoreTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        static std::atomic<int> counter{0};
        storeDir = testHome() + "/stores/" + std::to_string(++counter);
        std::filesystem::create_directories(storeDir);
        zendle::setRlmStorePathForTesting(storeDir + "/default.zstore");
        zendle::rlmConfigSchemaVer(false);
        syncer = std::make_shared<RecordingSyncer>();
        zendle::Syncer::install(syncer);
        calendar = std::make_shared<RecordingCalendar>();
        zendle::CalendarService::install(calendar);
    }
    void TearDown() override {
        settle();
        zendle::Syncer::install(nullptr);
        zendle::CalendarService::install(nullptr);
        zendle::setRlmStorePathForTesting("");
        ManualClockTest::TearDown();
    }
    // Lets queued and delayed work finish: background queue drained, main loop run, time
    // moved on by `seconds` in small steps.
    static void settle(double seconds = 0.1) {
        for (double t = 0; t <= seconds; t += 0.01) {
            zendle::bgQueue()->drain();
            dispatch::MainLoop::runFor(0.01);
        }
        zendle::bgQueue()->drain();
        dispatch::MainLoop::drain();
    }

    std::string storeDir;
    std::shared_ptr<RecordingSyncer> syncer;
    std::shared_ptr<RecordingCalendar> calendar;
};

// A store test whose timeline window starts fresh and is dropped after the test's work settled.
class DataCoStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        zendle::DataCo::resetForTesting();
    }
    void TearDown() override {
        settle();
        zendle::DataCo::resetForTesting();
        StoreTest::TearDown();
    }
    zendle::DataCo& dc() { return zendle::DataCo::shared(); }
};

}  // namespace zendle_test
