/*
 * Hosts one ui::Window in a Qt main window, or runs it without widgets when the application object
 * is not a QApplication. Impl holds the state that HostWindow and its two widgets share: Frame
 * forwards close and activation changes, and Canvas turns paint, resize, mouse, wheel, key and
 * input-method events into calls on HostWindow and Impl. Painting is lazy: markDirty sets a flag
 * and schedules a repaint, and the paint event renders through renderWindow before drawing the
 * cached image. refresh compares the window's top presented controller with the tracked one to
 * open or close a SheetDialog, and rebuilds the menu bar when the main menu changes. A file-wide
 * registry lists every live HostWindow for all() and forWindow().
 */
#include "platform/host/HostWindow.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/QtBridge.h"
#include "platform/host/MenuBar.h"
#include "platform/host/Renderer.h"
#include "platform/host/Sheets.h"
#include "platform/host/TextInputBridge.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventDispatch.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Scene.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

// A function-local static, so it exists before the first HostWindow uses it; the constructor
// appends and the destructor erases, keeping only live windows.
std::vector<HostWindow*>& registry() {
    static std::vector<HostWindow*> all;
    return all;
}

// Points one wheel notch (120 eighths of a degree) scrolls.
constexpr double kWheelStep = 40;

// The length is passed explicitly, so the string is not scanned for a terminator.
QString toQString(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

std::u16string fromQString(const QString& s) { return s.toStdU16String(); }

// Doubles each ampersand so Qt does not take it as a mnemonic marker: "Save & Quit" becomes "Save
// && Quit" and displays as typed. menuTitles undoes this.
QString menuText(const std::u16string& title) { return toQString(title).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// True only for a QApplication, not a bare QGuiApplication or QCoreApplication; without it no
// frame, canvas or dialog is created.
bool widgetsAvailable() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Whether an animation of the layer tree is still running at the clock's now.
bool animationsRunning(const ui::Layer& layer) {
    // Read once so every layer is compared against the same instant. An animation with start 10.0
    // and active duration 0.3 still runs at now 10.2. The search is depth-first and stops at the
    // first running one.
    const double now = dispatch::Clock::now();
    for (const auto& key : layer.animationKeys())
        if (const ui::Animation* a = layer.animation(key); a && now < a->startTime() + a->activeDuration())
            return true;
    for (const auto& sub : layer.sublayers())
        if (sub && animationsRunning(*sub)) return true;
    return false;
}

KeyPress mapKey(const QKeyEvent& e) {
    KeyPress k;
    const Qt::KeyboardModifiers m = e.modifiers();
    // Qt's Control maps to the view layer's Command flag and Meta to Control, so Ctrl-based
    // shortcuts match Command key commands.
    if (m & Qt::ControlModifier) k.modifierFlags |= ui::KeyModifierCommand;
    if (m & Qt::MetaModifier) k.modifierFlags |= ui::KeyModifierControl;
    if (m & Qt::AltModifier) k.modifierFlags |= ui::KeyModifierAlternate;
    if (m & Qt::ShiftModifier) k.modifierFlags |= ui::KeyModifierShift;
    if (m & Qt::KeypadModifier) k.modifierFlags |= ui::KeyModifierNumericPad;
    const int key = e.key();
    switch (key) {
    case Qt::Key_Backspace: k.input = ui::KeyInput::deleteBackward; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: k.input = ui::KeyInput::tab; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: k.input = ui::KeyInput::enter; break;
    case Qt::Key_Escape: k.input = ui::KeyInput::escape; break;
    case Qt::Key_Up: k.input = ui::KeyInput::upArrow; break;
    case Qt::Key_Down: k.input = ui::KeyInput::downArrow; break;
    case Qt::Key_Left: k.input = ui::KeyInput::leftArrow; break;
    case Qt::Key_Right: k.input = ui::KeyInput::rightArrow; break;
    default:
        // Printable ASCII key codes become a one-character input, and uppercase letters are
        // lowercased because Qt reports letter keys in uppercase: Shift+N gives input "n" with the
        // Shift flag. Other keys fall back to the lowercased text, and keys with neither leave
        // input empty.
        if (key >= 0x20 && key <= 0x7e) {
            char c = static_cast<char>(key);
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            k.input = std::string(1, c);
        } else if (!e.text().isEmpty() && e.text().at(0).unicode() >= 0x20) {
            k.input = e.text().toLower().toStdString();
        }
        break;
    }
    // What the key types: printable text only (control characters come with Ctrl).
    const QString text = e.text();
    // Any character below 0x20 or equal to DEL drops the whole text: Ctrl+A yields the text
    // "\x01", so nothing is typed and only the command path sees the key.
    bool printable = !text.isEmpty();
    for (QChar c : text) printable = printable && (c.unicode() >= 0x20 && c.unicode() != 0x7f);
    if (printable) k.text = fromQString(text);
    return k;
}

// Counts as named any input not exactly one character long, empty input included, plus backspace,
// tab and carriage return, so those are never typed as text.
bool isNamedKey(const std::string& input) { return input.size() != 1 || input[0] == '\b' || input[0] == '\t' || input[0] == '\r'; }

class Canvas;
class Frame;

}  // namespace

// Frame and Canvas hold a raw pointer to this struct, so it must outlive both; the destructor
// deletes the frame while Impl still exists.
struct HostWindow::Impl {
    HostWindow* owner = nullptr;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::EventDispatcher> dispatcher;
    // QPointer turns null if Qt deletes the widget, and stays null when no widgets are created.
    QPointer<QMainWindow> frame;
    QPointer<QWidget> canvas;
    // Starts true so the first paint renders.
    bool dirty = true;
    bool closed = false;
    std::size_t renders = 0;
    gfx::ImagePtr frameImage;
    // The size frameImage was rendered for; renderIfNeeded re-renders when it differs from size
    // even if nothing is dirty.
    gfx::Size frameSize;
    // Starts at zero so the constructor's first resize to a nonzero size gets past the equality
    // check in resized.
    gfx::Size size{0, 0};
    gfx::Size minimum{0, 0};
    QTimer animationTimer;
    // The main menu the bar was built from; refresh compares pointers to decide on a rebuild.
    std::shared_ptr<ui::Menu> shownMenu;
    QPointer<QDialog> sheetDialog;
    // The controller the current dialog was shown for; refresh closes the dialog once this is no
    // longer the top presented controller.
    std::weak_ptr<ui::ViewController> sheetController;

    void buildMenuBar();
    void fillMenu(QMenu* menu, const std::vector<MenuBarItem>& items);
    void showSheet(const std::shared_ptr<ui::ViewController>& vc);
    void closeSheet();
    void resized(gfx::Size s);
    void closedByUser();
    bool routeCommand(const KeyPress& key);
};

namespace {

class Canvas : public QWidget {
public:
    // Input-method events need the attribute, the paint event fills the whole rectangle so the
    // widget can be opaque, and strong focus lets key events arrive.
    explicit Canvas(HostWindow::Impl* impl) : impl_(impl) {
        setAttribute(Qt::WA_InputMethodEnabled, true);
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // Renders first so the drawn image is current. The image is drawn into a rectangle of
    // frameSize points, so a frame rendered at the device pixel ratio maps back to point
    // coordinates.
    void paintEvent(QPaintEvent*) override {
        impl_->owner->renderIfNeeded();
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (impl_->frameImage)
            p.drawImage(QRectF(0, 0, impl_->frameSize.width, impl_->frameSize.height),
                        gfx::qimageOf(*impl_->frameImage));
    }

    void resizeEvent(QResizeEvent* e) override {
        impl_->resized({double(e->size().width()), double(e->size().height())});
    }

    // Every forwarded pointer event marks the window dirty, since the dispatcher may have changed
    // views.
    void pointer(QMouseEvent* e, ui::PointerPhase phase) {
        if (!impl_->dispatcher) return;
        ui::PointerEvent pe;
        pe.phase = phase;
        pe.location = {e->position().x(), e->position().y()};
        impl_->dispatcher->handlePointer(pe);
        impl_->owner->markDirty();
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) pointer(e, ui::PointerPhase::down);
        else QWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Only moves with the left button held are forwarded, so hovering sends nothing.
        if (e->buttons() & Qt::LeftButton) pointer(e, ui::PointerPhase::move);
        else QWidget::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) pointer(e, ui::PointerPhase::up);
        else QWidget::mouseReleaseEvent(e);
    }

    void wheelEvent(QWheelEvent* e) override {
        double dx, dy;
        // Pixel deltas, which trackpads send, are used as they are. Otherwise angle deltas come in
        // eighths of a degree with 120 per notch: one notch up (angleDelta.y 120) gives dy = -40.
        // The sign is flipped from Qt's.
        if (!e->pixelDelta().isNull()) {
            dx = -e->pixelDelta().x();
            dy = -e->pixelDelta().y();
        } else {
            dx = -e->angleDelta().x() / 120.0 * kWheelStep;
            dy = -e->angleDelta().y() / 120.0 * kWheelStep;
        }
        // Shift turns a vertical-only wheel into horizontal scrolling: dx 0, dy -40 becomes dx
        // -40, dy 0.
        if ((e->modifiers() & Qt::ShiftModifier) && dx == 0) std::swap(dx, dy);
        // Ignoring an unused wheel lets Qt pass it on to the parent widget.
        if (impl_->owner->scrollAt({e->position().x(), e->position().y()}, dx, dy)) e->accept();
        else e->ignore();
    }

    void keyPressEvent(QKeyEvent* e) override {
        // Unhandled keys go to QWidget's default, which leaves the event unaccepted for parents.
        if (impl_->owner->handleKeyPress(mapKey(*e))) e->accept();
        else QWidget::keyPressEvent(e);
    }

    // Tab must reach the view layer rather than move Qt's focus.
    bool focusNextPrevChild(bool) override { return false; }

    // Committed text is inserted. Otherwise the preedit string becomes marked text with an empty
    // selection at the cursor, which defaults to the preedit's end and is clamped into it: a
    // preedit "abc" with no Cursor attribute gives {3, 0}. With no key responder the event is left
    // unaccepted and nothing is marked dirty.
    void inputMethodEvent(QInputMethodEvent* e) override {
        auto start = keyResponder(*impl_->window);
        if (!start) return;
        if (!e->commitString().isEmpty()) {
            insertText(*start, fromQString(e->commitString()));
        } else if (supportsMarkedText(*start)) {
            int cursor = static_cast<int>(e->preeditString().size());
            for (const auto& a : e->attributes())
                if (a.type == QInputMethodEvent::Cursor) cursor = a.start;
            setMarkedText(*start, fromQString(e->preeditString()),
                          {std::clamp<fnd::Index>(cursor, 0, e->preeditString().size()), 0});
        }
        impl_->owner->markDirty();
        e->accept();
    }

    QVariant inputMethodQuery(Qt::InputMethodQuery q) const override {
        auto start = keyResponder(*impl_->window);
        switch (q) {
        // The input method is enabled only while the key responder accepts text; acceptsText is
        // given a possibly null pointer.
        case Qt::ImEnabled: return acceptsText(start.get());
        case Qt::ImCursorRectangle:
            if (start)
                if (ui::View* v = textInputView(*start)) return gfx::toQt(v->convertRectTo(v->bounds(), nullptr));
            return QRectF();
        default: return QWidget::inputMethodQuery(q);
        }
    }

private:
    HostWindow::Impl* impl_;
};

class Frame : public QMainWindow {
public:
    explicit Frame(HostWindow::Impl* impl) : impl_(impl) {}

protected:
    // Always accepted; the frame is not deleted on close (the constructor clears
    // WA_DeleteOnClose), so it stays until the HostWindow is destroyed.
    void closeEvent(QCloseEvent* e) override {
        impl_->closedByUser();
        e->accept();
    }
    void changeEvent(QEvent* e) override {
        // Qt's activation state drives the scene's through setActive.
        if (e->type() == QEvent::ActivationChange) impl_->owner->setActive(isActiveWindow());
        QMainWindow::changeEvent(e);
    }

private:
    HostWindow::Impl* impl_;
};

// An alert's or share sheet's dialog: Escape and the close box go to `onReject`, which says
// whether the dialog may close.
class SheetDialog : public QDialog {
public:
    std::function<bool()> onReject;
    // With no handler the dialog closes normally; otherwise the handler's result decides whether
    // it closes.
    void reject() override {
        if (!onReject || onReject()) QDialog::reject();
    }
};

}  // namespace

