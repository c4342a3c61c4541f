// Diff and patch on two kinds of note text, with the deadline off so that every run computes the
// same, exact result:
//   article: a long article (about 100 kB of UTF-8: paragraphs of English with some Chinese
//            sentences) and a second version with scattered word edits, inserted, deleted and
//            moved sentences;
//   note:    a 1,000-line note (to-do lines, headings, plain lines, some Chinese and emoji) and
//            a second version with scattered line edits, insertions and deletions.
// Each case also has a third version edited elsewhere (the local side of a merge). Measured:
//   diff_main           base -> remote (line mode allowed)
//   patch_make          base -> remote
//   patch_apply_same    the patches applied to the base (exact placement)
//   patch_apply_edited  the patches applied to the third version (fuzzy placement)
//
// `diff_bench --dump-json=FILE` writes, instead of running, every input and every output above as
// JSON (strings escaped unit by unit, so lone surrogates survive) for scripts/bench_diff_js.sh.
// The inputs come from a fixed-seed generator and are the same on every machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchRng.h"
#include "Zendle/Merger/DiffMatchPatch.h"

namespace {

using zendle::Diff;
using zendle::DiffMatchPatch;
using zendle::Diffs;
using zendle::Operation;
using zendle::Patch;
using zendle::Patches;

using Rng = BenchRng;

// The generator draws from this fixed list, so changing or reordering its words changes every
// generated text and the dumped JSON.
const std::vector<std::u16string>& englishWords() {
    static const std::vector<std::u16string> words = {
        u"the", u"a", u"of", u"and", u"to", u"in", u"is", u"that", u"for", u"it", u"as", u"was", u"with",
        u"on", u"at", u"by", u"this", u"from", u"or", u"but", u"not", u"are", u"we", u"they", u"their",
        u"morning", u"evening", u"garden", u"river", u"window", u"letter", u"market", u"station", u"winter",
        u"summer", u"journey", u"kitchen", u"library", u"meeting", u"project", u"question", u"answer",
        u"notebook", u"pencil", u"weather", u"mountain", u"village", u"harbour", u"bicycle", u"ticket",
        u"quietly", u"slowly", u"carefully", u"suddenly", u"again", u"almost", u"always", u"never",
        u"bright", u"cold", u"warm", u"small", u"large", u"early", u"late", u"green", u"silver", u"old",
        u"new", u"strange", u"simple", u"patient", u"careful", u"empty", u"crowded", u"distant", u"nearby",
        u"walked", u"wrote", u"noticed", u"carried", u"opened", u"remembered", u"forgot", u"planned",
        u"finished", u"started", u"watched", u"listened", u"waited", u"decided", u"explained", u"asked",
        u"coffee", u"bread", u"apples", u"tea", u"rain", u"snow", u"light", u"shadow", u"street", u"bridge",
        u"friend", u"neighbour", u"teacher", u"doctor", u"children", u"family", u"stranger", u"everyone",
        u"yesterday", u"tomorrow", u"today", u"later", u"soon", u"before", u"after", u"between", u"under",
        u"over", u"through", u"around", u"without", u"because", u"although", u"while", u"until", u"since",
    };
    return words;
}

const std::vector<std::u16string>& chinesePhrases() {
    static const std::vector<std::u16string> phrases = {
        u"今天", u"早上", u"我们", u"一起", u"去了", u"公园", u"天气", u"很好", u"下午", u"开会",
        u"讨论", u"新的", u"计划", u"晚上", u"读书", u"写字", u"朋友", u"来访", u"喝茶", u"聊天",
        u"图书馆", u"火车站", u"超市", u"买了", u"苹果", u"面包", u"咖啡", u"记得", u"明天", u"完成",
        u"工作", u"学习", u"休息", u"散步", u"河边", u"山上", u"下雨", u"下雪", u"安静", u"热闹",
    };
    return phrases;
}

// Only an ASCII lower-case first letter is raised; Chinese or already capitalised words come back
// unchanged. The word is taken by value, so the list entry is untouched.
std::u16string capitalised(std::u16string word) {
    if (!word.empty() && word[0] >= u'a' && word[0] <= u'z') {
        word[0] = static_cast<char16_t>(word[0] - u'a' + u'A');
    }
    return word;
}

// A sentence is kept as its words so that edits can touch single words; `chinese` sentences join
// their phrases without spaces.
struct Sentence {
    std::vector<std::u16string> words;
    bool chinese = false;
    std::u16string end;
};

Sentence makeSentence(Rng& rng) {
    Sentence s;
    // About 15% of sentences are Chinese. Their commas and end marks are full-width, and a comma
    // only ever goes between phrases, never after the last one.
    if (rng.perMille(150)) {
        s.chinese = true;
        const std::size_t n = rng.between(4, 10);
        for (std::size_t i = 0; i < n; ++i) {
            s.words.push_back(rng.pick(chinesePhrases()));
            if (i + 1 < n && rng.perMille(200)) {
                s.words.back() += u"，";
            }
        }
        s.end = rng.perMille(900) ? u"。" : u"！";
        return s;
    }
    const std::size_t n = rng.between(6, 18);
    for (std::size_t i = 0; i < n; ++i) {
        std::u16string w = rng.pick(englishWords());
        if (i + 1 < n && rng.perMille(80)) {
            w += u",";
        }
        s.words.push_back(i == 0 ? capitalised(w) : w);
    }
    // Eight in ten English sentences end with a full stop, one with a question mark and one with
    // an exclamation mark.
    const std::size_t endKind = rng.below(10);
    s.end = endKind < 8 ? u"." : endKind == 8 ? u"?" : u"!";
    return s;
}

std::u16string render(const Sentence& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.words.size(); ++i) {
        if (i > 0 && !s.chinese) {
            out += u' ';
        }
        out += s.words[i];
    }
    return out + s.end;
}

