/*
 * Lays out an attributed string inside a container. It builds a QTextDocument with one block per
 * paragraph, then places each block's QTextLines itself: indents, alignment, line-height limits,
 * spacing, height and line-count limits, and shortening with an ellipsis. The result is cached in
 * Impl. ensure() builds it lazily, and every setter throws it away; ensure() also rebuilds it when
 * dynamic colors were used and the interface style has changed since. Queries for fragments,
 * carets, hit tests, glyph rectangles and attachment frames read the cached lines. draw paints the
 * lines with QPainter, clipping shortened lines into pieces, and then paints attachments; the free
 * functions at the end wrap a temporary TextLayout to measure or draw strings.
 */
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextOption>

#include "platform/graphics/Context.h"
#include "platform/graphics/FontQt.h"
#include "platform/graphics/Gui.h"
#include "platform/graphics/QtBridge.h"

namespace gfx {

// The default bounds ignore the line width and the character index, and draw paints nothing, so a
// plain InlineAttachment only reserves space unless an attachment drawer is set.
Rect InlineAttachment::attachmentBounds(CGFloat, fnd::Index) const { return bounds; }
void InlineAttachment::draw(Context&, const Rect&) const {}

namespace {

using fnd::Index;
using fnd::Range;

// Widths past this are treated as unlimited (Qt keeps positions in 26.6 fixed point).
constexpr CGFloat kUnlimited = 1.0e6;
// Marks an attachment's object replacement character in the document, while the property carries
// its character index so InlineLayout can look up its bounds.
constexpr int kAttachmentObjectType = QTextFormat::UserObject + 1;
constexpr int kAttachmentIndexProperty = QTextFormat::UserProperty + 1;
constexpr CGFloat kCaretWidth = 2;
// Tolerance for width and height comparisons, so text that fits exactly is not treated as
// overflowing.
constexpr CGFloat kEpsilon = 1e-6;

// A CR directly followed by LF is counted as a single two-character terminator when ensure()
// splits paragraphs.
bool isParagraphTerminator(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u2029'; }

QColor qcolor(const Color& c) {
    const RGBA v = c.rgba().value_or(RGBA{0, 0, 0, 1});
    auto cl = [](CGFloat x) { return std::clamp<CGFloat>(x, 0, 1); };
    return QColor::fromRgbF(static_cast<float>(cl(v.red)), static_cast<float>(cl(v.green)),
                            static_cast<float>(cl(v.blue)), static_cast<float>(cl(v.alpha)));
}

// Returns null when the key is absent; otherwise returns whatever the value's asObject cast gives
// for T.
template <class T>
const T* boxedAttr(const fnd::Attributes& attrs, const char* key) {
    auto it = attrs.find(key);
    if (it == attrs.end()) return nullptr;
    return it->second.asObject<const T>().get();
}

// An absent key gives nullopt; otherwise the value's own number() result is passed through.
std::optional<double> numberAttr(const fnd::Attributes& attrs, const char* key) {
    auto it = attrs.find(key);
    if (it == attrs.end()) return std::nullopt;
    return it->second.number();
}

// Reports an attachment's size to Qt: the document layout asks for it when it shapes the
// object replacement character.
struct AttachmentInfo {
    // Bounds are resolved once per build in ensure(), from the bounds provider or the
    // InlineAttachment itself.
    std::shared_ptr<fnd::TextAttachment> attachment;
    Rect bounds;
};

// The document layout of our documents: it lays out nothing itself (TextLayout stacks the
// block layouts' lines) and sizes inline objects from the attachment table.
class ObjectSizer : public QObject, public QTextObjectInterface {
public:
    // Returns an empty size because InlineLayout::resizeInlineObject sets the real metrics; this
    // object exists only so registerHandler has a QTextObjectInterface to accept.
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat&) override { return {}; }
    void drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) override {}
    // Qt finds the interface through the meta-cast; answered by hand (no generated meta code).
    void* qt_metacast(const char* iid) override {
        // Compares against the interface id string so Qt's interface cast succeeds for
        // registerHandler.
        if (iid && std::strcmp(iid, qobject_interface_iid<QTextObjectInterface*>()) == 0)
            return static_cast<QTextObjectInterface*>(this);
        return QObject::qt_metacast(iid);
    }
};

// The only use of this document layout is to size attachment objects while block layouts shape
// text. Every document-level geometry query returns nothing, because TextLayout reads per-block
// QTextLayouts directly.
class InlineLayout : public QAbstractTextDocumentLayout {
public:
    InlineLayout(QTextDocument* doc, const std::map<Index, AttachmentInfo>* attachments)
        : QAbstractTextDocumentLayout(doc), attachments_(attachments) {
        // Measures in points through the same device the rest of the file uses for font metrics,
        // so widths agree.
        setPaintDevice(pointDevice());
        // The sizer is a member, so the handler it registers lives exactly as long as this layout.
        registerHandler(kAttachmentObjectType, &sizer_);
    }
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }
    void documentChanged(int, int, int) override {}

protected:
    // Each attachment character gets zero metrics unless its index is in the table. For a known
    // index, the width is the bounds width, the ascent is the part above the baseline (height +
    // origin.y) and the descent is −origin.y. Example: origin.y −4, height 20 gives ascent 16 and
    // descent 4. All three values are floored at 0.
    void resizeInlineObject(QTextInlineObject item, int, const QTextFormat& format) override {
        item.setWidth(0);
        item.setAscent(0);
        item.setDescent(0);
        if (!format.hasProperty(kAttachmentIndexProperty)) return;
        auto it = attachments_->find(static_cast<Index>(format.property(kAttachmentIndexProperty).toLongLong()));
        if (it == attachments_->end()) return;
        const Rect& b = it->second.bounds;
        item.setWidth(std::max<CGFloat>(0, b.size.width));
        item.setAscent(std::max<CGFloat>(0, b.size.height + b.origin.y));
        item.setDescent(std::max<CGFloat>(0, -b.origin.y));
    }
    void positionInlineObject(QTextInlineObject, int, const QTextFormat&) override {}
    void drawInlineObject(QPainter*, const QRectF&, QTextInlineObject, int, const QTextFormat&) override {}

private:
    // Points at Impl::attachments and does not own it.
    const std::map<Index, AttachmentInfo>* attachments_;
    ObjectSizer sizer_;
};

