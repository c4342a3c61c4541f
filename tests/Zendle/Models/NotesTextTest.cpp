/*
 * Tests the plain-text backup of notes. This covers the block layout of notesBackupText and how
 * importNotesText reads headers and leading meta lines. It also covers duplicate detection, which
 * ids from the text are kept, how an old backup meets later edits, labels in another language,
 * sharing the export with its backup-date stamp, and titleOrFirstLine. The fixture opens an
 * AlertWindow, so the import result alert and the share sheet are presented on its root
 * controller. importAndSettle moves the clock past the alert's delay and dismisses it, so every
 * import test reads the alert's title and message.
 */
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Const/UserSetting.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Ext/Date+.h"
#include "Zendle/Helper/Session.h"
#include "Zendle/Models/NotesText.h"
#include "Zendle/Models/NotesUtil.h"
#include "Zendle/Models/Records.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/NoteCo/NoteTitle.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Loc.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"
#include "tests/support/LocalDate.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;

namespace {

using zendle_test::localDate;

// Whole minutes since 1970, floored. For example, 125 s gives 2 and -30 s gives -1, so two dates
// compare equal when they share a minute.
std::int64_t minuteOf(fnd::Date d) { return static_cast<std::int64_t>(std::floor(d.secondsSince1970 / 60)); }

// 1,000 notes (a few with an empty text) in English and Chinese, with every field the backup
// carries set to varied values.
std::vector<NoteR> generatedNotes(std::size_t count) {
    // The fixed seed makes every run generate the same notes.
    std::mt19937 rng(20261217);
    // Picks a uniformly random element of a non-empty list.
    auto pick = [&](const auto& list) { return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng)]; };
    const std::vector<std::u16string> lines = {
        u"Buy milk and bread",      u"Meeting at 10:30 with Sam", u"- [ ] call mum",  u"- [v] pay the rent",
        u"Ideas: a, b, c",          u"😀 great day, 100% done",   u"# Weekly review", u"今天天气很好，去公园散步",
        u"买牛奶和面包",            u"会议：下午三点 @ 3 楼",     u"- [ ] 给妈妈打电话", u"读书笔记：第一章 “引言”",
        u"周末去爬山 🏔️ 带水",     u":smile: looks like meta",   u"Tabs\tinside\ttext", u"e-mail: someone@example.com",
    };
    const std::vector<std::u16string> titles = {u"", u"", u"Shopping", u"Trip plans 2027", u"日记", u"工作 / Work"};
    const std::vector<std::u16string> tags = {u"", u"work", u"家,旅行", u"a,b,c"};
    const std::vector<std::string> types = {NoteType::note, NoteType::journal, NoteType::todo, NoteType::calendar,
                                            NoteType::email};
    const std::vector<double> fontSizes = {0, 17, 15.5, 22, 13.25};
    std::vector<NoteR> notes;
    for (std::size_t i = 0; i < count; ++i) {
        NoteR n;
        n.setType(pick(types));
        n.setTitle(pick(titles));
        n.setTags(pick(tags));
        n.setFontSize(pick(fontSizes));
        // Subtracts an offset drawn from [-40 days, 400 days) from a fixed base, so dates fall
        // from 400 days before to 40 days after it.
        n.setDate(fnd::Date{1797412502.0 - std::uniform_real_distribution<double>(-40.0 * 86400, 400.0 * 86400)(rng)});
        std::u16string text;
        // Indexes with i % 97 == 5 get empty text. Of 1,000 notes these are 5, 102, …, 975, so 11
        // notes are empty.
        if (i % 97 != 5) {
            const int lineCount = std::uniform_int_distribution<int>(1, 4)(rng);
            for (int l = 0; l < lineCount; ++l) {
                text += (l ? u"\n" : u"") + pick(lines);
            }
            // The " #i" suffix makes every text unique, so no generated note can be a duplicate of
            // another.
            text += u" #" + fnd::u16(std::to_string(i));
        }
        n.setText(text);
        notes.push_back(n);
    }
    return notes;
}

}  // namespace