void HostWindow::Impl::resized(gfx::Size s) {
    // Repeated reports of the same size, such as resize() followed by the canvas's own resize
    // event, cause no second transition or relayout.
    if (s == size) return;
    size = s;
    // The root controller's size transition runs before the window frame and scene geometry
    // change; the scene then takes the canvas's current device pixel ratio as its display scale.
    if (auto root = window->rootViewController()) root->performSizeTransition(s);
    window->setFrame({0, 0, s.width, s.height});
    if (auto scene = window->windowScene()) {
        auto traits = scene->traitCollection();
        if (canvas) traits.displayScale = canvas->devicePixelRatioF();
        scene->updateGeometry({0, 0, s.width, s.height}, scene->interfaceOrientation(), traits);
    }
    window->layoutIfNeeded();
    owner->markDirty();
}

void HostWindow::Impl::closedByUser() {
    // Guards against a second call, for example a frame close event after close() already ran. It
    // then closes any sheet, cancels touches and disconnects the scene.
    if (closed) return;
    closed = true;
    closeSheet();
    if (dispatcher) dispatcher->cancelAllTouches();
    if (auto scene = window->windowScene()) ui::Application::shared()->disconnectScene(scene);
}

bool HostWindow::Impl::routeCommand(const KeyPress& key) {
    // An empty input cannot match any command.
    if (key.input.empty()) return false;
    auto app = ui::Application::shared();
    // When this window is the application's key window, the application does the whole routing.
    // Otherwise the window's own responder chain is tried, then the first enabled main-menu
    // command matching input and flags, whose perform result is returned.
    if (app->keyWindow() == window) return app->handleKeyInput(key.input, key.modifierFlags);
    auto start = keyResponder(*window);
    if (ui::routeKeyInput(start, key.input, key.modifierFlags)) return true;
    if (auto menu = app->mainMenu())
        for (const auto& cmd : menu->allCommands())
            if (!(cmd->attributes & ui::MenuAttributeDisabled) && cmd->matches(key.input, key.modifierFlags))
                return ui::performKeyCommand(*cmd, start);
    return false;
}

