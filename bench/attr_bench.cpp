// Walking the attribute runs of a long note: about 100 kB of UTF-16 (50,000 units) in 10,000
// runs of five units. Runs alternate between fonts (boxed values), kerning (numbers), links
// and attachments, as a formatted note with images does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Zendle/Ext/AString+.h"
#include "Zendle/Helper/ImageAttachment.h"
#include "platform/foundation/AttributedString.h"

namespace {

namespace Key = fnd::AttrKey;

struct Font {
    double size;
    int weight;
    bool operator==(const Font&) const = default;
};

constexpr int kRuns = 10'000;
constexpr int kRunLength = 5;

const fnd::AttributedString& note() {
    static const fnd::AttributedString text = [] {
        const std::u16string words = u"Notes 今天 ok ";
        std::u16string chars;
        for (int i = 0; i < kRuns * kRunLength; ++i) chars.push_back(words[static_cast<std::size_t>(i) % words.size()]);
        fnd::AttributedString s(std::move(chars));
        const fnd::AttrValue fonts[] = {fnd::AttrValue::boxed(Font{17, 0}), fnd::AttrValue::boxed(Font{17, 7}),
                                        fnd::AttrValue::boxed(Font{13, 0})};
        for (int r = 0; r < kRuns; ++r) {
            const fnd::Range range{static_cast<fnd::Index>(r) * kRunLength, kRunLength};
            // Every neighbour differs in font; kerning and links change less often, so the
            // runs of one key are longer than the stored runs.
            s.addAttribute(Key::font, fonts[r % 3], range);
            if (r % 4 < 2) s.addAttribute(Key::kern, 1, range);
            if (r % 50 == 0) s.addAttribute(Key::link, fnd::AttrValue::url("https://example.com/" + std::to_string(r)), range);
            if (r % 500 == 7) s.addAttribute(Key::attachment, fnd::AttrValue::object(std::make_shared<zendle::ImageAttachment>()), range);
        }
        return s;
    }();
    return text;
}

void BM_EnumerateAttributes(benchmark::State& state) {
    const fnd::AttributedString& s = note();
    for (auto _ : state) {
        long runs = 0;
        s.enumerateAttributes({0, s.length()}, fnd::EnumerationNone, [&](const fnd::Attributes& attrs, fnd::Range, bool&) {
            runs += static_cast<long>(attrs.size());
        });
        benchmark::DoNotOptimize(runs);
    }
    state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_EnumerateAttributes);

void BM_EnumerateAttributesReverse(benchmark::State& state) {
    const fnd::AttributedString& s = note();
    for (auto _ : state) {
        long runs = 0;
        s.enumerateAttributes({0, s.length()}, fnd::EnumerationReverse, [&](const fnd::Attributes&, fnd::Range, bool&) { ++runs; });
        benchmark::DoNotOptimize(runs);
    }
    state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_EnumerateAttributesReverse);

// One key, longest effective ranges (neighbouring runs with an equal value merge).
void BM_EnumerateAttribute(benchmark::State& state, const char* key, unsigned options) {
    const fnd::AttributedString& s = note();
    for (auto _ : state) {
        long stretches = 0;
        s.enumerateAttribute(key, {0, s.length()}, options, [&](const fnd::AttrValue* value, fnd::Range, bool&) {
            stretches += value ? 1 : 2;
        });
        benchmark::DoNotOptimize(stretches);
    }
    state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK_CAPTURE(BM_EnumerateAttribute, font, Key::font, fnd::EnumerationNone);
BENCHMARK_CAPTURE(BM_EnumerateAttribute, kern, Key::kern, fnd::EnumerationNone);
BENCHMARK_CAPTURE(BM_EnumerateAttribute, kern_stored_runs, Key::kern, fnd::EnumerationLongestEffectiveRangeNotRequired);
BENCHMARK_CAPTURE(BM_EnumerateAttribute, absent_key, Key::shadow, fnd::EnumerationNone);

// The range-checked helpers on top: the attachment walk first asks whether any attachment is
// there; hasAttr of a key no run holds walks everything.
void BM_EnumAttrAttachment(benchmark::State& state) {
    const fnd::AttributedString& s = note();
    for (auto _ : state) {
        long found = 0;
        zendle::enumAttr(s, Key::attachment, zendle::range(s), fnd::EnumerationNone,
                         [&](const fnd::AttrValue* value, fnd::Range, bool&) { found += value ? 1 : 0; });
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_EnumAttrAttachment);

void BM_HasAttrAbsent(benchmark::State& state) {
    const fnd::AttributedString& s = note();
    for (auto _ : state) benchmark::DoNotOptimize(zendle::hasAttr(s, Key::shadow));
    state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_HasAttrAbsent);

}  // namespace

BENCHMARK_MAIN();