class NotesTextTest : public StoreTest {
protected:
    // The alert window must exist before any import or export presents something.
    void SetUp() override {
        StoreTest::SetUp();
        alerts.open();
    }
    void TearDown() override {
        // Undoes the time zone and forced language that some tests set, so they do not leak into
        // later tests.
        fnd::TimeZone::setCurrentForTesting(std::nullopt);
        fnd::UserDefaults::standard()->remove(forceLocKey);
        alerts.close();
        StoreTest::TearDown();
    }

    static void store(const std::vector<NoteR>& notes) { zendle_test::storeNotes(notes); }
    // The notes in use, in timeline order, as the export and import callers collect them.
    static std::vector<NoteR> liveNotes() {
        std::vector<NoteR> notes;
        // Collects through the same note-count query the app uses, as detached copies.
        NotesUtil::updateNoteCount([&](const odb::Results& r) { notes = detachedNotes(std::nullopt, r); });
        return notes;
    }
    static std::map<std::string, NoteR> allStored() {
        std::map<std::string, NoteR> out;
        // Every stored note object, deleted ones included, keyed by id; liveNotes gives only the
        // notes in use.
        for (const auto& o : rlmNotes(genRlm())) out.emplace(o.primaryKey(), NoteR::fromObject(o).detached());
        return out;
    }
    // Switches the store file within this test's own directory, so a test can hold a source store
    // and an empty one.
    void useStore(const std::string& name) { setRlmStorePathForTesting(storeDir + "/" + name + ".zstore"); }

    // Imports, lets the writes and the result alert come, and answers the alert's title and
    // message (dismissing it).
    struct Outcome {
        bool hadBlocks = false;
        std::optional<std::u16string> title, message;
    };
    // The result alert appears 0.5 s after the import. Settling 0.45 s checks that nothing is
    // shown yet, and 0.1 s more brings it. The alert must have a single OK action, which is tapped
    // so the next import starts with nothing presented.
    Outcome importAndSettle(const std::optional<std::u16string>& text, const std::vector<NoteR>& existing) {
        Outcome out;
        out.hadBlocks = importNotesText(text, existing);
        settle(0.45);
        EXPECT_EQ(alerts.root->presentedViewController(), nullptr) << "the result comes 0.5 s later";
        settle(0.1);
        if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(alerts.root->presentedViewController())) {
            out.title = alert->alertTitle();
            out.message = alert->message;
            EXPECT_EQ(alert->actions().size(), 1u);
            if (!alert->actions().empty()) {
                EXPECT_EQ(alert->actions()[0]->title(), loc("OK"));
            }
            dispatch::MainLoop::runFor(0.5);
            alert->tapAction(0);
            dispatch::MainLoop::runFor(1);
        }
        return out;
    }
    // The title the import shows for k imported notes, such as the "imported" label followed by ":
    // 3".
    static std::u16string importedTitle(std::size_t k) { return loc("imported") + u": " + fnd::u16(std::to_string(k)); }

    zendle_test::AlertWindow alerts;
};