void HostWindow::Impl::fillMenu(QMenu* menu, const std::vector<MenuBarItem>& items) {
    for (const auto& item : items) {
        switch (item.kind) {
        case MenuBarItem::Kind::separator: menu->addSeparator(); break;
        // Submenus recurse with their own children.
        case MenuBarItem::Kind::submenu: fillMenu(menu->addMenu(menuText(item.title)), item.children); break;
        case MenuBarItem::Kind::command:
        case MenuBarItem::Kind::action: {
            QString text = menuText(item.title);
            // The shortcut is shown, not registered: the key press itself reaches the view
            // layer's key-command routing, so each key has one path.
            if (!item.shortcut.empty()) text += QLatin1Char('\t') + QString::fromStdString(item.shortcut);
            QAction* a = menu->addAction(text);
            a->setEnabled(item.enabled);
            if (item.checked) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            // The action holds the window weakly and a copy of the item with its children cleared,
            // so the subtree is not kept per action. The connection's context is `menu`, so it
            // ends when the menu is cleared or deleted.
            std::weak_ptr<ui::Window> weak = window;
            MenuBarItem copy = item;
            copy.children.clear();
            QObject::connect(a, &QAction::triggered, menu, [weak, copy, this] {
                auto w = weak.lock();
                if (!w) return;
                performMenuItem(copy, keyResponder(*w));
                owner->markDirty();
            });
            break;
        }
        }
    }
}