// A shown part of a shortened line: the glyphs between x0 and x1 (line coordinates) drawn
// moved by dx.
struct Piece {
    // x0 and x1 bound the glyphs to keep, in line coordinates; dx shifts them sideways when drawn,
    // and a piece with x1 ≤ x0 is skipped.
    CGFloat x0, x1, dx;
};

}  // namespace

// Everything one build of ensure() produces; it is replaced as a whole, never patched.
struct TextLayout::Impl {
    struct Paragraph {
        Index start = 0;
        Index length = 0;      // without the terminator
        Index terminator = 0;  // 0, 1 or 2 (CR LF)
        ParagraphStyle style;
        // The document block for this paragraph; blocks are numbered in paragraph order.
        QTextBlock block;
    };
    struct Line {
        LineFragment frag;
        // qline and layout belong to the paragraph's block inside doc and are valid only while doc
        // lives.
        QTextLine qline;
        QTextLayout* layout = nullptr;
        Index textStart = 0;   // in the paragraph
        Index textLength = 0;  // in the paragraph, no terminator
        // glyphX is where glyphs start after the alignment offset. glyphWidth is the natural
        // width, widened to the full width on justified lines and capped at the available width on
        // shortened ones.
        CGFloat glyphX = 0;
        CGFloat glyphWidth = 0;
        CGFloat indentStart = 0;  // start of the text area (padding + indent)
        // The extra height the line-spacing provider added below this line, reported by
        // lineSpacingAfterLine.
        CGFloat delegateSpacing = 0;
        std::vector<Piece> pieces;  // empty: drawn whole
        std::optional<CGFloat> ellipsisX;
        QFont ellipsisFont;
        QColor ellipsisColor;
        // When false, the ellipsis is drawn with the painter's current pen.
        bool hasEllipsisColor = false;
    };

    std::unique_ptr<QTextDocument> doc;
    std::map<Index, AttachmentInfo> attachments;
    std::vector<Paragraph> paragraphs;
    std::vector<Line> lines;
    // Copies of each line's frag, kept so lines() can return a reference.
    std::vector<LineFragment> fragments;
    // Keyed by character index; only attachments that fall inside laid-out lines get an entry.
    std::map<Index, Rect> attachmentFrames;
    // The fragment after a final terminator or for empty text, null otherwise; extraUsed is its
    // zero-width used rectangle at the first-line indent.
    Rect extra = Rect::null();
    Rect extraUsed = Rect::null();
    Range laid;
    // Set when any color attribute is dynamic; together with builtStyle it makes ensure() rebuild
    // after the interface style changes.
    bool hasDynamicColors = false;
    InterfaceStyle builtStyle = InterfaceStyle::unspecified;
    std::vector<std::pair<Font, QFont>> fontCache;

    // Linear search by Font equality; on a miss it converts the font and appends it. Callers copy
    // or use the result before calling again, since appending can move the vector.
    const QFont& qfont(const Font& f) {
        for (const auto& [font, q] : fontCache) {
            if (font == f) return q;
        }
        fontCache.emplace_back(f, toQFont(f));
        return fontCache.back().second;
    }

    const Paragraph& paragraphOf(const Line& l) const { return paragraphs[l.frag.paragraph]; }
    // Absolute index of a position in the line's paragraph.
    Index abs(const Line& l, Index inPara) const { return paragraphOf(l).start + inPara; }
    CGFloat xAt(const Line& l, Index inPara) const { return l.qline.cursorToX(static_cast<int>(inPara)); }
    // The line's characters without a closing line separator.
    Index contentEnd(const Line& l) const {
        Index end = l.textStart + l.textLength;
        const QString text = paragraphOf(l).block.text();
        if (end > l.textStart && text.at(static_cast<int>(end - 1)) == QChar::LineSeparator) --end;
        return end;
    }
};

TextLayout::TextLayout() : defaultFont_(Font::systemFont(12)), defaultColor_(Color::black()) {}
TextLayout::TextLayout(fnd::AttributedString text, TextContainer container) : TextLayout() {
    text_ = std::move(text);
    container_ = container;
}
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

// Each setter drops the cached build, so the next query lays everything out again.
void TextLayout::setText(fnd::AttributedString text) {
    text_ = std::move(text);
    impl_.reset();
}
void TextLayout::setContainer(const TextContainer& container) {
    container_ = container;
    impl_.reset();
}
void TextLayout::setDefaultFont(const Font& font) {
    defaultFont_ = font;
    impl_.reset();
}
void TextLayout::setLineSpacingProvider(LineSpacingProvider provider) {
    lineSpacing_ = std::move(provider);
    impl_.reset();
}
void TextLayout::setAttachmentBoundsProvider(AttachmentBoundsProvider provider) {
    attachmentBounds_ = std::move(provider);
    impl_.reset();
}

namespace {

// Example: natural 14 with multiple 1.5 gives 21; a minimum of 24 raises it to 24; a maximum of 20
// then lowers it to 20, because the maximum is applied last. A maximum of 0 means no maximum.
CGFloat adjustedLineHeight(CGFloat natural, const ParagraphStyle& s) {
    CGFloat h = natural;
    if (s.lineHeightMultiple > 0) h *= s.lineHeightMultiple;
    h = std::max(h, s.minimumLineHeight);
    if (s.maximumLineHeight > 0) h = std::min(h, s.maximumLineHeight);
    return h;
}

// Every alignment other than right and center, justified included, gets a left tab.
QTextOption::TabType tabType(TextAlignment a) {
    switch (a) {
        case TextAlignment::right: return QTextOption::RightTab;
        case TextAlignment::center: return QTextOption::CenterTab;
        default: return QTextOption::LeftTab;
    }
}

}  // namespace