// Backs up 1,000 generated notes and imports them into an empty store, where the 989 with text
// should arrive. It then imports the same backup into the store it came from, where every block is
// a duplicate and nothing changes.
TEST_F(NotesTextTest, ThousandNotesRoundTripIntoAnEmptyStoreAndNotAgainIntoTheSameStore) {
    // Header dates are written and read in local time, so a fixed zone keeps both sides the same.
    fnd::TimeZone::setCurrentForTesting("Asia/Shanghai");
    useStore("source");
    const auto generated = generatedNotes(1000);
    store(generated);
    const auto notes = liveNotes();
    ASSERT_EQ(notes.size(), 1000u);
    std::size_t withText = 0;
    for (const auto& n : notes) withText += n.text().empty() ? 0 : 1;
    ASSERT_LT(withText, 1000u);
    const std::u16string backup = notesBackupText(notes);

    useStore("empty");
    auto outcome = importAndSettle(backup, {});
    EXPECT_TRUE(outcome.hadBlocks);
    // Only notes with text have a block, so the count is withText (989), not 1,000.
    EXPECT_EQ(outcome.title, importedTitle(withText));
    EXPECT_EQ(outcome.message, loc("importedDesc"));

    const auto imported = allStored();
    ASSERT_EQ(imported.size(), withText);
    for (const auto& original : notes) {
        if (original.text().empty()) continue;
        auto it = imported.find(original.id());
        ASSERT_NE(it, imported.end()) << original.id();
        const NoteR& n = it->second;
        SCOPED_TRACE(original.description());
        EXPECT_EQ(n.text(), original.text());
        EXPECT_EQ(n.title(), original.title());
        EXPECT_EQ(n.tags(), original.tags());
        EXPECT_EQ(n.fontSize(), original.fontSize());
        EXPECT_EQ(n.type(), original.type());
        // The header carries only hours and minutes, so dates agree to the minute.
        EXPECT_EQ(minuteOf(n.date()), minuteOf(original.date())) << "the header carries minutes";
        // An imported note's stamp is its date in whole seconds.
        EXPECT_EQ(n.update(), wholeSecs(n.date()));
        EXPECT_EQ(n.summary(), titleOrFirstLine(original.title(), original.text(), 50, original.type()));
    }
    EXPECT_TRUE(syncer->notesUpserted.empty()) << "imported notes keep the block's stamp, so the write hands nothing to sync";

    // The same backup into the store it came from: every block is a duplicate.
    useStore("source");
    const auto before = allStored();
    outcome = importAndSettle(backup, liveNotes());
    EXPECT_TRUE(outcome.hadBlocks);
    EXPECT_EQ(outcome.title, importedTitle(0));
    // No note is imported, and the message starts with the number of skipped duplicates before the
    // usual description.
    EXPECT_EQ(outcome.message,
              fnd::u16(std::to_string(withText)) + loc("dupeNotesNotImported") + u"\n" + loc("importedDesc"));
    const auto after = allStored();
    ASSERT_EQ(after.size(), before.size());
    // Every stored value, stamps included, is unchanged by the duplicate import.
    for (const auto& [id, n] : before) EXPECT_EQ(after.at(id).toValues(), n.toValues()) << id;
}

TEST_F(NotesTextTest, BackupTextLayout) {
    NoteR a;
    a.setId("idA");
    a.setType(NoteType::journal);
    a.setDate(localDate(2024, 3, 5, 14, 7, 33));
    a.setFontSize(17);
    a.setTags(u"家,work");
    a.setTitle(u"标题");
    a.setText(u"Line one\n- [ ] two");
    NoteR empty;
    empty.setTitle(u"Only a title");
    empty.setMediaIDs("m1");
    NoteR b;
    b.setId("idB");
    b.setDate(localDate(2027, 12, 31, 0, 5));
    b.setFontSize(15.5);
    b.setText(u"x");

    // The layout is a title line with the current date and time, then the description. Each note
    // then has a header "M/D/YYYY, HH:MM - type:", the id, font size (17 shown as "17.0"), tags
    // and title meta lines, the text, and two blank lines. A default-typed note appears as "note",
    // and the note with no text gets no block at all.
    const std::u16string expected =
        loc("backupTitle") + formatDate(fnd::Date::now(), std::nullopt, {.withTime = true, .alwaysShowDate = true}) +
        u"\n" + loc("backupDesc") +
        u"3/5/2024, 14:07 - journal:\n:" + loc("id") + u": idA\n:" + loc("fontSize") + u": 17.0\n:" + loc("tags") +
        u": 家,work\n:" + loc("title") + u": 标题\nLine one\n- [ ] two\n\n\n" +
        u"12/31/2027, 00:05 - note:\n:" + loc("id") + u": idB\n:" + loc("fontSize") + u": 15.5\n:" + loc("tags") +
        u": \n:" + loc("title") + u": \nx\n\n\n";
    EXPECT_EQ(fnd::u8(notesBackupText({a, empty, b})), fnd::u8(expected)) << "a note without text has no block";
}