void HostWindow::Impl::buildMenuBar() {
    if (!frame) return;
    auto app = ui::Application::shared();
    // Recorded even when null, so refresh does not rebuild on every turn while there is no menu.
    shownMenu = app->mainMenu();
    QMenuBar* bar = frame->menuBar();
    bar->clear();
    if (!shownMenu) return;
    auto items = menuBarItems(*shownMenu);
    bool first = true;
    for (const auto& top : items) {
        QString title = menuText(top.title);
        // An empty top-level title falls back to the application's display name.
        if (title.isEmpty()) title = QGuiApplication::applicationDisplayName();
        QMenu* menu = bar->addMenu(title);
        std::weak_ptr<ui::Menu> element = std::dynamic_pointer_cast<ui::Menu>(top.element);
        // Enabled states follow the responder chain of the moment the menu opens.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu, element, first] {
            auto m = element.lock();
            if (!m) return;
            menu->clear();
            ui::Menu wrapper;
            wrapper.setChildren({m});
            auto fresh = menuBarItems(wrapper, keyResponder(*window));
            if (!fresh.empty()) fillMenu(menu, fresh.front().children);
            // clear() above also removed the Quit item, so the first menu gets it again.
            if (first) {
                menu->addSeparator();
                QAction* quit = menu->addAction(QStringLiteral("Quit\tCtrl+Q"));
                QObject::connect(quit, &QAction::triggered, menu, [] { QCoreApplication::quit(); });
            }
        });
        // Filled once now as well, so the bar has content before any menu opens.
        fillMenu(menu, top.children);
        if (first) {
            menu->addSeparator();
            QAction* quit = menu->addAction(QStringLiteral("Quit\tCtrl+Q"));
            QObject::connect(quit, &QAction::triggered, menu, [] { QCoreApplication::quit(); });
        }
        first = false;
    }
}

