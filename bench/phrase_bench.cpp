// The event phrase parser over 10,000 phrases of the kinds people type into a note, about half in
// English and half in Chinese:
//   note:     a one-line note that names no time (a to-do, an occasion), sometimes with a day word;
//   timed:    a sentence with a day, a time or time range, and often a place or an address;
//   repeat:   a repeating event (every Monday, daily, Mon, Wed and Fri, 每周三, 每隔两天, ...).
// The phrases come from a fixed-seed generator and are the same on every machine. Every parse
// gets the same reference moment (Wednesday 2026-12-16 10:00 in New York) on the manual clock in
// the New York time zone, so the results do not depend on when or where the benchmark runs.
//
// Measured (one iteration parses every phrase of its set once):
//   parse/mixed     all 10,000 phrases
//   parse/english   the English ones
//   parse/chinese   the Chinese ones
// Each reports phrases/s, and the share of its phrases that gave a time and a repeat (so that a
// change which makes the parser find less shows up next to the speed).
//
// `phrase_bench --dump-phrases=FILE` writes, instead of running, the English phrases and the
// reference moment as JSON for scripts/bench_phrase_js.sh. `phrase_bench --slowest=N` parses
// every phrase once, timing each, and prints the N slowest with their times instead of running.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchHome.h"
#include "bench/BenchRng.h"
#include "Zendle/Parsers/CalParser/CalParser.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Text.h"