// Returns early when a build exists, unless it used dynamic colors and the interface style has
// since changed; otherwise it rebuilds Impl from scratch.
void TextLayout::ensure() const {
    if (impl_ && !(impl_->hasDynamicColors && impl_->builtStyle != currentInterfaceStyle())) return;
    ensureGui();
    impl_ = std::make_unique<Impl>();
    Impl& d = *impl_;
    d.builtStyle = currentInterfaceStyle();

    const std::u16string& s = text_.string();
    const Index length = text_.length();
    const CGFloat padding = container_.lineFragmentPadding;
    const CGFloat width = container_.size.width;
    // A width at or beyond kUnlimited is treated as unlimited; a height of 0, or one beyond
    // kUnlimited × 1000, means no height limit.
    const bool widthLimited = width < kUnlimited;
    const CGFloat height = container_.size.height;
    const bool heightLimited = height > 0 && height < kUnlimited * 1e3;
    // The width given to attachment bound sources; example: width 300 with padding 5 gives 290.
    const CGFloat lineWidth = widthLimited ? std::max<CGFloat>(0, width - 2 * padding) : kUnlimited;

    // Paragraphs.
    {
        // Example: "a\r\nb" gives {start 0, length 1, terminator 2} and {3, 1, 0}; "a\n\nb" adds
        // the empty paragraph {2, 0, 1}. A trailing terminator creates no empty last paragraph;
        // the extra line fragment stands in for it.
        Index start = 0;
        for (Index i = 0; i < length; ++i) {
            if (!isParagraphTerminator(s[i])) continue;
            Index term = (s[i] == u'\r' && i + 1 < length && s[i + 1] == u'\n') ? 2 : 1;
            d.paragraphs.push_back({start, i - start, term, paragraphStyleAt(text_, start), {}});
            i += term - 1;
            start = i + 1;
        }
        if (start < length) d.paragraphs.push_back({start, length - start, 0, paragraphStyleAt(text_, start), {}});
    }

    // Attachments and their bounds.
    for (Index i = 0; i < length; ++i) {
        // The bounds provider is asked first, then the InlineAttachment's own bounds; an
        // attachment that neither covers gets a zero rectangle and so takes no space.
        if (s[i] != fnd::AttachmentCharacter) continue;
        auto v = text_.attribute(fnd::AttrKey::attachment, i);
        if (!v) continue;
        auto att = v->asObject<fnd::TextAttachment>();
        if (!att) continue;
        std::optional<Rect> b;
        if (attachmentBounds_) b = attachmentBounds_(*att, i, lineWidth);
        if (!b) {
            if (auto inl = std::dynamic_pointer_cast<InlineAttachment>(att)) b = inl->attachmentBounds(lineWidth, i);
        }
        d.attachments[i] = {att, b.value_or(Rect::zero())};
    }

    // The document holding one block per paragraph.
    d.doc = std::make_unique<QTextDocument>();
    d.doc->setUndoRedoEnabled(false);
    // A margin of 0 makes block layouts start at x 0, so line positions are exactly the ones set
    // below.
    d.doc->setDocumentMargin(0);
    d.doc->setDocumentLayout(new InlineLayout(d.doc.get(), &d.attachments));
    d.doc->setDefaultFont(d.qfont(defaultFont_));

    // Turns one attribute run into a character format. A nonzero kern becomes absolute letter
    // spacing, and each color records whether it is dynamic. The baseline offset becomes a
    // percentage of the font height, as QTextCharFormat expects it; example: offset 3 with height
    // 15 gives 20.
    auto formatOf = [&](const fnd::Attributes& attrs) {
        QTextCharFormat fmt;
        const Font* f = boxedAttr<Font>(attrs, fnd::AttrKey::font);
        QFont qf = d.qfont(f ? *f : defaultFont_);
        if (auto kern = numberAttr(attrs, fnd::AttrKey::kern); kern && *kern != 0)
            qf.setLetterSpacing(QFont::AbsoluteSpacing, *kern);
        fmt.setFont(qf);
        if (const Color* c = boxedAttr<Color>(attrs, fnd::AttrKey::foregroundColor)) {
            d.hasDynamicColors |= c->isDynamic();
            fmt.setForeground(qcolor(*c));
        }
        if (const Color* c = boxedAttr<Color>(attrs, fnd::AttrKey::backgroundColor)) {
            d.hasDynamicColors |= c->isDynamic();
            fmt.setBackground(qcolor(*c));
        }
        if (auto u = numberAttr(attrs, fnd::AttrKey::underlineStyle); u && *u != 0) {
            fmt.setFontUnderline(true);
            if (const Color* c = boxedAttr<Color>(attrs, fnd::AttrKey::underlineColor)) {
                d.hasDynamicColors |= c->isDynamic();
                fmt.setUnderlineColor(qcolor(*c));
            }
        }
        if (auto st = numberAttr(attrs, fnd::AttrKey::strikethroughStyle); st && *st != 0) fmt.setFontStrikeOut(true);
        if (auto off = numberAttr(attrs, fnd::AttrKey::baselineOffset); off && *off != 0) {
            const qreal h = QFontMetricsF(qf, pointDevice()).height();
            if (h > 0) fmt.setBaselineOffset(*off / h * 100.0);
        }
        return fmt;
    };

    QTextCursor cursor(d.doc.get());
    for (std::size_t p = 0; p < d.paragraphs.size(); ++p) {
        Impl::Paragraph& para = d.paragraphs[p];
        // An empty paragraph takes its line height from its terminator.
        const fnd::Attributes& first = text_.attributes(para.start);
        // The document already has one block, so the first paragraph sets its format while each
        // later paragraph inserts a new block.
        if (p == 0) cursor.setBlockCharFormat(formatOf(first));
        else cursor.insertBlock(QTextBlockFormat(), formatOf(first));
        if (para.length == 0) continue;
        // Only the paragraph's own characters are inserted; its terminator is represented by the
        // block break.
        text_.enumerateAttributes({para.start, para.length}, fnd::EnumerationNone,
                                  [&](const fnd::Attributes& attrs, Range r, bool&) {
            const QTextCharFormat fmt = formatOf(attrs);
            Index runStart = r.location;
            // Writes the source characters from runStart up to end with this run's format. Each
            // UTF-16 unit becomes one QChar, so indexes inside a block equal paragraph-relative
            // indexes in text_.
            auto flush = [&](Index end) {
                if (end <= runStart) return;
                QString piece = QString::fromUtf16(s.data() + runStart, static_cast<qsizetype>(end - runStart));
                for (QChar& ch : piece) {
                    // Characters the document would read as structure.
                    if (ch.unicode() == 0xFDD0 || ch.unicode() == 0xFDD1 || ch.unicode() == 0x2029) ch = QChar(0xFFFD);
                }
                cursor.insertText(piece, fmt);
            };
            // Each attachment character is inserted as one object replacement character that
            // carries its index, which keeps the one-to-one index mapping and lets
            // resizeInlineObject find its bounds.
            for (Index i = r.location; i < r.end(); ++i) {
                if (!d.attachments.count(i)) continue;
                flush(i);
                QTextCharFormat obj = fmt;
                obj.setObjectType(kAttachmentObjectType);
                obj.setProperty(kAttachmentIndexProperty, static_cast<qlonglong>(i));
                cursor.insertText(QString(QChar::ObjectReplacementCharacter), obj);
                runStart = i + 1;
            }
            flush(r.end());
        });
    }
    // Blocks are looked up only after every insertion is done, and block number p is paragraph p.
    for (std::size_t p = 0; p < d.paragraphs.size(); ++p) d.paragraphs[p].block = d.doc->findBlockByNumber(static_cast<int>(p));

    // Lines.
    CGFloat y = 0;
    // Set when a line-count or height limit is hit; it ends both the line loop and the paragraph
    // loop. A maximumNumberOfLines of 0 means no limit.
    bool stopped = false;
    const std::size_t maxLines = container_.maximumNumberOfLines;
    for (std::size_t p = 0; p < d.paragraphs.size() && !stopped; ++p) {
        Impl::Paragraph& para = d.paragraphs[p];
        const ParagraphStyle& st = para.style;
        QTextLayout* tl = para.block.layout();
        const bool single = isSingleLineMode(st.lineBreakMode);
        QTextOption opt;
        opt.setWrapMode(single ? QTextOption::NoWrap
                               : st.lineBreakMode == LineBreakMode::byCharWrapping ? QTextOption::WrapAnywhere
                                                                                   : QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Justification is used only with a limited width; every other alignment is done by
        // offsetting the line, so Qt always lays out left-aligned.
        opt.setAlignment(st.alignment == TextAlignment::justified && widthLimited ? Qt::AlignJustify : Qt::AlignLeft);
        opt.setUseDesignMetrics(true);
        QList<QTextOption::Tab> tabs;
        for (const TextTab& t : st.tabStops) tabs.append(QTextOption::Tab(t.location, tabType(t.alignment)));
        opt.setTabs(tabs);
        if (st.defaultTabInterval > 0) opt.setTabStopDistance(st.defaultTabInterval);
        tl->setTextOption(opt);
        tl->setCacheEnabled(true);
        tl->beginLayout();
        std::size_t lineInPara = 0;
        while (true) {
            // Checked before creating each line, so paragraphs after the limit get no lines at
            // all.
            if (maxLines && d.lines.size() >= maxLines) {
                stopped = true;
                break;
            }
            LineBreakMode mode = st.lineBreakMode;
            bool lastAllowed = false;
            // The last permitted line under a single-line container mode takes that mode and stops
            // wrapping, so the rest of the paragraph lands on this one line and can be shortened.
            if (maxLines && d.lines.size() + 1 == maxLines && isSingleLineMode(container_.lineBreakMode)) {
                lastAllowed = true;
                mode = container_.lineBreakMode;
                if (!single) {
                    opt.setWrapMode(QTextOption::NoWrap);
                    tl->setTextOption(opt);
                }
            }
            QTextLine line = tl->createLine();
            // An invalid line means the paragraph has no text left.
            if (!line.isValid()) break;
            const bool firstInPara = lineInPara == 0;
            // A positive tail indent is measured from the leading edge, and a zero or negative one
            // from the trailing edge. Example: width 200, padding 5 and tail −10 end at 185, while
            // tail 150 ends at 155. An unlimited width with a non-positive tail leaves the end at
            // kUnlimited.
            const CGFloat start = padding + (firstInPara ? st.firstLineHeadIndent : st.headIndent);
            CGFloat end = kUnlimited;
            if (st.tailIndent > 0) end = padding + st.tailIndent;
            else if (widthLimited) end = width - padding + st.tailIndent;
            const CGFloat avail = std::max<CGFloat>(0, end - start);
            line.setLineWidth(std::min(avail, kUnlimited));

            const CGFloat asc = line.ascent();
            const CGFloat desc = line.descent();
            const CGFloat lead = std::max<CGFloat>(0, line.leading());
            const CGFloat h = adjustedLineHeight(asc + desc + lead, st);
            const CGFloat before = firstInPara ? st.paragraphSpacingBefore : 0;
            const CGFloat usedTop = y + before;
            // A line whose bottom would pass the container height is not added, and layout stops
            // there.
            if (heightLimited && usedTop + h > height + kEpsilon) {
                stopped = true;
                break;
            }
            // The baseline leaves descent and leading at the bottom of the adjusted height;
            // example: top 0, height 20, descent 4, leading 1 gives baseline 15.
            const CGFloat baseline = usedTop + h - desc - lead;

            Impl::Line L;
            L.qline = line;
            L.layout = tl;
            L.textStart = line.textStart();
            L.textLength = line.textLength();
            // True when the line reaches the paragraph's end, which selects paragraph spacing,
            // justification and the terminator count below.
            const bool lastInPara = L.textStart + L.textLength >= para.length;
            const bool moreAfter = !lastInPara || p + 1 < d.paragraphs.size();
            const bool endsWithSeparator = L.textLength > 0 &&
                para.block.text().at(static_cast<int>(L.textStart + L.textLength - 1)) == QChar::LineSeparator;
            CGFloat glyphW = line.naturalTextWidth();
            // Justified lines other than a paragraph's last, a line ending in a separator,
            // single-line paragraphs and the last permitted line claim the full available width.
            if (opt.alignment() == Qt::AlignJustify && !lastInPara && !endsWithSeparator && !single && !lastAllowed)
                glyphW = std::max(glyphW, std::min(avail, kUnlimited));
            CGFloat offset = 0;
            // Example: available 100 and glyph width 60 give offset 20 when centered and 40 when
            // right-aligned; other alignments stay at 0.
            if (widthLimited && glyphW < avail) {
                if (st.alignment == TextAlignment::center) offset = (avail - glyphW) / 2;
                else if (st.alignment == TextAlignment::right) offset = avail - glyphW;
            }
            L.glyphX = start + offset;
            L.indentStart = start;
            // The QTextLine's top is placed so its own ascent lands on the computed baseline.
            line.setPosition(QPointF(L.glyphX, baseline - asc));

            // Shortening a line that does not fit, or the last allowed line when text follows.
            const bool overflow = (single || lastAllowed) && glyphW > avail + kEpsilon;
            // Text is cut on the last permitted line only when more text follows it and the mode
            // truncates; clipping modes shorten it only when it overflows.
            const bool cutText = lastAllowed && moreAfter && isTruncatingMode(mode);
            if (overflow || cutText) {
                L.frag.truncated = true;
                // Lists the cursor positions from the line's start to its end; the loop ends at
                // the end, or if nextCursorPosition stops advancing.
                std::vector<Index> stops;   // cursor positions across the line
                for (Index c = L.textStart;;) {
                    stops.push_back(c);
                    if (c >= L.textStart + L.textLength) break;
                    Index n = tl->nextCursorPosition(static_cast<int>(c));
                    if (n <= c) break;
                    c = std::min<Index>(n, L.textStart + L.textLength);
                }
                auto x = [&](Index c) { return line.cursorToX(static_cast<int>(c)); };
                const CGFloat lineEnd = L.glyphX + line.naturalTextWidth();
                // Clipping and wrapping modes keep one piece exactly the available width and draw
                // no ellipsis.
                if (mode == LineBreakMode::byClipping || mode == LineBreakMode::byWordWrapping ||
                    mode == LineBreakMode::byCharWrapping) {
                    L.pieces.push_back({L.glyphX, L.glyphX + avail, 0});
                } else {
                    // The ellipsis takes the look of the line's last character.
                    const Index lastInLine = std::max<Index>(0, L.textStart + L.textLength - 1);
                    // The index is clamped into the paragraph, so an empty line or an empty
                    // paragraph still reads an existing character's attributes.
                    const fnd::Attributes& ca = text_.attributes(para.start + std::min(lastInLine, std::max<Index>(0, para.length - 1)));
                    const Font* cf = boxedAttr<Font>(ca, fnd::AttrKey::font);
                    L.ellipsisFont = d.qfont(cf ? *cf : defaultFont_);
                    if (const Color* cc = boxedAttr<Color>(ca, fnd::AttrKey::foregroundColor)) {
                        L.ellipsisColor = qcolor(*cc);
                        L.hasEllipsisColor = true;
                    }
                    const CGFloat ew = QFontMetricsF(L.ellipsisFont, pointDevice()).horizontalAdvance(QChar(0x2026));
                    // Tail truncation also applies whenever the line is only cut because text
                    // follows it, even in head or middle modes.
                    const bool tail = mode == LineBreakMode::byTruncatingTail || !overflow;
                    if (tail) {
                        // Keeps the furthest stop whose text plus the ellipsis fits, or the first
                        // stop if none does. Example: available 100 and ellipsis 10, with stops at
                        // offsets 0, 30, 60 and 95, keep 60.
                        Index k = stops.front();
                        for (Index c : stops) {
                            if (x(c) - L.glyphX + ew <= avail + kEpsilon) k = c;
                        }
                        L.pieces.push_back({L.glyphX, x(k), 0});
                        L.ellipsisX = x(k);
                    } else if (mode == LineBreakMode::byTruncatingHead) {
                        // Scans from the end and keeps the earliest stop whose trailing text plus
                        // the ellipsis fits. That tail is drawn shifted by dx so it starts right
                        // after the ellipsis, which sits at glyphX.
                        Index k = stops.back();
                        for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
                            if (lineEnd - x(*it) + ew <= avail + kEpsilon) k = *it;
                        }
                        L.ellipsisX = L.glyphX;
                        L.pieces.push_back({x(k), lineEnd, L.glyphX + ew - x(k)});
                    } else {
                        // Middle truncation gives the left part half of what the ellipsis leaves;
                        // example: available 110 and ellipsis 10 give 50. The right part then
                        // fills whatever the left part did not use, never starting before k1.
                        const CGFloat budget = (avail - ew) / 2;
                        Index k1 = stops.front();
                        for (Index c : stops) {
                            if (x(c) - L.glyphX <= budget + kEpsilon) k1 = c;
                        }
                        const CGFloat left = x(k1) - L.glyphX;
                        Index k2 = stops.back();
                        for (auto it = stops.rbegin(); it != stops.rend() && *it >= k1; ++it) {
                            if (lineEnd - x(*it) <= avail - ew - left + kEpsilon) k2 = *it;
                        }
                        L.pieces.push_back({L.glyphX, x(k1), 0});
                        L.ellipsisX = x(k1);
                        L.pieces.push_back({x(k2), lineEnd, x(k1) + ew - x(k2)});
                    }
                }
                // Caps the reported glyph width at what is visible, so bounding and caret math
                // ignore the hidden text.
                glyphW = std::min(glyphW, avail);
            }
            L.glyphWidth = glyphW;

            // Line spacing follows every line, while paragraph spacing follows only a paragraph's
            // last line.
            const CGFloat after = st.lineSpacing + (lastInPara ? st.paragraphSpacing : 0);
            const Index lineChars = L.textLength + (lastInPara ? para.terminator : 0);
            // On the last permitted line of a wrapping paragraph, the range runs to the end of the
            // paragraph plus its terminator, covering everything pushed onto that unwrapped line;
            // other lines count their own characters, plus the terminator on a paragraph's last
            // line.
            L.frag.characterRange = {para.start + L.textStart, lastAllowed && !single ? para.length - L.textStart + para.terminator : lineChars};
            L.frag.paragraph = p;
            L.frag.baseline = baseline;
            // With no width limit, the fragment is at least kUnlimited wide.
            const CGFloat fragW = widthLimited ? width : std::max(kUnlimited, width);
            // The fragment runs from the previous fragment's bottom and covers spacing before, the
            // line height and spacing after.
            Rect frag(0, y, fragW, usedTop + h + after - y);
            if (lineSpacing_) {
                // The last character of the range; an empty range uses its location.
                const Index lastChar = std::max<Index>(L.frag.characterRange.location, L.frag.characterRange.end() - 1);
                L.delegateSpacing = lineSpacing_(d.lines.size(), lastChar, frag);
                frag.size.height += L.delegateSpacing;
            }
            L.frag.rect = frag;
            const CGFloat usedX = std::max<CGFloat>(0, L.glyphX - padding);
            // The used rectangle runs from the glyph start less padding (floored at 0) to the
            // glyph end plus padding, and spans the line height without any spacing.
            L.frag.usedRect = Rect(usedX, usedTop, L.glyphX + glyphW + padding - usedX, h);
            y = frag.maxY();
            d.lines.push_back(std::move(L));
            ++lineInPara;
            if (lastAllowed) {
                stopped = true;
                break;
            }
        }
        tl->endLayout();
    }

    for (const auto& l : d.lines) d.fragments.push_back(l.frag);
    const Index laidEnd = d.lines.empty() ? 0 : d.lines.back().frag.characterRange.end();
    // The laid range ends where the last line's range ends, clamped to the text length, or at 0
    // when there are no lines.
    d.laid = {0, std::min(laidEnd, length)};

    // The extra line fragment: after a final terminator, or for empty text.
    if (!stopped && (length == 0 || isParagraphTerminator(s[length - 1]))) {
        const fnd::Attributes* attrs = length ? &text_.attributes(length - 1) : nullptr;
        const Font* f = attrs ? boxedAttr<Font>(*attrs, fnd::AttrKey::font) : nullptr;
        const ParagraphStyle st = length ? paragraphStyleAt(text_, length - 1) : ParagraphStyle::defaultStyle();
        const QFontMetricsF m(d.qfont(f ? *f : defaultFont_), pointDevice());
        const CGFloat h = adjustedLineHeight(m.ascent() + m.descent() + std::max<qreal>(0, m.leading()), st);
        if (!heightLimited || y + h <= height + kEpsilon) {
            d.extra = Rect(0, y, widthLimited ? width : kUnlimited, h);
            d.extraUsed = Rect(padding + st.firstLineHeadIndent, y, 0, h);
            d.laid = {0, length};
        }
    }

    // Attachment frames.
    for (const auto& [index, info] : d.attachments) {
        // This re-enters ensure(), which returns at once because impl_ is set and its style
        // matches. Attachments outside the laid range get no frame.
        auto li = lineIndexForCharacter(index);
        if (!li || index >= d.laid.end()) continue;
        const Impl::Line& l = d.lines[*li];
        const Index inPara = index - d.paragraphOf(l).start;
        // A character past the line's text, such as a terminator counted into its range, gets no
        // frame.
        if (inPara >= l.textStart + l.textLength) continue;
        const CGFloat x = d.xAt(l, inPara);
        const Rect& b = info.bounds;
        // The top is placed so origin.y sets the distance below the baseline; example: baseline
        // 30, origin.y −4 and height 20 give top 14 and bottom 34.
        d.attachmentFrames[index] = Rect(x, l.frag.baseline - b.origin.y - b.size.height, b.size.width, b.size.height);
    }
}