void HostWindow::Impl::closeSheet() {
    if (sheetDialog) {
        static_cast<SheetDialog*>(sheetDialog.data())->onReject = nullptr;  // closing by code chooses nothing
        sheetDialog->hide();
        // Deleted later rather than at once, because closeSheet runs from the dialog's own button
        // handlers.
        sheetDialog->deleteLater();
    }
    sheetDialog = nullptr;
    sheetController.reset();
}

void HostWindow::Impl::showSheet(const std::shared_ptr<ui::ViewController>& vc) {
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(vc);
    auto share = std::dynamic_pointer_cast<ui::ActivityViewController>(vc);
    // Only alerts and share sheets get a dialog, and only with widgets and a frame.
    if ((!alert && !share) || !widgetsAvailable() || !frame) return;
    auto* dialog = new SheetDialog();
    dialog->setParent(frame, Qt::Dialog);
    // Window-modal: it blocks input to the frame but not to other windows.
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog);
    auto* buttons = new QHBoxLayout();
    std::weak_ptr<ui::ViewController> weak = vc;
    HostWindow* hw = owner;
    if (alert) {
        AlertSheet sheet = describeAlert(*alert);
        dialog->setWindowTitle(toQString(sheet.title));
        if (!sheet.title.empty()) {
            auto* t = new QLabel(toQString(sheet.title));
            QFont f = t->font();
            f.setBold(true);
            t->setFont(f);
            layout->addWidget(t);
        }
        if (!sheet.message.empty()) {
            auto* m = new QLabel(toQString(sheet.message));
            m->setWordWrap(true);
            layout->addWidget(m);
        }
        // Shared so each button's handler can copy it; a field Qt has deleted reads as an empty
        // string.
        auto edits = std::make_shared<std::vector<QPointer<QLineEdit>>>();
        for (const auto& field : sheet.fields) {
            auto* e = new QLineEdit(toQString(field.text));
            e->setPlaceholderText(toQString(field.placeholder));
            if (field.secure) e->setEchoMode(QLineEdit::Password);
            layout->addWidget(e);
            edits->push_back(e);
        }
        auto texts = [edits] {
            std::vector<std::u16string> out;
            for (const auto& e : *edits) out.push_back(e ? fromQString(e->text()) : std::u16string());
            return out;
        };
        for (std::size_t i = 0; i < sheet.buttons.size(); ++i) {
            auto* b = new QPushButton(menuText(sheet.buttons[i].title));
            b->setEnabled(sheet.buttons[i].enabled);
            b->setDefault(sheet.buttons[i].preferred);
            buttons->addWidget(b);
            QObject::connect(b, &QPushButton::clicked, dialog, [weak, i, texts, hw, this] {
                auto a = std::dynamic_pointer_cast<ui::AlertController>(weak.lock());
                // The dialog is only scheduled for deletion, so texts() still reads the line edits
                // after closeSheet. Clearing the tracking first means an alert presented by the
                // choice can get a fresh dialog on the next refresh.
                closeSheet();
                if (a) chooseAlertButton(*a, i, texts());
                hw->markDirty();
            });
        }
        dialog->onReject = [weak, this, hw] {
            auto a = std::dynamic_pointer_cast<ui::AlertController>(weak.lock());
            // With the controller gone, the dialog may simply close.
            if (!a) return true;
            sheetDialog = nullptr;
            sheetController.reset();
            bool cancelled = cancelAlert(*a);
            hw->markDirty();
            // Escape or the close box closes the dialog only when cancelAlert allows it.
            return cancelled;
        };
    } else {
        dialog->setWindowTitle(QStringLiteral("Share"));
        auto* preview = new QLabel(toQString(shareText(*share)));
        preview->setWordWrap(true);
        layout->addWidget(preview);
        for (const auto& choice : shareChoices(*share)) {
            auto* b = new QPushButton(menuText(choice.title));
            buttons->addWidget(b);
            std::string type = choice.activityType;
            QObject::connect(b, &QPushButton::clicked, dialog, [weak, type, hw, this] {
                auto s = std::dynamic_pointer_cast<ui::ActivityViewController>(weak.lock());
                closeSheet();
                if (s) chooseShare(*s, type);
                hw->markDirty();
            });
        }
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        buttons->addWidget(cancel);
        // Cancel goes through reject so it takes the same path as Escape and the close box.
        QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
        dialog->onReject = [weak, this, hw] {
            auto s = std::dynamic_pointer_cast<ui::ActivityViewController>(weak.lock());
            sheetDialog = nullptr;
            sheetController.reset();
            // No chosen activity is reported as nullopt.
            if (s) chooseShare(*s, std::nullopt);
            hw->markDirty();
            return true;
        };
    }
    layout->addLayout(buttons);
    // Tracked before open(), which returns at once for a window-modal dialog.
    sheetDialog = dialog;
    sheetController = vc;
    dialog->open();
}