TEST_F(NotesTextTest, ImportReadsHeadersAndMetaLines) {
    const fnd::Date now = fnd::Date::now();
    // The header has no seconds, so imported dates take the seconds of the moment of import.
    const int nowSecond = *components(now).second;
    auto meta = [](const char* key) { return u":" + loc(key) + u": "; };
    // The first block has no meta lines, so its later ":title:" line stays in the body. The second
    // header uses loose spacing and one-digit hour and minute, and its leading meta lines set id,
    // font size, tags and an empty title. The repeated title line and the later id line fall into
    // the body.
    auto outcome = importAndSettle(u"Backup\nsome words first\n"
                                   u"3/5/2024, 14:07 - journal:\nHello there\n" + meta("title") + u"not meta\n\n\n" +
                                       u"1/2/2025,9:3-calendar: \n" + meta("id") + u"cal-1_x.y\n" + meta("fontSize") +
                                       u"20\n" + meta("tags") + u"a,b\n" + meta("title") + u"\n" + meta("title") +
                                       u"Second title line\nBody starts here\n" + meta("id") +
                                       u"evil\nlast line runs to the end",
                                   {});
    EXPECT_TRUE(outcome.hadBlocks);
    EXPECT_EQ(outcome.title, importedTitle(2));
    const auto notes = allStored();
    ASSERT_EQ(notes.size(), 2u);

    const NoteR* journal = nullptr;
    for (const auto& [id, n] : notes)
        if (n.type() == NoteType::journal) journal = &n;
    ASSERT_TRUE(journal);
    // With no id line, the journal gets a generated 16-character id and default title, tags and
    // font size.
    EXPECT_EQ(journal->date(), localDate(2024, 3, 5, 14, 7, nowSecond)) << "seconds from the moment of the import";
    EXPECT_EQ(journal->id().size(), 16u);
    EXPECT_EQ(journal->title(), u"");
    EXPECT_EQ(journal->tags(), u"");
    EXPECT_EQ(journal->fontSize(), 0);
    EXPECT_EQ(journal->text(), u"Hello there\n" + meta("title") + u"not meta") << "a body not starting with ':' keeps every line";
    EXPECT_EQ(journal->summary(), u"");

    ASSERT_EQ(notes.count("cal-1_x.y"), 1u);
    const NoteR& cal = notes.at("cal-1_x.y");
    EXPECT_EQ(cal.type(), NoteType::calendar);
    EXPECT_EQ(cal.date(), localDate(2025, 1, 2, 9, 3, nowSecond));
    EXPECT_EQ(cal.fontSize(), 20);
    EXPECT_EQ(cal.tags(), u"a,b");
    EXPECT_EQ(cal.title(), u"");
    EXPECT_EQ(cal.text(), meta("title") + u"Second title line\nBody starts here\n" + meta("id") +
                              u"evil\nlast line runs to the end")
        << "only the leading meta lines count, each once";
    EXPECT_EQ(cal.summary(), meta("title") + u"Second title line") << "a calendar note sums up with its first line";
}

// Free text without any block header, no text, and empty text all import nothing and show the
// "nothing to import" alert.
TEST_F(NotesTextTest, NothingToImport) {
    for (const std::optional<std::u16string>& text :
         {std::optional<std::u16string>(u"just some free text\nwith lines: and colons"),
          std::optional<std::u16string>(std::nullopt), std::optional<std::u16string>(u"")}) {
        auto outcome = importAndSettle(text, {});
        EXPECT_FALSE(outcome.hadBlocks);
        EXPECT_EQ(outcome.title, loc("nothingToImport"));
        EXPECT_EQ(outcome.message, loc("nothingToImportDesc"));
    }
    EXPECT_TRUE(allStored().empty());
}

// The two identical blocks are both imported, because duplicates are checked only against existing
// notes. The blocks with a nine-digit year and a full-width digit are not imported, and the
// message counts 2 not imported.
TEST_F(NotesTextTest, UnreadableNumbersCountWithTheSkippedAndTwinBlocksBothImport) {
    auto outcome = importAndSettle(u"3/5/2024, 14:07 - note:\nsame\n"
                                   u"3/5/2024, 14:07 - note:\nsame\n"
                                   u"3/5/2024000000000, 14:07 - note:\nhuge year\n"
                                   u"3/５/2024, 14:07 - note:\nwide digit\n",
                                   {});
    EXPECT_TRUE(outcome.hadBlocks);
    EXPECT_EQ(outcome.title, importedTitle(2));
    EXPECT_EQ(outcome.message, u"2" + loc("dupeNotesNotImported") + u"\n" + loc("importedDesc"));
    const auto notes = allStored();
    ASSERT_EQ(notes.size(), 2u) << "two identical blocks of one text are both imported";
    for (const auto& [id, n] : notes) EXPECT_EQ(n.text(), u"same");
}

