/*
 * Writes notes into a plain-text backup and reads such text back as notes. Export joins a
 * localized title and description with one block per note: a header line with date and type, meta
 * lines for id, font size, tags and title, then the text. Import normalizes line ends, splits the
 * text into blocks with one regular expression, checks each header's numbers and reads the leading
 * meta lines against the labels of every known language. It then drops blocks that match an
 * existing note and queues the rest for background writes. A summary alert reports how many blocks
 * were imported and how many were not.
 */
#include "Zendle/Models/NotesText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <tuple>

#include "Zendle/Const/Options.h"
#include "Zendle/Const/UserSetting.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Ext/Date+.h"
#include "Zendle/Helper/Alert.h"
#include "Zendle/Helper/Sharing.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/NoteCo/NoteTitle.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"

namespace zendle {

namespace {

constexpr const char* kHeaderDateTemplate = "yyyy M d HH:mm";
// Notes of equal type, title and text count as duplicates only when their dates differ by less
// than this.
constexpr double kDupeWindowSecs = 60;
constexpr std::int64_t kSummaryLength = 50;
constexpr std::size_t kMaxIdLength = 128;
// With at most nine digits the largest value is 999,999,999, below 2,147,483,647, so value * 10 +
// digit in headerNumber cannot overflow int.
constexpr std::size_t kMaxHeaderNumberDigits = 9;

// The meta lines of a block, in the order they are written and looked for.
constexpr std::array<const char*, 4> kMetaKeys = {"id", "fontSize", "tags", "title"};
// Indexes into kMetaKeys and BlockMeta::values, so it must keep the order of kMetaKeys.
enum MetaIndex { metaId = 0, metaFontSize = 1, metaTags = 2, metaTitle = 3 };

// The interface languages a backup may have been written in: the device's own table first.
constexpr std::array<const char*, 4> kLabelLanguages = {"", "en", "zh-Hans", "zh-Hant"};

// Compiled once and kept for the process. Groups 2 to 6 are the header numbers, 7 the type before
// the colon, and 8 the body. The lazy body with the lookahead ends each block right before the
// next header line or at the end of the text, and dotMatchesLineSeparators lets the body span
// lines.
const fnd::Regex* blockPattern() {
    static const std::shared_ptr<const fnd::Regex> regex = fnd::Regex::make(
        uR"re(((\d+)\/(\d+)\/(\d+)\, *(\d+)\: *(\d+)) *\- *(.+?)\: *\n(.*?)(?=(((\d+)\/(\d+)\/(\d+)\, *(\d+)\: *(\d+)) *\- *(.+?)\: *\n)|$))re",
        fnd::Regex::caseInsensitive | fnd::Regex::dotMatchesLineSeparators);
    return regex.get();
}

// A double as a decimal floating-point text: "17.0", "15.5".
std::u16string decimalText(double value) {
    std::array<char, 64> buf{};
    // Without a format, to_chars gives the shortest text that reads back to the same double: 17
    // gives "17", 15.5 gives "15.5".
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    std::string s = ec == std::errc() ? std::string(buf.data(), end) : std::string("0");
    // Appends ".0" only to whole numbers, so 17 becomes "17.0". Exponent forms such as "1e+20" and
    // non-finite texts are left as they are.
    if (std::isfinite(value) && s.find_first_of(".eE") == std::string::npos) s += ".0";
    return fnd::u16(s);
}

// The numeric value of a meta value; 0 when it is not a (finite) number.
double numberValue(std::u16string_view text) {
    std::string s = fnd::u8(trimmed(text));
    // from_chars rejects a leading '+', so it is dropped first: "+3" reads as 3.
    if (!s.empty() && s.front() == '+') s.erase(0, 1);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole trimmed text must parse. "12px" and "" give 0, and so do "inf" and "nan", which
    // from_chars accepts.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return 0;
    return value;
}

// A header number: ASCII decimal digits only (the pattern's \d also takes other scripts).
std::optional<int> headerNumber(std::u16string_view text) {
    // Empty text, or text longer than nine units, gives none. "2024" gives 2024, but an
    // Arabic-Indic digit that \d matched gives none.
    if (text.empty() || text.size() > kMaxHeaderNumberDigits) return std::nullopt;
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Unicode white space and line separators within the BMP; withoutWhiteSpace uses this so that
// duplicate keys ignore layout changes.
bool isWhiteSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string withoutWhiteSpace(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (char16_t c : s)
        if (!isWhiteSpace(c)) out.push_back(c);
    return out;
}

// Drops each CR that comes directly before an LF and keeps a lone CR. This must happen before
// matching: the header pattern allows only blanks between the colon and the newline, so a CRLF
// header would not match.
std::u16string replacingCRLF(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') continue;
        out.push_back(s[i]);
    }
    return out;
}

// Gives empty text for a group that did not take part or whose range falls outside the text.
std::u16string groupText(std::u16string_view text, fnd::Range r) {
    if (r.location == fnd::NotFound || r.location < 0 || r.length < 0 ||
        static_cast<std::size_t>(r.location + r.length) > text.size())
        return u"";
    return std::u16string(text.substr(static_cast<std::size_t>(r.location), static_cast<std::size_t>(r.length)));
}

bool groupTookPart(fnd::Range r) { return r.location != fnd::NotFound; }

// The notes given to the duplicate check, keyed by type, title and text without white space.
class DupeIndex {
public:
    // Groups the dates of all notes under their key once. Each block then costs one map lookup and
    // a scan of the dates with that exact key, not a pass over every note.
    explicit DupeIndex(const std::vector<NoteR>& notes) {
        for (const auto& n : notes)
            dates_[{n.type(), withoutWhiteSpace(n.title()), withoutWhiteSpace(n.text())}].push_back(n.date());
    }
    bool contains(const std::u16string& text, const std::u16string& title, const std::string& type,
                  fnd::Date date) const {
        auto it = dates_.find({type, withoutWhiteSpace(title), withoutWhiteSpace(text)});
        if (it == dates_.end()) return false;
        for (const auto& d : it->second)
            if (std::fabs(d.timeIntervalSince(date)) < kDupeWindowSecs) return true;
        return false;
    }

private:
    std::map<std::tuple<std::string, std::u16string, std::u16string>, std::vector<fnd::Date>> dates_;
};

// The meta-line prefixes (":" + label + ": ") of each key in every interface language, so
// that a backup written under a forced language reads back on any device.
std::array<std::vector<std::u16string>, kMetaKeys.size()> metaLabels() {
    // Keeps one label list per key. The "" entry comes first, so the device's own label is tried
    // first, and a label shared by several languages is kept only once.
    std::array<std::vector<std::u16string>, kMetaKeys.size()> labels;
    for (std::size_t k = 0; k < kMetaKeys.size(); ++k) {
        for (const char* lang : kLabelLanguages) {
            std::u16string label = localizedText(lang, kMetaKeys[k]);
            if (label.empty()) continue;
            bool known = false;
            for (const auto& l : labels[k]) known = known || l == label;
            if (!known) labels[k].push_back(std::move(label));
        }
    }
    return labels;
}

struct BlockMeta {
    std::optional<std::u16string> values[kMetaKeys.size()];
    std::u16string text;
};

// Reads the meta lines at the top of a body that begins with ":". Only the leading run of meta
// lines counts, each key once: a line of the note's own text that looks like a meta line stays
// in the text and never replaces the id or the title.
BlockMeta readMeta(const std::u16string& body, const std::array<std::vector<std::u16string>, kMetaKeys.size()>& labels) {
    BlockMeta meta;
    if (body.empty() || body.front() != u':') {
        meta.text = body;
        return meta;
    }
    std::size_t pos = 0;
    while (pos < body.size()) {
        const std::size_t eol = body.find(u'\n', pos);
        const std::size_t lineEnd = eol == std::u16string::npos ? body.size() : eol;
        const std::u16string_view line(body.data() + pos, lineEnd - pos);
        bool consumed = false;
        // Each line is matched only against keys not yet filled, in kMetaKeys order; the first
        // label that matches consumes the line.
        for (std::size_t k = 0; k < kMetaKeys.size() && !consumed; ++k) {
            if (meta.values[k]) continue;
            for (const auto& label : labels[k]) {
                const std::u16string prefix = u":" + label + u": ";
                if (line.substr(0, prefix.size()) == prefix) {
                    meta.values[k] = std::u16string(line.substr(prefix.size()));
                } else if (line == u":" + label + u":") {  // an empty value whose blank was trimmed away
                    meta.values[k] = u"";
                } else {
                    continue;
                }
                consumed = true;
                break;
            }
        }
        // The first line that fills no key ends the meta run, so a repeated key starts the text:
        // ":id: a\n:id: b\nHi" gives id "a" and text ":id: b\nHi".
        if (!consumed) break;
        pos = eol == std::u16string::npos ? body.size() : eol + 1;
    }
    // pos is the start of the first non-meta line, or the end of the body when every line was a
    // meta line.
    meta.text = body.substr(std::min(pos, body.size()));
    return meta;
}

// The id an imported note is stored under: the block's id when it is safe, else a fresh one.
std::string importedId(const std::optional<std::u16string>& value) {
    if (value) {
        // Trimmed before the check, so " ab-1 " is stored as "ab-1". A rejected id is reported and
        // replaced.
        std::string id = fnd::u8(trimmed(*value));
        if (isSafeImportedId(id)) return id;
        er("importNotes: unusable id replaced: " + fnd::u8(*value));
    }
    return randomStringWithLength(16);
}

// Writes one imported note from the background queue. A stored note with the same id is never
// replaced: when it is not older than the block the note write refuses the block (conflict
// rule); when it is older, or marked deleted, the block becomes a new note under a fresh id.
void writeImported(NoteR note) {
    toBg([note]() mutable {
        if (auto rlm = genRlm()) {
            if (auto stored = rlmNote(rlm, note.id())) {
                // Only a stored note that is marked deleted or has a smaller update stamp forces a
                // fresh id. A stored note that is not older keeps the id, and the block goes to
                // rlmAdd unchanged.
                if (stored->deleteDate() > 0 || stored->update() < note.update()) {
                    er("importNotes: id " + note.id() + " belongs to a stored note; imported as a new note");
                    note.setId(randomStringWithLength(16));
                }
            }
        }
        rlmAdd("importNotes", note, false, std::nullopt, false);
    });
}

}  // namespace

bool isSafeImportedId(const std::string& id) {
    // Rejects "." and ".." outright, because the character rule below would let them through.
    if (id.empty() || id.size() > kMaxIdLength || id == "." || id == "..") return false;
    // Allows only ASCII letters, digits, '-', '_' and '.'. The bytes of any other UTF-8 character
    // fail, so "añ" is rejected.
    for (unsigned char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::u16string notesBackupText(const std::vector<NoteR>& notes) {
    const std::string lang = stringForOption(forceLocKey);
    auto L = [&](const char* key) { return localizedText(lang, key); };
    const std::u16string idLabel = L("id"), fontSizeLabel = L("fontSize"), tagsLabel = L("tags"),
                         titleLabel = L("title");

    std::u16string out = L("backupTitle") +
                         formatDate(fnd::Date::now(), std::nullopt, {.withTime = true, .alwaysShowDate = true}) +
                         u"\n" + L("backupDesc");
    const FormatDateOpts headerOpts{.format = kHeaderDateTemplate, .forceEnglish = true};
    for (const auto& note : notes) {
        if (note.text().empty()) continue;
        out += formatDate(note.date(), std::nullopt, headerOpts);
        out += u" - " + fnd::u16(note.type()) + u":\n";
        out += u":" + idLabel + u": " + fnd::u16(note.id()) + u"\n";
        // decimalText writes a whole size as "17.0", which numberValue reads back.
        out += u":" + fontSizeLabel + u": " + decimalText(note.fontSize()) + u"\n";
        out += u":" + tagsLabel + u": " + note.tags() + u"\n";
        out += u":" + titleLabel + u": " + note.title() + u"\n";
        // The text is followed by three newlines that separate the blocks; the import trims them
        // from the body.
        out += note.text() + u"\n" + u"\n\n";
    }
    return out;
}

void exportNotesText(const std::vector<NoteR>& notes, const std::shared_ptr<ui::ViewController>& from) {
    assertOnMain();
    share(notesBackupText(notes), std::nullopt, std::nullopt, std::nullopt, from, backupShareCompletion);
}

void backupShareCompletion(const std::u16string& message) {
    // A non-empty message leaves the last backup date as it is.
    if (!message.empty()) return;
    setOptionValue(static_cast<double>(nowSecs()), UserSetting::uLastBackupDate, false);
}

bool isImportDuplicate(const std::u16string& text, const std::u16string& title, const std::string& type,
                       fnd::Date date, const std::vector<NoteR>& notes) {
    // Builds a fresh index of `notes` on each call; importNotesText builds one DupeIndex for the
    // whole paste instead.
    return DupeIndex(notes).contains(text, title, type, date);
}

bool importNotesText(const std::optional<std::u16string>& pasted, const std::vector<NoteR>& existing) {
    assertOnMain();
    const std::string lang = stringForOption(forceLocKey);
    auto L = [&](const char* key) { return localizedText(lang, key); };

    // A null paste leaves pattern null, so matchCount stays 0 and the "nothing to import" alert
    // shows.
    const fnd::Regex* pattern = pasted ? blockPattern() : nullptr;
    std::size_t matchCount = 0, imported = 0;
    if (pattern) {
        const std::u16string text = replacingCRLF(*pasted);
        // matchCount counts every header found, valid or not, and is the base of the skipped
        // count.
        const auto matches = pattern->matches(text);
        matchCount = matches.size();
        if (!matches.empty()) {
            const DupeIndex dupes(existing);
            const auto labels = metaLabels();
            // Taken once. Its seconds value is given to every imported date, because headers carry
            // no seconds.
            const fnd::DateComponents nowComps = components(fnd::Date::now());
            for (const auto& m : matches) {
                std::optional<int> nums[5];
                bool valid = true;
                // Groups 2 to 6 must all take part and hold only ASCII digits; any failure skips
                // the block.
                for (std::size_t g = 2; g <= 6; ++g) {
                    if (!groupTookPart(m.range(g))) valid = false;
                    nums[g - 2] = headerNumber(groupText(text, m.range(g)));
                    valid = valid && nums[g - 2].has_value();
                }
                if (!valid) continue;
                const std::string type = fnd::u8(groupText(text, m.range(7)));
                const std::u16string body =
                    trimmed(groupText(text, m.range(8)), false, false, false, false, /*removeSpecialChars=*/true);

                fnd::DateComponents comps;
                comps.year = nums[2];
                comps.month = nums[0];
                comps.day = nums[1];
                comps.hour = nums[3];
                comps.minute = nums[4];
                // The seconds come from now, but a note imported earlier from the same header has
                // the same minute, so the two dates stay within the 60 s duplicate window.
                comps.second = nowComps.second;
                const std::optional<fnd::Date> date = cal().date(comps);
                if (!date) continue;

                BlockMeta meta = readMeta(body, labels);
                const std::u16string title = meta.values[metaTitle].value_or(u"");
                // Meta lines are removed before the check, so title and text are compared as they
                // are stored.
                if (dupes.contains(meta.text, title, type, *date)) continue;

                NoteR note;
                note.setId(importedId(meta.values[metaId]));
                // The update stamp is the block's date in whole seconds; writeImported compares
                // stored stamps against it.
                note.setUpdate(wholeSecs(*date));
                note.setFontSize(meta.values[metaFontSize] ? numberValue(*meta.values[metaFontSize]) : 0);
                note.setTags(meta.values[metaTags].value_or(u""));
                note.setTitle(title);
                note.setText(std::move(meta.text));
                note.setSummary(titleOrFirstLine(note.title(), note.text(), kSummaryLength, type));
                note.setType(type);
                note.setDate(*date);
                // Counted when the note is queued; the write itself runs later on the background
                // queue.
                ++imported;
                writeImported(std::move(note));
            }
        }
    }

    // Returns false only when no header matched. A paste whose matched blocks were all skipped
    // still returns true.
    if (matchCount == 0) {
        const std::u16string title = L("nothingToImport"), msg = L("nothingToImportDesc"), ok = L("OK");
        delayAnime([title, msg, ok] { show(title, msg, ok); });
        return false;
    }
    // Every match not imported: blocks with bad header numbers and blocks that give no date are
    // counted here as well as duplicates.
    const std::size_t skipped = matchCount - imported;
    const std::u16string title = L("imported") + u": " + fnd::u16(std::to_string(imported));
    std::u16string msg;
    if (skipped >= 1) msg = fnd::u16(std::to_string(skipped)) + L("dupeNotesNotImported") + u"\n";
    msg += L("importedDesc");
    const std::u16string ok = L("OK");
    delayAnime([title, msg, ok] { show(title, msg, ok); });
    return true;
}

}  // namespace zendle