// ---- HostWindow ----

HostWindow::HostWindow(std::shared_ptr<ui::Window> window) : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->window = std::move(window);
    impl_->dispatcher = std::make_unique<ui::EventDispatcher>(impl_->window);
    // Single-shot: each timeout marks the window dirty, and the render that follows restarts the
    // timer while animations run, roughly every 16 ms.
    impl_->animationTimer.setSingleShot(true);
    QObject::connect(&impl_->animationTimer, &QTimer::timeout, [this] { markDirty(); });
    if (widgetsAvailable()) {
        impl_->frame = new Frame(impl_.get());
        impl_->canvas = new Canvas(impl_.get());
        impl_->frame->setCentralWidget(impl_->canvas);
        // Kept alive across closes; the destructor deletes it.
        impl_->frame->setAttribute(Qt::WA_DeleteOnClose, false);
        if (auto scene = impl_->window->windowScene(); scene && !scene->title.empty())
            impl_->frame->setWindowTitle(toQString(scene->title));
        else
            impl_->frame->setWindowTitle(QGuiApplication::applicationDisplayName());
        impl_->buildMenuBar();
    }
    // Read first so the starting size can be clamped to the minimum.
    applySizeRestrictions();
    gfx::Size start = impl_->window->bounds().size;
    // A non-positive bounds size falls back to the scene's coordinate space, or 1280 by 800
    // without a scene: bounds 0x0, no scene and a minimum of 1400x600 give 1400x800.
    if (start.width <= 0 || start.height <= 0) {
        auto scene = impl_->window->windowScene();
        start = scene ? scene->coordinateSpaceBounds().size : gfx::Size{1280, 800};
    }
    start.width = std::max(start.width, impl_->minimum.width);
    start.height = std::max(start.height, impl_->minimum.height);
    resize(start);
    registry().push_back(this);
}

HostWindow::~HostWindow() {
    auto& all = registry();
    // Removed first, so forWindow and all() stop returning this window during teardown.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    impl_->closeSheet();
    // Stopped because its timeout handler captures `this`.
    impl_->animationTimer.stop();
    if (impl_->frame) {
        impl_->frame->hide();
        // Deleting the frame also deletes its child canvas while Impl is still alive, as both hold
        // raw Impl pointers.
        delete impl_->frame.data();
    }
}

const std::shared_ptr<ui::Window>& HostWindow::window() const { return impl_->window; }

void HostWindow::show() {
    // makeKeyAndVisible runs only when the window is not already key or is hidden.
    if (!impl_->window->isKeyWindow() || impl_->window->isHidden()) impl_->window->makeKeyAndVisible();
    if (impl_->frame) impl_->frame->show();
    markDirty();
}

void HostWindow::close() {
    // With a frame, closing goes through Qt's close event to closedByUser; without widgets it is
    // called directly.
    if (impl_->frame) impl_->frame->close();
    else impl_->closedByUser();
}

bool HostWindow::isClosed() const { return impl_->closed; }

bool HostWindow::isVisible() const { return impl_->frame ? impl_->frame->isVisible() : false; }

void HostWindow::resize(gfx::Size s) {
    s.width = std::max(s.width, impl_->minimum.width);
    s.height = std::max(s.height, impl_->minimum.height);
    if (impl_->canvas) {
        // The frame grows by whatever it puts around the drawing area (the menu bar).
        QSize extra = impl_->frame->size() - impl_->canvas->size();
        // A hidden frame's layout has not settled, so its extra size is taken as just the menu
        // bar's size hint. For 800x600 with a 24-point bar, the frame becomes 800x624 and the
        // canvas 800x600.
        if (!impl_->frame->isVisible()) extra = QSize(0, impl_->frame->menuBar()->sizeHint().height());
        impl_->frame->resize(int(std::lround(s.width)) + std::max(0, extra.width()),
                             int(std::lround(s.height)) + std::max(0, extra.height()));
        impl_->canvas->resize(int(std::lround(s.width)), int(std::lround(s.height)));
    }
    // Called directly because a hidden canvas's resize event may come later; the equality check in
    // resized drops the duplicate.
    impl_->resized(s);
}