using Paragraph = std::vector<Sentence>;

// The heading and a blank line after each paragraph make Markdown-like blocks; sentences within a
// paragraph are joined by single spaces.
std::u16string renderArticle(const std::vector<Paragraph>& paragraphs) {
    std::u16string out = u"# Notes from a long walk\n\n";
    for (const Paragraph& p : paragraphs) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (i > 0) {
                out += u' ';
            }
            out += render(p[i]);
        }
        out += u"\n\n";
    }
    return out;
}

// Counts UTF-8 bytes from UTF-16 units. Each surrogate unit counts 2, so a pair totals the 4 bytes
// its code point needs; for example u"é" gives 2 and a two-character Chinese phrase gives 6.
std::size_t utf8Size(std::u16string_view s) {
    std::size_t n = 0;
    for (char16_t c : s) {
        n += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c < 0xE000) ? 2 : 3;  // a pair makes 4
    }
    return n;
}

// Word replacements and insertions, deleted, moved and new sentences, scattered through the text;
// `scale` in 1,000ths of the chance of each edit per sentence.
void editArticle(std::vector<Paragraph>& paragraphs, Rng& rng, unsigned scale) {
    std::vector<Sentence> moved;
    for (Paragraph& p : paragraphs) {
        // With scale 60, the chances per sentence are 20‰ delete, 15‰ move, 60‰ replace a word,
        // 30‰ insert a word and 10‰ new sentence; integer division rounds the smaller ones down.
        for (std::size_t i = 0; i < p.size();) {
            Sentence& s = p[i];
            // Deleting or moving does not advance i, because erase shifts the next sentence into
            // slot i. The p.size() > 1 checks leave every paragraph at least one sentence.
            if (p.size() > 1 && rng.perMille(scale / 3)) {  // delete the sentence
                p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (p.size() > 1 && rng.perMille(scale / 4)) {  // move it elsewhere
                // The sentence is copied into moved before the erase, because s refers into p and
                // is invalid afterwards.
                moved.push_back(s);
                p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (rng.perMille(scale)) {  // replace a word
                const std::size_t w = rng.below(s.words.size());
                s.words[w] = s.chinese ? rng.pick(chinesePhrases()) : rng.pick(englishWords());
            }
            if (rng.perMille(scale / 2)) {  // insert a word
                // Position 0 is never chosen, so the capitalised first word stays first.
                const std::size_t w = rng.between(1, s.words.size());
                s.words.insert(s.words.begin() + static_cast<std::ptrdiff_t>(w),
                               s.chinese ? rng.pick(chinesePhrases()) : rng.pick(englishWords()));
            }
            if (rng.perMille(scale / 6)) {  // a new sentence after this one
                p.insert(p.begin() + static_cast<std::ptrdiff_t>(i) + 1, makeSentence(rng));
                // The extra ++i steps over the new sentence, so it is not edited in the same pass.
                ++i;
            }
            ++i;
        }
    }
    // Moved sentences go back only after the walk, into a random paragraph at any position
    // including its end, so the walk never meets them again.
    for (const Sentence& s : moved) {
        Paragraph& p = paragraphs[rng.below(paragraphs.size())];
        p.insert(p.begin() + static_cast<std::ptrdiff_t>(rng.below(p.size() + 1)), s);
    }
}

struct Case {
    std::string name;
    std::u16string base;
    std::u16string remote;
    std::u16string local;
};

// The fixed seed gives the same text on every machine. Paragraphs are added until the rendered
// base reaches 100,000 UTF-8 bytes, so it ends just over that size.
Case makeArticle() {
    Rng rng(20261217);
    std::vector<Paragraph> paragraphs;
    while (utf8Size(renderArticle(paragraphs)) < 100'000) {
        Paragraph p;
        const std::size_t n = rng.between(3, 8);
        for (std::size_t i = 0; i < n; ++i) {
            p.push_back(makeSentence(rng));
        }
        paragraphs.push_back(std::move(p));
    }
    Case c{"article", renderArticle(paragraphs), {}, {}};
    // Remote and local each start from a copy of the base paragraphs and get independent edits,
    // remote at twice local's rate.
    std::vector<Paragraph> remote = paragraphs;
    Rng remoteRng(7);
    editArticle(remote, remoteRng, 60);
    c.remote = renderArticle(remote);
    std::vector<Paragraph> local = paragraphs;
    Rng localRng(11);
    editArticle(local, localRng, 30);
    c.local = renderArticle(local);
    return c;
}

std::u16string noteLine(Rng& rng) {
    // Of the 20 kinds, 0 gives an empty line, 1 a heading, 2 to 8 a to-do (30% already ticked) and
    // the rest a plain line.
    const std::size_t kind = rng.below(20);
    std::u16string line;
    if (kind == 0) {
        return u"";
    }
    if (kind == 1) {
        line = u"## ";
    } else if (kind < 9) {
        line = rng.perMille(300) ? u"- [x] " : u"- [ ] ";
    }
    // A Chinese line runs its phrases together with no spaces and never gets an emoji.
    if (rng.perMille(150)) {
        const std::size_t n = rng.between(2, 6);
        for (std::size_t i = 0; i < n; ++i) {
            line += rng.pick(chinesePhrases());
        }
        return line;
    }
    const std::size_t n = rng.between(2, 9);
    for (std::size_t i = 0; i < n; ++i) {
        line += (i == 0 ? capitalised(rng.pick(englishWords())) : u" " + rng.pick(englishWords()));
    }
    if (rng.perMille(60)) {  // now and then an emoji: a surrogate pair, or one unit
        static const std::vector<std::u16string> emoji = {u" 🎉", u" 📅", u" ☕", u" 🍎", u" ✅"};
        line += rng.pick(emoji);
    }
    return line;
}

// Every line, the last included, ends in a newline, so the note text always ends with one.
std::u16string joinLines(const std::vector<std::u16string>& lines) {
    std::u16string out;
    for (const std::u16string& line : lines) {
        out += line;
        out += u'\n';
    }
    return out;
}

// Changed, ticked, inserted and deleted lines; `scale` in 1,000ths per line.
std::vector<std::u16string> editNote(std::vector<std::u16string> lines, Rng& rng, unsigned scale) {
    // lines is taken by value, so the caller's base lines stay intact. Deletion is decided first,
    // so a deleted line is never edited or followed by an inserted line.
    std::vector<std::u16string> out;
    for (std::u16string& line : lines) {
        if (rng.perMille(scale / 3)) {
            continue;  // deleted
        }
        if (rng.perMille(scale)) {  // a word appended or the line rewritten in part
            line += u" " + rng.pick(englishWords());
        }
        // rfind at position 0 tests the prefix. Index 3 is the space inside "[ ]", so "- [ ] buy"
        // becomes "- [x] buy"; at scale 30 this happens 15 times per mille.
        if (line.rfind(u"- [ ] ", 0) == 0 && rng.perMille(scale / 2)) {
            line[3] = u'x';
        }
        out.push_back(line);
        if (rng.perMille(scale / 3)) {
            out.push_back(noteLine(rng));
        }
    }
    return out;
}

Case makeNote() {
    Rng rng(1000);
    std::vector<std::u16string> lines;
    for (int i = 0; i < 1000; ++i) {
        lines.push_back(noteLine(rng));
    }
    // Separate seeds let remote (30 per mille) and local (20 per mille) differ independently from
    // the same 1,000 base lines.
    Rng remoteRng(3);
    Rng localRng(5);
    return {"note", joinLines(lines), joinLines(editNote(lines, remoteRng, 30)),
            joinLines(editNote(lines, localRng, 20))};
}

// Built once on first use and never changed, so the pointers main hands to RegisterBenchmark stay
// valid for the whole run.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {makeArticle(), makeNote()};
    return all;
}

DiffMatchPatch exactEngine() {
    DiffMatchPatch dmp;
    dmp.Diff_Timeout = 0;  // no deadline: exact, machine-independent results
    return dmp;
}

// ---- benchmarks ----

void diffMain(benchmark::State& state, const Case* c) {
    // The engine is set up outside the loop, so only diff_main itself is timed.
    const DiffMatchPatch dmp = exactEngine();
    for (auto _ : state) {
        Diffs diffs = dmp.diff_main(c->base, c->remote);
        benchmark::DoNotOptimize(diffs);
    }
}

void patchMake(benchmark::State& state, const Case* c) {
    const DiffMatchPatch dmp = exactEngine();
    for (auto _ : state) {
        Patches patches = dmp.patch_make(c->base, c->remote);
        benchmark::DoNotOptimize(patches);
    }
}

void patchApply(benchmark::State& state, const Case* c, bool ontoEdited) {
    const DiffMatchPatch dmp = exactEngine();
    // The patches are made once before the loop, so only patch_apply is timed. On the local
    // version the context around each patch no longer matches exactly.
    const Patches patches = dmp.patch_make(c->base, c->remote);
    const std::u16string& target = ontoEdited ? c->local : c->base;
    for (auto _ : state) {
        zendle::PatchApplyResult applied = dmp.patch_apply(patches, target);
        benchmark::DoNotOptimize(applied);
    }
}

// ---- the JSON dump ----

void writeString(std::ostream& out, std::u16string_view s) {
    static const char* hex = "0123456789abcdef";
    out << '"';
    for (char16_t c : s) {
        if (c == u'"' || c == u'\\') {
            out << '\\' << static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out << static_cast<char>(c);
        } else {
            out << "\\u" << hex[(c >> 12) & 0xF] << hex[(c >> 8) & 0xF] << hex[(c >> 4) & 0xF] << hex[c & 0xF];
        }
    }
    out << '"';
}

// Operations as the JavaScript implementation numbers them: delete -1, equal 0, insert 1.
int opCode(Operation op) {
    return op == Operation::delete_ ? -1 : op == Operation::insert ? 1 : 0;
}

void writeDiffs(std::ostream& out, const Diffs& diffs) {
    out << '[';
    for (std::size_t i = 0; i < diffs.size(); ++i) {
        // Each diff is written as [op,"text"], each one after the first on its own line.
        out << (i ? ",\n" : "") << '[' << opCode(diffs[i].operation) << ',';
        writeString(out, diffs[i].text);
        out << ']';
    }
    out << ']';
}

void writeApplied(std::ostream& out, const zendle::PatchApplyResult& applied) {
    out << "{\"text\":";
    writeString(out, applied.text);
    out << ",\"flags\":[";
    // Each entry of results is written in order as a JSON boolean.
    for (std::size_t i = 0; i < applied.results.size(); ++i) {
        out << (i ? "," : "") << (applied.results[i] ? "true" : "false");
    }
    out << "]}";
}

bool dump(const std::string& path) {
    // Binary mode keeps the "\n" separators from being translated.
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const DiffMatchPatch dmp = exactEngine();
    out << "{\"cases\":[\n";
    for (std::size_t k = 0; k < cases().size(); ++k) {
        const Case& c = cases()[k];
        const Patches patches = dmp.patch_make(c.base, c.remote);
        // The case name is written without escaping; it is only ever article or note.
        out << (k ? ",\n" : "") << "{\"name\":\"" << c.name << "\",\n\"base\":";
        writeString(out, c.base);
        out << ",\n\"remote\":";
        writeString(out, c.remote);
        out << ",\n\"local\":";
        writeString(out, c.local);
        out << ",\n\"diff\":";
        writeDiffs(out, dmp.diff_main(c.base, c.remote));
        out << ",\n\"patches\":[";
        for (std::size_t i = 0; i < patches.size(); ++i) {
            const Patch& p = patches[i];
            out << (i ? ",\n" : "") << "{\"start1\":" << p.start1 << ",\"start2\":" << p.start2
                << ",\"length1\":" << p.length1 << ",\"length2\":" << p.length2 << ",\"diffs\":";
            writeDiffs(out, p.diffs);
            out << '}';
        }
        out << "],\n\"applied_same\":";
        writeApplied(out, dmp.patch_apply(patches, c.base));
        out << ",\n\"applied_edited\":";
        writeApplied(out, dmp.patch_apply(patches, c.local));
        out << '}';
    }
    out << "\n]}\n";
    // Flushing before the check makes a failed final write show up in the returned state.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dumpFlag = "--dump-json=";
    // The dump flag is looked for before benchmark::Initialize, so the library never sees it. When
    // the flag is found, nothing is registered or run, and the exit code is 0 on success and 1 on
    // failure.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(dumpFlag, 0) == 0) {
            return dump(arg.substr(dumpFlag.size())) ? 0 : 1;
        }
    }
    // Registers four benchmarks per case, named like diff_main/article or patch_apply_edited/note,
    // each given a pointer into the static case list.
    for (const Case& c : cases()) {
        benchmark::RegisterBenchmark(("diff_main/" + c.name).c_str(), diffMain, &c)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("patch_make/" + c.name).c_str(), patchMake, &c)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("patch_apply_same/" + c.name).c_str(), patchApply, &c, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("patch_apply_edited/" + c.name).c_str(), patchApply, &c, true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    // Any argument the library did not consume ends the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