// Carriage returns of pasted Windows line ends are dropped from meta lines and body alike, with
// the final line end not kept.
TEST_F(NotesTextTest, PastedWindowsLineEndsImport) {
    auto outcome = importAndSettle(u"3/5/2024, 14:07 - note:\r\n:" + loc("id") + u": win1\r\n:" + loc("title") +
                                       u": T\r\nline 1\r\nline 2\r\n",
                                   {});
    EXPECT_EQ(outcome.title, importedTitle(1));
    const auto notes = allStored();
    ASSERT_EQ(notes.count("win1"), 1u);
    EXPECT_EQ(notes.at("win1").title(), u"T");
    EXPECT_EQ(notes.at("win1").text(), u"line 1\nline 2");
}

// Ids made of ASCII letters, digits, '-', '_' and '.' are kept. Path separators, "..", an empty
// id, a colon, non-ASCII letters, a space, and a 129-character id are each replaced with a fresh
// 16-character id that passes isSafeImportedId.
TEST_F(NotesTextTest, IdsFromTheTextAreKeptOnlyWhenSafe) {
    struct Case {
        std::u16string id;
        bool kept;
    } cases[] = {
        {u"abcDEF0123456789", true}, {u"cal-1_x.y", true},  {u"000123", true},  {u"../../etc/passwd", false}, {u"a/b", false},
        {u"a\\b", false},            {u"..", false},         {u"", false},                 {u"c:d", false},
        {u"笔记", false},            {u"with space", false}, {std::u16string(129, u'a'), false},
    };
    std::u16string text;
    int i = 0;
    for (const auto& c : cases)
        text += u"3/5/2024, 14:" + fnd::u16(std::to_string(10 + i++)) + u" - note:\n:" + loc("id") + u": " + c.id +
                u"\nbody <" + c.id + u">\n";
    auto outcome = importAndSettle(text, {});
    EXPECT_EQ(outcome.title, importedTitle(std::size(cases)));
    const auto notes = allStored();
    ASSERT_EQ(notes.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(fnd::u8(c.id));
        const NoteR* found = nullptr;
        for (const auto& [id, n] : notes)
            if (n.text() == u"body <" + c.id + u">") found = &n;
        ASSERT_TRUE(found);
        if (c.kept) {
            EXPECT_EQ(found->id(), fnd::u8(c.id));
        } else {
            EXPECT_EQ(found->id().size(), 16u);
            EXPECT_TRUE(isSafeImportedId(found->id()));
        }
    }
}