gfx::Size HostWindow::size() const { return impl_->size; }
gfx::Size HostWindow::minimumSize() const { return impl_->minimum; }

void HostWindow::applySizeRestrictions() {
    gfx::Size min{0, 0};
    // Without a scene there is no minimum and the maximum is effectively unbounded.
    gfx::Size max{gfx::kGreatestFiniteMagnitude, gfx::kGreatestFiniteMagnitude};
    if (auto scene = impl_->window->windowScene()) {
        min = scene->sizeRestrictions.minimumSize;
        max = scene->sizeRestrictions.maximumSize;
    }
    // A negative minimum is clamped to zero; only the minimum is stored, while the maximum goes to
    // the canvas alone.
    impl_->minimum = {std::max(0.0, min.width), std::max(0.0, min.height)};
    if (impl_->canvas) {
        impl_->canvas->setMinimumSize(int(std::ceil(impl_->minimum.width)), int(std::ceil(impl_->minimum.height)));
        // The minimum is rounded up and the maximum down to whole pixels, and any value at or
        // above Qt's widget limit becomes that limit.
        auto limit = [](double v) { return v >= double(QWIDGETSIZE_MAX) ? QWIDGETSIZE_MAX : int(std::floor(v)); };
        impl_->canvas->setMaximumSize(limit(max.width), limit(max.height));
    }
}

void HostWindow::markDirty() {
    impl_->dirty = true;
    // update() only schedules a paint, so several marks in one turn give one render.
    if (impl_->canvas) impl_->canvas->update();
}

bool HostWindow::isDirty() const { return impl_->dirty; }

bool HostWindow::renderIfNeeded() {
    // Renders when dirty, when no image exists yet, or when the size changed since the last
    // render.
    if (!impl_->dirty && impl_->frameImage && impl_->frameSize == impl_->size) return false;
    impl_->dirty = false;
    // Renders at the device pixel ratio, or 1 without a canvas.
    const double scale = impl_->canvas ? impl_->canvas->devicePixelRatioF() : 1;
    impl_->frameImage = renderWindow(*impl_->window, scale);
    impl_->frameSize = impl_->size;
    ++impl_->renders;
    if (animationsRunning(impl_->window->layer()) && !impl_->animationTimer.isActive())
        impl_->animationTimer.start(16);
    return true;
}

std::size_t HostWindow::renderCount() const { return impl_->renders; }
gfx::ImagePtr HostWindow::lastFrame() const { return impl_->frameImage; }

bool HostWindow::handleKeyPress(const KeyPress& key) {
    auto start = keyResponder(*impl_->window);
    const bool commandKeys =
        key.modifierFlags & (ui::KeyModifierCommand | ui::KeyModifierControl | ui::KeyModifierAlternate);
    bool handled = false;
    // Typing applies only when the responder edits text and no Command, Control or Alternate flag
    // is set. Shift+A (input "a", text "A") inserts "A", while Ctrl+S goes straight to command
    // routing.
    if (start && acceptsText(start.get()) && !commandKeys) {
        if (key.input == ui::KeyInput::deleteBackward) {
            deleteBackward(*start);
            handled = true;
        } else if (key.input == ui::KeyInput::enter) {
            insertText(*start, u"\n");
            handled = true;
        } else if (key.input == ui::KeyInput::leftArrow || key.input == ui::KeyInput::rightArrow ||
                   key.input == ui::KeyInput::upArrow || key.input == ui::KeyInput::downArrow) {
            CaretMove m = key.input == ui::KeyInput::leftArrow    ? CaretMove::left
                          : key.input == ui::KeyInput::rightArrow ? CaretMove::right
                          : key.input == ui::KeyInput::upArrow    ? CaretMove::up
                                                                  : CaretMove::down;
            // Arrows move the caret first; when the caret cannot move, the key may still match a
            // command.
            handled = moveCaret(*start, m) || impl_->routeCommand(key);
        } else if (!key.text.empty() && !isNamedKey(key.input)) {
            insertText(*start, key.text);
            handled = true;
        } else if (!key.text.empty() && key.input.empty()) {
            insertText(*start, key.text);
            handled = true;
        }
    }
    if (!handled) handled = impl_->routeCommand(key);
    if (handled) markDirty();
    return handled;
}