namespace {

// Total phrases across both languages; phrases() reserves this many and textsOf then splits them,
// so the English and Chinese sets each hold about half.
constexpr std::size_t kPhraseCount = 10'000;
// Wednesday 2026-12-16 15:00:00 UTC, 10:00 in New York.
constexpr double kReferenceSeconds = 1797433200.0;
// Used both for the process time zone in main and in the JSON dump, so the script reads the
// phrases against the same zone as the parser here.
constexpr const char* kTimeZone = "America/New_York";

using Rng = BenchRng;

using Words = std::vector<std::u16string>;

// Decimal digits of n as UTF-16, built through std::to_string; num(12) gives u"12".
std::u16string num(std::size_t n) { return fnd::u16(std::to_string(n)); }

// ---- English ----

const Words enTasks = {
    u"Buy milk and bread", u"Call the plumber", u"Lunch with Ann", u"Pick up the dry cleaning",
    u"Renew passport", u"Return library books", u"Water the plants", u"Email Sarah the slides",
    u"Book flights for the trip", u"Pay the electricity bill", u"Clean the garage", u"Write thank-you notes",
    u"Order new printer ink", u"Check tyre pressure", u"Send the invoice", u"Back up the laptop",
};
const Words enOccasions = {
    u"Mom's birthday", u"Dad's bday", u"Our anniversary", u"buy a birthday cake", u"Wedding anniversary dinner",
    u"Tom's birthday party", u"gift for anniversary",
};
const Words enEvents = {
    u"Dinner", u"Meeting", u"Team standup", u"Dentist appointment", u"Coffee", u"Yoga class", u"Project review",
    u"Call with the bank", u"Piano lesson", u"Interview", u"Haircut", u"Book club", u"Parent-teacher meeting",
    u"Gym", u"Movie night", u"Lunch", u"Doctor's appointment", u"Budget review",
};
const Words enPeople = {u"Ann", u"Bob", u"the team", u"Sarah", u"my parents", u"Mr. Chen", u"the landlord", u"Priya"};
const Words enPlaces = {
    u"the library", u"Cafe Luna", u"Room 204", u"the office", u"Central Park", u"Dr. Lee's clinic",
    u"the gym", u"Union Station", u"the community centre", u"Pier 39",
};
// Full street addresses, some with city, state and postal code, so the parser meets digits that
// are not times or dates.
const Words enAddresses = {
    u"500 Main Street, Springfield, IL 62701", u"221 Baker Street", u"1600 Pennsylvania Ave NW, Washington, DC 20500",
    u"42 Elm Road", u"77 Harbour Way, Portland, OR 97209",
};
// Day words in many forms: relative (tomorrow, in 3 days), weekday names with and without on, next
// or this, and numeric or month-name dates.
const Words enDays = {
    u"today", u"tomorrow", u"Monday", u"on Tuesday", u"next Friday", u"this Saturday", u"the day after tomorrow",
    u"on May 3rd", u"on 5/12", u"next week", u"this weekend", u"on Jan 15", u"in 3 days", u"Sunday",
};
const Words enWeekdays = {u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday"};
const Words enShortWeekdays = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
// Month names mix short and full forms, Sept included, as people type them.
const Words enMonths = {u"Jan", u"February", u"March", u"Apr", u"May", u"June", u"July", u"Aug", u"Sept", u"October",
                        u"Nov", u"December"};
const Words enParts = {u"this morning", u"tonight", u"this afternoon", u"in the evening", u"at noon"};
const Words enOrdinals = {u"1st", u"2nd", u"3rd", u"5th", u"10th", u"15th", u"20th", u"21st", u"28th"};

// Draws the hour before the switch so every case uses it; h = 7 gives 7pm, 7am, 7:30pm, at 7, at
// 7:42, 7 o'clock, 7 p.m. or at 7pm.
std::u16string enTime(Rng& rng) {
    const std::size_t h = rng.between(1, 12);
    switch (rng.below(8)) {
        case 0: return num(h) + u"pm";
        case 1: return num(h) + u"am";
        case 2: return num(h) + u":" + (rng.percent(50) ? u"30" : u"15") + (rng.percent(50) ? u"pm" : u"am");
        case 3: return u"at " + num(h);
        case 4: return u"at " + num(h) + u":" + num(rng.between(10, 59));
        case 5: return num(h) + u" o'clock";
        case 6: return num(h) + u" p.m.";
        default: return u"at " + num(h) + u"pm";
    }
}

// The end hour h2 is one or two hours after the start; case 3 gives a start and a length instead,
// e.g. h = 9 with 2 gives 9am for 2 hours.
std::u16string enRange(Rng& rng) {
    const std::size_t h = rng.between(1, 10);
    const std::size_t h2 = h + rng.between(1, 2);
    switch (rng.below(4)) {
        case 0: return num(h) + u"-" + num(h2) + u"pm";
        case 1: return u"from " + num(h) + u" to " + num(h2) + u"pm";
        case 2: return num(h) + u":30 to " + num(h2) + u":30";
        default: return num(h) + u"am for " + num(rng.between(1, 3)) + u" hours";
    }
}

// Cases 0 and 1 both give a bare task, so half the notes are a task alone, a quarter an occasion
// and a quarter a task followed by a day word.
std::u16string enNote(Rng& rng) {
    switch (rng.below(4)) {
        case 0:
        case 1: return rng.pick(enTasks);
        case 2: return rng.pick(enOccasions);
        default: return rng.pick(enTasks) + u" " + rng.pick(enDays);
    }
}

// The event is drawn before the layout and used by every case; the layouts put day, time and place
// in different orders and with different joints (with, at, in, on), so parsing does not see one
// fixed shape.
std::u16string enTimed(Rng& rng) {
    const std::u16string event = rng.pick(enEvents);
    switch (rng.below(9)) {
        case 0: return event + u" with " + rng.pick(enPeople) + u" " + rng.pick(enDays) + u" " + enTime(rng) + u" at " +
                       rng.pick(enPlaces);
        case 1: return rng.pick(enDays) + u" " + enTime(rng) + u" " + event + u" at " + rng.pick(enPlaces);
        case 2: return event + u" " + enRange(rng) + u" in " + rng.pick(enPlaces);
        case 3: return event + u" in " + num(rng.between(2, 90)) + u" minutes at " + rng.pick(enPlaces);
        case 4: return event + u" on " + rng.pick(enMonths) + u" " + rng.pick(enOrdinals) + u" " + enTime(rng);
        case 5: return event + u" " + enTime(rng) + u" at " + rng.pick(enAddresses);
        case 6: return event + u" " + rng.pick(enParts) + u" with " + rng.pick(enPeople);
        case 7: return rng.pick(enDays) + u" " + enRange(rng) + u" " + event;
        default: return event + u" at " + rng.pick(enPlaces) + u" " + rng.pick(enDays) + u" " + rng.pick(enParts);
    }
}

// Each case spells a repeat differently: every plus a weekday, a frequency word, every other week,
// a list of weekdays, days of the month, a count of times, a plural weekday or weekdays.
std::u16string enRepeat(Rng& rng) {
    const std::u16string event = rng.pick(enEvents);
    switch (rng.below(9)) {
        case 0: return u"every " + rng.pick(enWeekdays) + u" " + enTime(rng) + u" " + event;
        case 1: return rng.pick(Words{u"daily", u"weekly", u"monthly", u"biweekly", u"yearly"}) + u" " + event + u" " +
                       enTime(rng);
        case 2: return event + u" every other week on " + rng.pick(enWeekdays);
        case 3: {
            // The list reads a, a + 2 and a + 4 from the seven short names, so a must stay at most
            // 2; a = 0 gives Mon, Wed and Fri, a = 2 gives Wed, Fri and Sun.
            const std::size_t a = rng.below(3);
            return enShortWeekdays[a] + u", " + enShortWeekdays[a + 2] + u" and " + enShortWeekdays[a + 4] + u" " + event +
                   u" " + enTime(rng);
        }
        case 4: return event + u" on the 5th, 10th and 20th";
        case 5: return u"every day " + enTime(rng) + u" for " + num(rng.between(2, 10)) + u" times";
        // Appending s to a weekday gives the plural form, e.g. Tuesdays Yoga class 3pm.
        case 6: return rng.pick(enWeekdays) + u"s " + event + u" " + enTime(rng);
        case 7: return event + u" on weekdays at " + num(rng.between(7, 9)) + u"am";
        default: return event + u" every " + rng.pick(enWeekdays) + u" repeat " + num(rng.between(2, 8)) + u" times";
    }
}

// ---- Chinese ----

const Words zhTasks = {
    u"买菜", u"给妈妈打电话", u"交房租", u"还图书馆的书", u"取快递", u"给花浇水", u"洗车", u"写周报",
    u"订机票", u"交电费", u"整理房间", u"备份电脑", u"寄发票", u"买打印机墨盒",
};
const Words zhOccasions = {u"妈妈生日", u"爸爸的生日", u"结婚纪念日", u"买生日礼物", u"十周年", u"小明生日派对"};
const Words zhEvents = {
    u"开会", u"项目评审", u"看牙医", u"喝咖啡", u"瑜伽课", u"面试", u"理发", u"读书会", u"家长会", u"健身",
    u"看电影", u"吃午饭", u"团建", u"跑步", u"钢琴课", u"吃晚饭",
};
const Words zhPeople = {u"小王", u"张老师", u"同事们", u"爸妈", u"李经理", u"房东"};
const Words zhPlaces = {u"图书馆", u"星巴克", u"会议室", u"公司", u"中山公园", u"人民医院", u"健身房", u"火车站"};
const Words zhDays = {u"今天", u"明天", u"后天", u"周一", u"下周三", u"这周五", u"星期六", u"下周末", u"大后天", u"礼拜天"};
const Words zhParts = {u"早上", u"上午", u"中午", u"下午", u"晚上", u"傍晚"};
const Words zhWeekdayDigits = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};
// Numerals for one to twelve in order, so index h - 1 spells hour h.
const Words zhNumbers = {u"一", u"两", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十", u"十一", u"十二"};

std::u16string zhHour(Rng& rng) {
    const std::size_t h = rng.between(1, 12);
    // About seven in ten hours come out as digits and the rest as Chinese numerals, e.g. h = 3
    // gives 3 or 三; the index needs h between 1 and 12.
    return rng.percent(70) ? num(h) : zhNumbers[h - 1];
}

std::u16string zhTime(Rng& rng) {
    switch (rng.below(4)) {
        case 0: return zhHour(rng) + u"点";
        case 1: return zhHour(rng) + u"点半";
        // Clock form with a colon; minutes are drawn from 10 up, so they need no leading zero.
        case 2: return num(rng.between(1, 11)) + u":" + num(rng.between(10, 59));
        default: return zhHour(rng) + u"点" + num(rng.between(10, 50)) + u"分";
    }
}

std::u16string zhNote(Rng& rng) {
    switch (rng.below(4)) {
        case 0:
        case 1: return rng.pick(zhTasks);
        case 2: return rng.pick(zhOccasions);
        default: return rng.pick(zhDays) + u" " + rng.pick(zhTasks);
    }
}

std::u16string zhTimed(Rng& rng) {
    const std::u16string event = rng.pick(zhEvents);
    switch (rng.below(8)) {
        // Day, part of day, time, 在 and a place run together with no spaces, as Chinese is typed,
        // so the parser must find the words without separators.
        case 0: return rng.pick(zhDays) + rng.pick(zhParts) + zhTime(rng) + u"在" + rng.pick(zhPlaces) + event;
        case 1: {
            const std::size_t h = rng.between(8, 15);
            // A morning range such as 上午9点到11点: the end is one or two hours after h, which is
            // drawn from 8 up.
            return rng.pick(zhDays) + u"上午" + num(h) + u"点到" + num(h + rng.between(1, 2)) + u"点 " + event;
        }
        case 2: return rng.pick(zhDays) + u"晚上" + num(rng.between(6, 9)) + u"点 和" + rng.pick(zhPeople) + u"在" +
                       rng.pick(zhPlaces) + u"吃饭";
        case 3: return num(rng.between(1, 12)) + u"月" + num(rng.between(1, 28)) + u"日 " + rng.pick(zhParts) +
                       zhTime(rng) + u" " + event;
        // A time relative to now, so its result depends on the reference moment passed to the
        // parser.
        case 4: return num(rng.between(1, 5)) + u"小时后 " + event;
        case 5: return rng.pick(zhDays) + zhTime(rng) + u" " + event + u" 持续" + num(rng.between(1, 3)) + u"小时";
        // An all-day event with no clock time.
        case 6: return u"全天 " + event;
        // Day and part of day fused in one word (明早 and the like), followed directly by the time.
        default: return rng.pick(Words{u"明早", u"今晚", u"明晚", u"今早"}) + zhTime(rng) + u" " + rng.pick(zhPlaces) +
                        u" " + event;
    }
}

std::u16string zhRepeat(Rng& rng) {
    const std::u16string event = rng.pick(zhEvents);
    switch (rng.below(8)) {
        case 0: return u"每天早上" + num(rng.between(6, 8)) + u"点 " + event;
        // 每周 plus one weekday numeral, then a part of day and a time, e.g. 每周三下午3点 瑜伽课.
        case 1: return u"每周" + rng.pick(zhWeekdayDigits) + rng.pick(zhParts) + zhTime(rng) + u" " + event;
        case 2: return u"每隔两天 " + rng.pick(zhTasks);
        case 3: return u"每月" + num(rng.between(1, 28)) + u"号 " + rng.pick(zhTasks);
        case 4: return u"每年 " + rng.pick(zhOccasions);
        case 5: return u"逢周末 " + event;
        case 6: return u"每天 " + event + u" 重复" + num(rng.between(2, 9)) + u"次";
        default: return u"每两周 " + event;
    }
}

// One generated phrase and its language; textsOf uses english to split the sets.
struct Phrase {
    std::u16string text;
    bool english = false;
};

// Per language: notes 30%, timed sentences 45%, repeats 25%.
const std::vector<Phrase>& phrases() {
    // Built once on first call as a function-local static, so all benchmarks, the dump and the
    // slowest list share one list, and the pointers textsOf hands out stay valid for the whole
    // run.
    static const std::vector<Phrase> list = [] {
        // The phrases depend only on this seed and the order of draws, so adding, removing or
        // reordering any rng call in the generators changes every later phrase.
        Rng rng(20261216);
        std::vector<Phrase> out;
        out.reserve(kPhraseCount);
        for (std::size_t i = 0; i < kPhraseCount; ++i) {
            // Language and kind are drawn per phrase before the generator's own draws.
            const bool english = rng.percent(50);
            const std::size_t kind = rng.below(100);
            std::u16string text;
            if (english)
                text = kind < 30 ? enNote(rng) : kind < 75 ? enTimed(rng) : enRepeat(rng);
            else
                text = kind < 30 ? zhNote(rng) : kind < 75 ? zhTimed(rng) : zhRepeat(rng);
            out.push_back({std::move(text), english});
        }
        return out;
    }();
    return list;
}

enum class Set { mixed, english, chinese };

// Returns pointers into the static list, not copies; mixed takes all, english takes those marked
// english and chinese those not, keeping generation order.
std::vector<const std::u16string*> textsOf(Set set) {
    std::vector<const std::u16string*> out;
    for (const Phrase& p : phrases())
        if (set == Set::mixed || p.english == (set == Set::english)) out.push_back(&p.text);
    return out;
}

void parseAll(benchmark::State& state, Set set) {
    const std::vector<const std::u16string*> texts = textsOf(set);
    // The same reference moment for every parse, matching the manual clock installed in main.
    const fnd::Date reference{kReferenceSeconds};
    std::size_t timed = 0;
    std::size_t repeating = 0;
    // Counts are taken in the first iteration only, so timed and repeating stay per-phrase totals
    // however many iterations the library runs.
    bool first = true;
    for (auto _ : state) {
        for (const std::u16string* text : texts) {
            zendle::CalEvent e = zendle::CalParser::parse(*text, reference);
            if (first) {
                timed += e.foundTime ? 1 : 0;
                // repeatUnit is tested for truth, so a phrase counts as repeating when the parser
                // set any repeat unit.
                repeating += e.repeatUnit ? 1 : 0;
            }
            // Keeps each parsed event observable so the compiler cannot drop the parse.
            benchmark::DoNotOptimize(e);
        }
        first = false;
    }
    const double n = static_cast<double>(texts.size());
    state.counters["phrases"] = benchmark::Counter(n);
    // kIsRate divides by elapsed time: 20 iterations of 5,000 phrases in 2 s report 50,000
    // phrases/s.
    state.counters["phrases/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate);
    // Shares, not counts: 2,700 of 5,000 phrases with a time gives 0.54.
    state.counters["with time"] = benchmark::Counter(static_cast<double>(timed) / n);
    state.counters["repeating"] = benchmark::Counter(static_cast<double>(repeating) / n);
}

void writeString(std::ostream& out, const std::u16string& s) {
    out << '"';
    for (char16_t c : s) {
        if (c == u'"' || c == u'\\') {
            out << '\\' << static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out << static_cast<char>(c);
        } else {
            // Six characters plus the terminator fit in 8, as a char16_t never needs more than
            // four hex digits.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out << buf;
        }
    }
    out << '"';
}

bool dumpEnglish(const std::string& path) {
    // Binary mode keeps the newlines as written on every platform.
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    // The reference is written as whole milliseconds: seconds times 1000, truncated to an integer.
    out << "{\"referenceMs\":" << static_cast<long long>(kReferenceSeconds * 1000) << ",\"timeZone\":\"" << kTimeZone
        << "\",\n\"phrases\":[\n";
    bool firstPhrase = true;
    for (const Phrase& p : phrases()) {
        if (!p.english) continue;
        // A comma goes before every phrase but the first, so the array has no trailing comma.
        out << (firstPhrase ? "" : ",\n");
        writeString(out, p.text);
        firstPhrase = false;
    }
    out << "\n]}\n";
    out.flush();
    // The stream state after flush reports any failed write, which main turns into exit code 1.
    return static_cast<bool>(out);
}

// Parses every phrase once and prints the `count` slowest, slowest first.
void printSlowest(std::size_t count) {
    const fnd::Date reference{kReferenceSeconds};
    std::vector<std::pair<double, const Phrase*>> times;
    for (const Phrase& p : phrases()) {
        // Timing wraps only the parse, in microseconds from the steady clock, so wall-clock
        // changes do not show.
        const auto start = std::chrono::steady_clock::now();
        zendle::CalEvent e = zendle::CalParser::parse(p.text, reference);
        benchmark::DoNotOptimize(e);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        times.emplace_back(took.count(), &p);
    }
    // Sorted slowest first, so the median sits at index size / 2, e.g. 5,000 of 10,000.
    std::sort(times.begin(), times.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    double total = 0;
    for (const auto& t : times) total += t.first;
    std::printf("%zu phrases, %.0f us in all, median %.1f us\n", times.size(), total, times[times.size() / 2].first);
    // count is capped at the number of phrases; texts are converted to UTF-8 for printing.
    for (std::size_t i = 0; i < std::min(count, times.size()); ++i)
        std::printf("%10.1f us  %s\n", times[i].first, fnd::u8(times[i].second->text).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dumpFlag = "--dump-phrases=";
    const std::string slowestFlag = "--slowest=";
    std::size_t slowest = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // --dump-phrases returns at once, before the scratch home and clock are set up, since the
        // dump only writes the phrases and constants.
        if (arg.rfind(dumpFlag, 0) == 0) return dumpEnglish(arg.substr(dumpFlag.size())) ? 0 : 1;
        // The last --slowest wins; a value of 0 or one that is not a number leaves slowest at 0,
        // so the run goes on to benchmark setup with the flag still in argv.
        if (arg.rfind(slowestFlag, 0) == 0) slowest = std::strtoul(arg.c_str() + slowestFlag.size(), nullptr, 10);
    }

    // Anything the parser reads from settings comes from a scratch home of this run.
    const BenchHome home;
    if (!home.ok()) return 1;
    // The manual clock at the reference moment and the New York zone are set before any parse,
    // including those of printSlowest, so relative words like tomorrow resolve the same
    // everywhere.
    dispatch::Clock::installManual(kReferenceSeconds);
    fnd::TimeZone::setCurrentForTesting(std::string(kTimeZone));
    if (slowest > 0) {
        printSlowest(slowest);
        return 0;
    }

    // Each set runs for at least one second of measured time and reports in milliseconds per
    // iteration.
    benchmark::RegisterBenchmark("parse/mixed", parseAll, Set::mixed)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("parse/english", parseAll, Set::english)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("parse/chinese", parseAll, Set::chinese)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::Initialize(&argc, argv);
    // Flags the library did not consume end the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