// Against one stored journal, a block is a duplicate when text and title match after all white
// space is removed, the type matches, and the date is less than 60 s away. So 59.9 s later still
// matches, but 60 s later or earlier does not.
TEST_F(NotesTextTest, DuplicateCheck) {
    NoteR n;
    n.setType(NoteType::journal);
    n.setTitle(u"My  day");
    n.setText(u"Went out.\n\n- [ ] 买牛奶 ");
    n.setDate(fnd::Date{1000000});
    const std::vector<NoteR> notes{n};
    struct Case {
        const char* name;
        std::u16string text, title;
        std::string type;
        double date;
        bool dupe;
    } cases[] = {
        {"same", u"Went out.\n\n- [ ] 买牛奶 ", u"My  day", NoteType::journal, 1000000, true},
        {"white space anywhere", u" Went out. - [ ]\t买牛奶", u"My day\n", NoteType::journal, 1000000, true},
        {"59.9 s later", u"Went out.- [ ] 买牛奶", u"Myday", NoteType::journal, 1000059.9, true},
        {"60 s later", u"Went out.- [ ] 买牛奶", u"Myday", NoteType::journal, 1000060, false},
        {"60 s earlier", u"Went out.- [ ] 买牛奶", u"Myday", NoteType::journal, 999940, false},
        {"other type", u"Went out.- [ ] 买牛奶", u"Myday", NoteType::note, 1000000, false},
        {"other text", u"Went out!- [ ] 买牛奶", u"Myday", NoteType::journal, 1000000, false},
        {"other title", u"Went out.- [ ] 买牛奶", u"My night", NoteType::journal, 1000000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isImportDuplicate(c.text, c.title, c.type, fnd::Date{c.date}, notes), c.dupe) << c.name;
    // With no existing notes nothing can be a duplicate.
    EXPECT_FALSE(isImportDuplicate(n.text(), n.title(), n.type(), n.date(), {}));
}

TEST_F(NotesTextTest, AnOldBackupNeverOverwritesLaterEdits) {
    const double now = fnd::Date::now().secondsSince1970;
    NoteR past, future, deleted;
    past.setId("past");
    past.setDate(fnd::Date{now - 86400});
    past.setText(u"past as backed up");
    future.setId("future");
    future.setType(NoteType::calendar);
    future.setDate(fnd::Date{now + 10 * 86400});
    future.setText(u"future as backed up");
    deleted.setId("deleted");
    deleted.setDate(fnd::Date{now - 3600});
    deleted.setText(u"deleted as backed up");
    // All three are stamped two hours before now, before the backup is taken.
    for (NoteR* n : {&past, &future, &deleted}) n->setUpdate(static_cast<std::int64_t>(now) - 7200);
    store({past, future, deleted});
    const std::u16string backup = notesBackupText(liveNotes());

    // Edited after the backup, through the user's own write; one note is deleted.
    settle(5);
    for (NoteR* n : {&past, &future}) {
        n->setText(n->text() + u" and edited later");
        toBg([copy = *n]() mutable { rlmAdd("edit", copy, true, std::nullopt, false); });
    }
    // The third note is marked deleted after the backup.
    markDelete(deleted);
    settle();
    // Only sync requests made by the import are checked below.
    syncer->scheduled.clear();

    auto outcome = importAndSettle(backup, liveNotes());
    // Each edited or deleted note no longer matches its block, so all three blocks count as
    // imported.
    EXPECT_EQ(outcome.title, importedTitle(3)) << "none of the three is a duplicate any more";
    const auto notes = allStored();
    EXPECT_EQ(notes.at("past").text(), u"past as backed up and edited later");
    EXPECT_EQ(notes.at("future").text(), u"future as backed up and edited later")
        << "a note dated ahead carries a newer stamp in the backup than its edit";
    // The deleted note stays deleted; its block does not bring it back under its id.
    EXPECT_GT(notes.at("deleted").deleteDate(), 0);

    // The past note's block was refused by the conflict rule; the others became new notes.
    ASSERT_FALSE(syncer->scheduled.empty());
    EXPECT_EQ(syncer->scheduled.back().src, "rlmAdd note conflict update");
    EXPECT_EQ(syncer->scheduled.back().delay, 30.0);
    std::multiset<std::u16string> copies;
    for (const auto& [id, n] : notes)
        if (id != "past" && id != "future" && id != "deleted") copies.insert(n.text());
    EXPECT_EQ(copies, (std::multiset<std::u16string>{u"future as backed up", u"deleted as backed up"}));
}

// Writes English and Simplified Chinese label tables, points the resource path at them, and forces
// the Chinese interface. The backup then carries Chinese meta labels, and the import must still
// read title, tags, font size and id from them.
TEST_F(NotesTextTest, MetaLabelsOfAnotherInterfaceLanguageAreRead) {
    const std::string tables = zendle_test::testHome() + "/notes-text-tables";
    zendle_test::writeLocTable(tables, "en", R"({"languageCode": "app", "id": "ID", "fontSize": "Font size",
        "tags": "Tags", "title": "Title", "imported": "Imported", "OK": "OK"})");
    zendle_test::writeLocTable(tables, "zh-Hans", R"({"languageCode": "应用", "id": "编号", "fontSize": "字号",
        "tags": "标签", "title": "标题", "imported": "已导入", "OK": "好"})");
    zendle_test::ScopedEnv resources("ZENDLE_RESOURCES", tables);
    fnd::UserDefaults::standard()->set(forceLocKey, std::string("zh-Hans"));

    NoteR n;
    n.setId("zhNote");
    n.setTitle(u"周末");
    n.setTags(u"家");
    n.setFontSize(18);
    n.setText(u"去爬山");
    const std::u16string backup = notesBackupText({n});
    ASSERT_NE(backup.find(u":编号: zhNote\n"), std::u16string::npos);

    auto outcome = importAndSettle(backup, {});
    EXPECT_EQ(outcome.title, u"已导入: 1");
    const auto notes = allStored();
    ASSERT_EQ(notes.count("zhNote"), 1u);
    EXPECT_EQ(notes.at("zhNote").title(), u"周末");
    EXPECT_EQ(notes.at("zhNote").tags(), u"家");
    EXPECT_EQ(notes.at("zhNote").fontSize(), 18);
    EXPECT_EQ(notes.at("zhNote").text(), u"去爬山");
}