std::size_t TextLayout::numberOfLines() const {
    ensure();
    return impl_->lines.size();
}

const std::vector<LineFragment>& TextLayout::lines() const {
    ensure();
    return impl_->fragments;
}

fnd::Range TextLayout::laidOutCharacterRange() const {
    ensure();
    return impl_->laid;
}

Rect TextLayout::extraLineFragmentRect() const {
    ensure();
    return impl_->extra;
}

// The union of all used rectangles plus the extra one; zero when nothing was laid out.
Rect TextLayout::usedRect() const {
    ensure();
    Rect r = Rect::null();
    for (const auto& l : impl_->lines) r = r.unionWith(l.frag.usedRect);
    if (!impl_->extraUsed.isNull()) r = r.unionWith(impl_->extraUsed);
    return r.isNull() ? Rect::zero() : r;
}

// Measured from x 0 to the furthest visible glyph end less padding, and down to the lowest used
// bottom; the extra fragment is not included.
Rect TextLayout::boundingRect() const {
    ensure();
    CGFloat w = 0, h = 0;
    const CGFloat padding = container_.lineFragmentPadding;
    for (const auto& l : impl_->lines) {
        w = std::max(w, l.glyphX - padding + l.glyphWidth);
        h = std::max(h, l.frag.usedRect.maxY());
    }
    return Rect(0, 0, std::max<CGFloat>(0, w), h);
}

