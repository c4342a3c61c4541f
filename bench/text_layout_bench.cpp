// Laying out and drawing a note of about 10 kB (5,000 UTF-16 units) in a 600 pt width: runs
// alternate fonts (regular, bold, italic, larger), colours, kerning and underlines over Latin
// and Chinese words, paragraphs carry styles, and every few paragraphs hold an inline
// attachment.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace {

namespace Key = fnd::AttrKey;
using fnd::AttrValue;

// The build loop below stops at the first run that reaches or passes this many UTF-16 units, so
// the note can end a few units longer than this.
constexpr int kUnits = 5'000;

const fnd::AttributedString& note() {
    // Built once, on the first call, as a function-local static, so every benchmark works on the
    // same text and building it never falls inside a timed loop.
    static const fnd::AttributedString text = [] {
        const gfx::Font fonts[] = {gfx::Font::systemFont(17), gfx::Font::boldSystemFont(17),
                                   gfx::Font::italicSystemFont(15), gfx::Font::systemFont(22, gfx::FontWeight::semibold)};
        const gfx::Color colours[] = {gfx::Color::black(), gfx::Color::systemBlue(), gfx::Color::darkGray()};
        const std::u16string words[] = {u"Meeting notes ", u"今天的计划 ", u"buy milk, ", u"記得打電話 ",
                                        u"a longer sentence that wraps around the line ", u"ok. "};
        gfx::ParagraphStyle style;
        style.paragraphSpacing = 6;
        style.lineSpacing = 2;
        style.firstLineHeadIndent = 12;
        fnd::AttributedString out;
        int i = 0;
        while (out.length() < kUnits) {
            // Each run picks its font by i % 4, its colour by i % 3 and its words by i % 6, so
            // that combination repeats every 12 runs; kerning and underline repeat on other
            // cycles. For example, i = 35 gets the larger semibold font, dark grey, "ok. ",
            // kerning and an underline.
            fnd::Attributes attrs{{Key::font, AttrValue::boxed(fonts[i % 4])},
                                  {Key::foregroundColor, AttrValue::boxed(colours[i % 3])},
                                  {Key::paragraphStyle, gfx::paragraphStyleValue(style)}};
            if (i % 5 == 0) attrs.emplace(Key::kern, 0.5);
            if (i % 7 == 0) attrs.emplace(Key::underlineStyle, 1);
            out.append(fnd::AttributedString(words[i % 6], attrs));
            // A newline after runs 8, 17, 26 and so on ends a paragraph every nine runs.
            if (i % 9 == 8) out.append(fnd::AttributedString(u"\n", attrs));
            // Runs 39, 79 and so on add a 120 × 80 attachment, then a newline that ends its
            // paragraph.
            if (i % 40 == 39) {
                auto att = std::make_shared<gfx::InlineAttachment>(gfx::Rect(0, 0, 120, 80));
                out.append(fnd::AttributedString::withAttachment(att));
                out.append(fnd::AttributedString(u"\n", attrs));
            }
            ++i;
        }
        return out;
    }();
    return text;
}

gfx::TextContainer container() {
    gfx::TextContainer c;
    // The height is unbounded, so the whole note lays out in this one container at 600 pt wide.
    c.size = {600, gfx::kGreatestFiniteMagnitude};
    return c;
}

void BM_Layout(benchmark::State& state) {
    const auto& text = note();
    for (auto _ : state) {
        // A fresh layout is built on each pass, so the timed work is the full layout of the note.
        gfx::TextLayout layout(text, container());
        benchmark::DoNotOptimize(layout.numberOfLines());
    }
    state.counters["units"] = static_cast<double>(text.length());
    // The line count comes from one more layout, built after the loop, so it is not timed.
    state.counters["lines"] = static_cast<double>(gfx::TextLayout(text, container()).numberOfLines());
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);

void BM_Draw(benchmark::State& state) {
    // The layout is built once, outside the loop, so only drawing is timed. The context is as tall
    // as the used rect, so every line falls inside it.
    gfx::TextLayout layout(note(), container());
    const gfx::Rect used = layout.usedRect();
    gfx::Context ctx({600, used.maxY()});
    for (auto _ : state) layout.draw(ctx, {0, 0});
    state.counters["height"] = used.maxY();
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMillisecond);

void BM_LayoutAndDraw(benchmark::State& state) {
    // This layout only sizes the context. The loop builds its own layout on each pass.
    gfx::TextLayout probe(note(), container());
    gfx::Context ctx({600, probe.usedRect().maxY()});
    for (auto _ : state) {
        gfx::TextLayout layout(note(), container());
        layout.draw(ctx, {0, 0});
    }
}
BENCHMARK(BM_LayoutAndDraw)->Unit(benchmark::kMillisecond);

void BM_HitTestAndCarets(benchmark::State& state) {
    gfx::TextLayout layout(note(), container());
    const gfx::Rect used = layout.usedRect();
    double y = 0;
    for (auto _ : state) {
        // Each pass moves y down by 7.3 pt at x = 300 and wraps it to 0 past the bottom, so the
        // probes spread over every line. With a bottom at 100, for example, y runs 7.3, 14.6, …
        // 94.9, then 0.
        y += 7.3;
        if (y > used.maxY()) y = 0;
        // Each pass maps a point to an insertion index, then maps that index back to a caret rect.
        const fnd::Index i = layout.insertionIndexAt({300, y});
        benchmark::DoNotOptimize(layout.caretRect(i));
    }
}
BENCHMARK(BM_HitTestAndCarets);

}  // namespace

BENCHMARK_MAIN();
