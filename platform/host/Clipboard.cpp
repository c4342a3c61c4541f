/*
 * Bridges the application's pasteboard to the Qt clipboard, always working on the main thread and
 * hopping there with a blocking main-queue call when called from elsewhere. A shared atomic
 * counter, bumped by each clipboard dataChanged signal and by each write, serves as the change
 * count. A write records the counter value and the items it wrote, so a read while the clipboard
 * still holds that same mime-data object and the counter has not moved answers those items
 * unchanged. Other content is converted into at most one item.
 */
#include "platform/host/Clipboard.h"

#include <atomic>
#include <string>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/Gui.h"

namespace host {

namespace {

QByteArray toQt(const ui::PasteboardBytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

ui::PasteboardBytes fromQt(const QByteArray& b) {
    return ui::PasteboardBytes(reinterpret_cast<const std::uint8_t*>(b.constData()),
                               reinterpret_cast<const std::uint8_t*>(b.constData()) + b.size());
}

// Runs `f` on the main thread and answers its result. The lambda captures by reference, which
// holds only because `sync` waits; the result type must be default-constructible and assignable.
template <typename F>
auto onMain(F&& f) -> decltype(f()) {
    if (dispatch::MainLoop::isMainThread()) return f();
    decltype(f()) result{};
    dispatch::Queue::main()->sync([&] { result = f(); });
    return result;
}

class ClipboardBackend : public ui::PasteboardBackend {
public:
    // The signal lambda holds its own copy of the shared pointer, so the counter it bumps stays
    // alive as long as the connection does, apart from this backend. Without a clipboard nothing
    // is connected and the count moves only on writes.
    ClipboardBackend() {
        gfx::ensureGui();
        if (QClipboard* cb = QGuiApplication::clipboard()) {
            auto count = count_;
            QObject::connect(cb, &QClipboard::dataChanged, [count] { count->fetch_add(1); });
        }
    }

    std::vector<ui::PasteboardItem> items() const override {
        return onMain([this] { return read(); });
    }

    // Answers `true` only because `onMain` needs a non-void result type.
    void setItems(std::vector<ui::PasteboardItem> items) override {
        onMain([&] {
            write(std::move(items));
            return true;
        });
    }

    // Read directly without the main-thread hop; the counter is atomic.
    std::int64_t changeCount() const override { return count_->load(); }

private:
    // Image formats taken as offered come first; only when neither PNG nor JPEG is offered is the
    // generic image data re-encoded as PNG. Only the first URL is kept. No recognised format at
    // all gives an empty list, not an empty item.
    std::vector<ui::PasteboardItem> read() const {
        QClipboard* cb = QGuiApplication::clipboard();
        if (!cb) return {};
        const QMimeData* md = cb->mimeData();
        if (!md) return {};
        // Ours while no change came after it (an address alone could be reused).
        if (md == owned_ && count_->load() == writtenAt_) return written_;
        ui::PasteboardItem item;
        if (md->hasFormat("image/png")) item[ui::PasteboardType::png] = fromQt(md->data("image/png"));
        if (md->hasFormat("image/jpeg")) item[ui::PasteboardType::jpeg] = fromQt(md->data("image/jpeg"));
        if (item.empty() && md->hasImage()) {
            QImage img = qvariant_cast<QImage>(md->imageData());
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            if (!img.isNull() && img.save(&buf, "PNG")) item[ui::PasteboardType::png] = fromQt(png);
        }
        if (md->hasUrls() && !md->urls().isEmpty())
            item[ui::PasteboardType::url] = fromQt(md->urls().front().toEncoded());
        if (md->hasText()) item[ui::PasteboardType::plainText] = fromQt(md->text().toUtf8());
        if (item.empty()) return {};
        return {item};
    }

    // Every item's plain text is joined with newlines ("a" and "b" become "a\nb"), every URL is
    // collected, and only the first image found is written (PNG before JPEG within an item), both
    // as raw bytes and as decoded image data.
    void write(std::vector<ui::PasteboardItem> items) {
        QClipboard* cb = QGuiApplication::clipboard();
        if (!cb) return;
        auto* md = new QMimeData();
        QString joined;
        QList<QUrl> urls;
        bool image = false;
        for (const auto& item : items) {
            if (auto it = item.find(ui::PasteboardType::plainText); it != item.end()) {
                if (!joined.isEmpty()) joined += QLatin1Char('\n');
                joined += QString::fromUtf8(toQt(it->second));
            }
            if (auto it = item.find(ui::PasteboardType::url); it != item.end())
                urls.push_back(QUrl::fromEncoded(toQt(it->second)));
            if (image) continue;
            for (const char* type : {ui::PasteboardType::png, ui::PasteboardType::jpeg}) {
                auto it = item.find(type);
                if (it == item.end()) continue;
                const QByteArray bytes = toQt(it->second);
                const bool png = std::string(type) == ui::PasteboardType::png;
                md->setData(png ? "image/png" : "image/jpeg", bytes);
                QImage decoded = QImage::fromData(bytes);
                if (!decoded.isNull()) md->setImageData(decoded);
                image = true;
                break;
            }
        }
        if (!urls.isEmpty()) md->setUrls(urls);
        // Text is set when any item had plain text, so an item whose text is empty still puts
        // empty text on the clipboard.
        bool anyText = false;
        for (const auto& item : items) anyText = anyText || item.count(ui::PasteboardType::plainText);
        if (anyText) md->setText(joined);
        written_ = std::move(items);
        owned_ = md;
        cb->setMimeData(md);
        // Taken after `setMimeData`, so a dataChanged emitted during that call is already counted
        // and does not make the next read treat the data as foreign.
        writtenAt_ = count_->fetch_add(1) + 1;
    }

    std::shared_ptr<std::atomic<std::int64_t>> count_ = std::make_shared<std::atomic<std::int64_t>>(0);
    const QMimeData* owned_ = nullptr;  // what we handed the clipboard (compared, never read)
    std::vector<ui::PasteboardItem> written_;
    std::int64_t writtenAt_ = -1;
};

}  // namespace

std::shared_ptr<ui::PasteboardBackend> makeClipboardBackend() { return std::make_shared<ClipboardBackend>(); }

void installClipboard() { ui::Pasteboard::general()->setBackend(makeClipboardBackend()); }

}  // namespace host