// The text's end maps to the last line only when there is no extra fragment and all text is laid
// out. Any other index at or past the end, or one outside every line range, gives nullopt.
std::optional<std::size_t> TextLayout::lineIndexForCharacter(fnd::Index index) const {
    ensure();
    const auto& lines = impl_->lines;
    if (lines.empty()) return std::nullopt;
    if (index >= text_.length()) {
        if (index == text_.length() && impl_->extra.isNull() && impl_->laid.end() == text_.length())
            return lines.size() - 1;
        return std::nullopt;
    }
    // Binary search on range starts, which grow in line order, finds the last line starting at or
    // before index.
    auto it = std::upper_bound(lines.begin(), lines.end(), index,
                               [](Index i, const Impl::Line& l) { return i < l.frag.characterRange.location; });
    if (it == lines.begin()) return std::nullopt;
    --it;
    if (index >= it->frag.characterRange.end()) return std::nullopt;
    return static_cast<std::size_t>(it - lines.begin());
}

// Out-of-range line numbers give 0.
CGFloat TextLayout::lineSpacingAfterLine(std::size_t line) const {
    ensure();
    return line < impl_->lines.size() ? impl_->lines[line].delegateSpacing : 0;
}

// With an extra fragment, the text end gets a caret at the extra line's start. A character on no
// line uses the last line, and with no lines at all the caret sits at the padding with the default
// font's line height.
Rect TextLayout::caretRect(fnd::Index index) const {
    ensure();
    const Impl& d = *impl_;
    index = std::clamp<Index>(index, 0, text_.length());
    if (index == text_.length() && !d.extra.isNull())
        return Rect(d.extraUsed.minX(), d.extraUsed.minY(), kCaretWidth, d.extraUsed.height());
    auto li = lineIndexForCharacter(index);
    if (!li) {
        if (d.lines.empty()) {
            const CGFloat h = defaultFont_.lineHeight();
            return Rect(container_.lineFragmentPadding, 0, kCaretWidth, h);
        }
        li = d.lines.size() - 1;
    }
    const Impl::Line& l = d.lines[*li];
    Index inPara = std::clamp<Index>(index - d.paragraphOf(l).start, l.textStart, l.textStart + l.textLength);
    CGFloat x = d.xAt(l, inPara);
    // On a shortened line the caret is kept at the end of the visible glyphs.
    if (l.frag.truncated) x = std::min(x, l.glyphX + l.glyphWidth);
    return Rect(x, l.frag.usedRect.minY(), kCaretWidth, l.frag.usedRect.height());
}