// Exporting presents a share sheet holding only the backup text. Per case, closing the sheet with
// no activity or through mail stores the backup date within a second of closing, while saving to
// the camera roll leaves it at 0.
TEST_F(NotesTextTest, ExportSharesTheTextAndStampsTheBackupDate) {
    NoteR n;
    n.setText(u"to share");
    const std::vector<NoteR> notes{n};
    struct Case {
        std::optional<std::string> activity;
        bool completed;
        bool stamps;
    } cases[] = {
        {std::nullopt, false, true},  // cancelled
        {ui::ActivityType::mail, true, true},
        {ui::ActivityType::saveToCameraRoll, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activity.value_or("cancel"));
        // The stored backup date is reset before each case, so a stamp can only come from this
        // case.
        removeOption(UserSetting::uLastBackupDate, false);
        exportNotesText(notes, alerts.root);
        dispatch::MainLoop::runFor(1);
        auto sheet = std::dynamic_pointer_cast<ui::ActivityViewController>(alerts.root->presentedViewController());
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->activityItems().size(), 1u);
        EXPECT_EQ(sheet->activityItems()[0], ui::ActivityItem::makeText(notesBackupText(notes)));
        const double closedAt = static_cast<double>(nowSecs());
        sheet->complete(c.activity, c.completed);
        dispatch::MainLoop::runFor(1);
        const double stamp = valueForOption(UserSetting::uLastBackupDate);
        if (c.stamps) {
            EXPECT_GE(stamp, closedAt);
            EXPECT_LE(stamp, closedAt + 1);
        } else {
            EXPECT_EQ(stamp, 0.0);
        }
    }
}

// A title always wins. A calendar note falls back to its first non-empty line, with list markers
// dropped and tabs and runs of spaces turned into single spaces. Other types use the first line
// only when the first-line-as-title option is on. The limit of 11 keeps ten digits plus the
// thumbs-up with its skin-tone modifier as one character.
TEST_F(NotesTextTest, SummaryIsTheTitleOrTheFirstLine) {
    struct Case {
        std::u16string title, text;
        std::string type;
        bool firstLineOption;
        std::u16string summary;
    } cases[] = {
        {u"Title", u"first line", NoteType::calendar, true, u"Title"},
        {u"", u"\n  - [ ] Call\tmum  \nsecond", NoteType::calendar, false, u"Call mum"},
        {u"", u"• 会议\t三楼", NoteType::calendar, false, u"会议 三楼"},
        {u"", u"first line", NoteType::note, false, u""},
        {u"", u"* first line", NoteType::note, true, u"first line"},
        {u"", u"1234567890👍🏽abc", NoteType::note, true, u"1234567890👍🏽"},
    };
    for (const auto& c : cases) {
        setOptionValue(c.firstLineOption ? 1 : 0, UserSetting::optFirstLineAsTitle, false);
        EXPECT_EQ(titleOrFirstLine(c.title, c.text, 11, c.type), c.summary) << fnd::u8(c.text);
    }
    // Removes the option so later tests see its default.
    removeOption(UserSetting::optFirstLineAsTitle, false);
}