bool HostWindow::scrollAt(gfx::Point location, double dx, double dy) {
    // Zero deltas scroll nothing.
    if (dx == 0 && dy == 0) return false;
    auto hit = impl_->window->hitTest(location, nullptr);
    // Walks up from the hit view. The first enabled scroll view whose offset actually changes
    // wins, so an inner list already at its end passes the scroll to an outer scroll view.
    for (auto v = hit; v; v = v->superview()) {
        auto* sv = dynamic_cast<ui::ScrollView*>(v.get());
        if (!sv || !sv->isScrollEnabled()) continue;
        const gfx::Point before = sv->contentOffset();
        sv->scrollByWheel(dx, dy);
        if (sv->contentOffset() != before) {
            markDirty();
            return true;
        }
    }
    return false;
}

void HostWindow::setActive(bool active) {
    auto app = ui::Application::shared();
    if (active) {
        if (!impl_->window->isKeyWindow()) impl_->window->makeKeyAndVisible();
    } else if (impl_->dispatcher) {
        // Losing focus cancels touches, so a drag in progress does not stay down.
        impl_->dispatcher->cancelAllTouches();
    }
    auto scene = impl_->window->windowScene();
    bool connected = false;
    if (scene)
        for (const auto& s : app->connectedScenes()) connected = connected || s == scene;
    if (connected)
        app->setSceneActivationState(scene, active ? ui::SceneActivationState::foregroundActive
                                                   : ui::SceneActivationState::foregroundInactive);
    else if (active)
        app->becomeActive();
    else
        app->resignActive();
    markDirty();
}

void HostWindow::refresh() {
    auto app = ui::Application::shared();
    // Compared by pointer, so only replacing the main menu triggers a rebuild.
    if (impl_->frame && app->mainMenu() != impl_->shownMenu) impl_->buildMenuBar();
    auto top = topPresentedController(*impl_->window);
    auto shownFor = impl_->sheetController.lock();
    // The dialog closes once its controller is no longer the top presented one.
    if (shownFor && shownFor != top) impl_->closeSheet();
    if (!impl_->sheetDialog && top && top != impl_->sheetController.lock()) {
        auto share = std::dynamic_pointer_cast<ui::ActivityViewController>(top);
        // A completed share sheet is not reopened. showSheet ignores controllers that are neither
        // alerts nor share sheets, so such a top controller is tried again on each refresh and
        // returns early.
        if (!(share && share->isCompleted())) impl_->showSheet(top);
    }
}

std::vector<std::u16string> HostWindow::menuTitles() const {
    std::vector<std::u16string> out;
    if (!impl_->frame) return out;
    // Undoes menuText's doubling of ampersands.
    for (QAction* a : impl_->frame->menuBar()->actions()) out.push_back(fromQString(a->text().replace("&&", "&")));
    return out;
}

bool HostWindow::triggerMenuItem(const std::vector<std::u16string>& path) {
    auto menu = ui::Application::shared()->mainMenu();
    if (!menu || path.empty()) return false;
    auto start = keyResponder(*impl_->window);
    // Built with the current responder, so enabled states match the moment of the call.
    std::vector<MenuBarItem> items = menuBarItems(*menu, start);
    const MenuBarItem* found = nullptr;
    for (const auto& title : path) {
        const std::vector<MenuBarItem>& level = found ? found->children : items;
        const MenuBarItem* next = nullptr;
        for (const auto& item : level)
            if (item.title == title) next = &item;
        if (!next) return false;
        found = next;
    }
    bool ran = found && performMenuItem(*found, start);
    if (ran) markDirty();
    return ran;
}

bool HostWindow::isShowingSheet() const { return impl_->sheetDialog != nullptr; }

std::vector<HostWindow*> HostWindow::all() { return registry(); }

// For the synthetic input of the same library (declared there).
struct HostWindowWidgets {
    static QWidget* canvas(HostWindow& w);
    static QWidget* frame(HostWindow& w);
};
// Null when no widgets were created.
QWidget* HostWindowWidgets::canvas(HostWindow& w) { return w.impl().canvas.data(); }
QWidget* HostWindowWidgets::frame(HostWindow& w) { return w.impl().frame.data(); }

// A linear search comparing raw window pointers.
HostWindow* HostWindow::forWindow(const ui::Window* window) {
    for (HostWindow* h : registry())
        if (h->impl_->window.get() == window) return h;
    return nullptr;
}

}  // namespace host