// A point at or below the extra fragment hits the text end. Otherwise the line is the first whose
// fragment bottom is below the point, or else the last line. Left of its start gives the start
// with fraction 0, and right of its end gives the last character with fraction 1. Elsewhere the
// fraction tells how far across the character the point lies; example: x0 40, x1 50 and point 47
// give 0.7.
TextLayout::CharacterHit TextLayout::characterIndexAt(Point p) const {
    ensure();
    const Impl& d = *impl_;
    if (!d.extra.isNull() && (d.lines.empty() || p.y >= d.extra.minY())) return {text_.length(), 0};
    if (d.lines.empty()) return {0, 0};
    std::size_t li = d.lines.size() - 1;
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        if (p.y < d.lines[i].frag.rect.maxY()) {
            li = i;
            break;
        }
    }
    const Impl::Line& l = d.lines[li];
    const Index start = l.textStart;
    const Index end = d.contentEnd(l);
    if (end <= start) return {d.abs(l, start), 0};
    if (p.x <= d.xAt(l, start)) return {d.abs(l, start), 0};
    const Index last = l.layout->previousCursorPosition(static_cast<int>(end));
    if (p.x >= d.xAt(l, end)) return {d.abs(l, std::max(last, start)), 1};
    Index c = l.qline.xToCursor(p.x, QTextLine::CursorOnCharacter);
    c = std::clamp<Index>(c, start, std::max(last, start));
    const Index next = std::min<Index>(l.layout->nextCursorPosition(static_cast<int>(c)), end);
    const CGFloat x0 = d.xAt(l, c), x1 = d.xAt(l, next);
    CGFloat fraction = 0;
    if (std::abs(x1 - x0) > kEpsilon) fraction = std::clamp<CGFloat>((p.x - x0) / (x1 - x0), 0, 1);
    return {d.abs(l, c), fraction};
}

fnd::Index TextLayout::insertionIndexAt(Point p) const {
    const CharacterHit hit = characterIndexAt(p);
    // A hit in the left half of a character inserts before it, and the text end stays as it is;
    // characterIndexAt has already built impl_ used below.
    if (hit.index >= text_.length() || hit.fraction <= 0.5) return hit.index;
    const Impl& d = *impl_;
    auto li = lineIndexForCharacter(hit.index);
    if (!li) return hit.index;
    const Impl::Line& l = d.lines[*li];
    const Index inPara = hit.index - d.paragraphOf(l).start;
    // The next cursor position is capped at the content end, so a closing line separator is never
    // stepped past.
    const Index next = std::min<Index>(l.layout->nextCursorPosition(static_cast<int>(inPara)), d.contentEnd(l));
    return d.abs(l, std::max(next, inPara));
}

// Glyph indexes equal character indexes here; the range is only clamped, for example {8, 5} in 10
// characters gives {8, 2}.
fnd::Range TextLayout::glyphRangeForCharacterRange(fnd::Range range) const {
    const Index len = text_.length();
    const Index loc = std::clamp<Index>(range.location, 0, len);
    return {loc, std::clamp<Index>(range.end(), loc, len) - loc};
}

Rect TextLayout::boundingRectForGlyphRange(fnd::Range range) const {
    ensure();
    const Impl& d = *impl_;
    Rect out = Rect::null();
    for (const auto& l : d.lines) {
        const Range lr = l.frag.characterRange;
        const Index base = d.paragraphOf(l).start;
        const Index s = std::max(range.location, lr.location);
        const Index e = std::min(range.end(), lr.end());
        // Skips lines that do not overlap. A zero-length range still matches the line whose range
        // contains its location, with an empty line range counted as one character long.
        if (e < s || (e == s && !(range.length == 0 && s >= lr.location && s < std::max(lr.end(), lr.location + 1)))) continue;
        const Index cs = std::clamp<Index>(s - base, l.textStart, l.textStart + l.textLength);
        const Index ce = std::clamp<Index>(e - base, l.textStart, l.textStart + l.textLength);
        const CGFloat x0 = d.xAt(l, cs), x1 = d.xAt(l, ce);
        // Each line adds the horizontal span between the two cursor positions at the height of its
        // used rectangle.
        out = out.unionWith(Rect(std::min(x0, x1), l.frag.usedRect.minY(), std::abs(x1 - x0), l.frag.usedRect.height()));
        // A zero-length range gives the rectangle of its first matching line only.
        if (range.length == 0) break;
    }
    return out;
}

// A null rectangle when the character has no frame.
Rect TextLayout::attachmentFrame(fnd::Index index) const {
    ensure();
    auto it = impl_->attachmentFrames.find(index);
    return it == impl_->attachmentFrames.end() ? Rect::null() : it->second;
}

void TextLayout::draw(Context& ctx, Point origin) const {
    ensure();
    const Impl& d = *impl_;
    const QColor pen = qcolor(defaultColor_);
    paintIn(ctx, [&](QPainter& painter) {
        painter.save();
        painter.translate(origin.x, origin.y);
        painter.setPen(pen);
        for (const auto& l : d.lines) {
            if (l.pieces.empty()) {
                l.qline.draw(&painter, QPointF(0, 0));
            } else {
                // The band reaches far above and below the fragment, so each clip only limits the
                // horizontal span.
                const QRectF band(0, l.frag.rect.minY() - 1000, 1, l.frag.rect.height() + 2000);
                for (const Piece& piece : l.pieces) {
                    if (piece.x1 <= piece.x0) continue;
                    painter.save();
                    // Each piece is clipped to its span after the shift, then the whole line is
                    // drawn moved by dx, so only that piece shows.
                    painter.setClipRect(QRectF(piece.x0 + piece.dx, band.y(), piece.x1 - piece.x0, band.height()),
                                        Qt::IntersectClip);
                    l.qline.draw(&painter, QPointF(piece.dx, 0));
                    painter.restore();
                }
                if (l.ellipsisX) {
                    // The ellipsis is laid out separately in the last character's font and drawn
                    // with its baseline on the line's baseline.
                    QTextLayout el(QString(QChar(0x2026)), l.ellipsisFont, pointDevice());
                    el.beginLayout();
                    QTextLine line = el.createLine();
                    el.endLayout();
                    painter.save();
                    if (l.hasEllipsisColor) painter.setPen(l.ellipsisColor);
                    line.draw(&painter, QPointF(*l.ellipsisX, l.frag.baseline - line.ascent()));
                    painter.restore();
                }
            }
        }
        painter.restore();
    });
    // Attachments are drawn after the text, offset by origin, through the drawer when one is set
    // and otherwise only for InlineAttachment.
    for (const auto& [index, frame] : d.attachmentFrames) {
        const auto& att = d.attachments.at(index).attachment;
        const Rect f = frame.offsetBy(origin.x, origin.y);
        if (attachmentDrawer_) attachmentDrawer_(ctx, *att, f);
        else if (auto inl = std::dynamic_pointer_cast<InlineAttachment>(att)) inl->draw(ctx, f);
    }
}

// ---- measuring and drawing strings ----

namespace {

// Builds a one-run string; the paragraph style is stored only when it is not the default, and the
// color only when given.
fnd::AttributedString plain(std::u16string_view text, const Font& font, const ParagraphStyle& style,
                            std::optional<Color> color = std::nullopt) {
    fnd::Attributes attrs{{fnd::AttrKey::font, fnd::AttrValue::boxed(font)}};
    if (!(style == ParagraphStyle::defaultStyle())) attrs.emplace(fnd::AttrKey::paragraphStyle, paragraphStyleValue(style));
    if (color) attrs.emplace(fnd::AttrKey::foregroundColor, fnd::AttrValue::boxed(*color));
    return fnd::AttributedString(std::u16string(text), attrs);
}

}  // namespace

// Empty text measures zero. Layout uses the given width with unlimited height and no padding, and
// the font is also set as the default so the extra line uses it.
Rect boundingRect(std::u16string_view text, const Font& font, CGFloat width, const ParagraphStyle& style) {
    if (text.empty()) return Rect::zero();
    TextContainer c;
    c.size = {width, kGreatestFiniteMagnitude};
    c.lineFragmentPadding = 0;
    TextLayout layout(plain(text, font, style), c);
    layout.setDefaultFont(font);
    return layout.boundingRect();
}

// Empty text measures zero; the size and the line limit are passed to the container unchanged.
Rect boundingRect(const fnd::AttributedString& text, Size size, std::size_t maximumNumberOfLines) {
    if (text.length() == 0) return Rect::zero();
    TextContainer c;
    c.size = size;
    c.lineFragmentPadding = 0;
    c.maximumNumberOfLines = maximumNumberOfLines;
    TextLayout layout(text, c);
    return layout.boundingRect();
}

// The color is set both on the run and as the default pen; empty text draws nothing.
void drawString(Context& ctx, std::u16string_view text, const Font& font, const Color& color, const Rect& rect,
                const ParagraphStyle& style) {
    if (text.empty()) return;
    TextContainer c;
    c.size = rect.size;
    c.lineFragmentPadding = 0;
    TextLayout layout(plain(text, font, style, color), c);
    layout.setDefaultFont(font);
    layout.setDefaultColor(color);
    layout.draw(ctx, rect.origin);
}

// Empty text draws nothing; the text is laid out in the rectangle's size with no padding and drawn
// at its origin.
void drawAttributedString(Context& ctx, const fnd::AttributedString& text, const Rect& rect) {
    if (text.length() == 0) return;
    TextContainer c;
    c.size = rect.size;
    c.lineFragmentPadding = 0;
    TextLayout layout(text, c);
    layout.draw(ctx, rect.origin);
}

}  // namespace gfx
