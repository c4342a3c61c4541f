/*
 * Builds Qt mouse, wheel, key and input-method events at a point given in canvas coordinates and
 * delivers them synchronously to the host window's canvas widget, or closes its frame. Each entry
 * first looks the widget up through HostWindowWidgets and answers false when there is none, before
 * building any event. The global position of each pointer event is derived from the canvas with
 * mapToGlobal, so the local and global positions agree.
 */
#include "platform/host/Synthetic.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/host/HostWindow.h"
#include "platform/ui/KeyCommand.h"

namespace host {

// The host window's widgets (defined with the host window).
struct HostWindowWidgets {
    // These return the widgets the events go to, and callers here handle a null result.
    static QWidget* canvas(HostWindow& w);
    static QWidget* frame(HostWindow& w);
};

namespace synthetic {

namespace {

QWidget* canvasOf(HostWindow& w) { return HostWindowWidgets::canvas(w); }
QWidget* frameOf(HostWindow& w) { return HostWindowWidgets::frame(w); }

// A null target counts as not accepted; otherwise the answer is the accepted flag as the receivers
// left it after synchronous delivery.
bool send(QWidget* target, QEvent& e) {
    if (!target) return false;
    QCoreApplication::sendEvent(target, &e);
    return e.isAccepted();
}

// Copies the UTF-16 units unchanged, with an explicit length so embedded nulls survive.
QString toQString(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

bool mouse(HostWindow& window, MouseAction action, gfx::Point location) {
    QWidget* c = canvasOf(window);
    if (!c) return false;
    const QPointF local(location.x, location.y);
    const QPointF global = c->mapToGlobal(local);
    QEvent::Type type = action == MouseAction::press     ? QEvent::MouseButtonPress
                        : action == MouseAction::release ? QEvent::MouseButtonRelease
                                                         : QEvent::MouseMove;
    // Press and release name the left button as the one that changed, and a move names none. The
    // held set includes left for a press and for a move, so every move is a drag; after a release
    // it is empty.
    Qt::MouseButton button = action == MouseAction::move ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButtons held = action == MouseAction::release ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
    return send(c, e);
}

bool rightClick(HostWindow& window, gfx::Point location) {
    QWidget* c = canvasOf(window);
    if (!c) return false;
    const QPointF local(location.x, location.y);
    // Only the press is sent; no matching release follows.
    QMouseEvent e(QEvent::MouseButtonPress, local, c->mapToGlobal(local), Qt::RightButton, Qt::RightButton,
                  Qt::NoModifier);
    return send(c, e);
}

bool key(HostWindow& window, const std::string& input, unsigned modifierFlags, std::optional<std::u16string> typed) {
    QWidget* c = canvasOf(window);
    if (!c) return false;
    int k = 0;
    if (input == ui::KeyInput::deleteBackward) k = Qt::Key_Backspace;
    else if (input == ui::KeyInput::tab) k = Qt::Key_Tab;
    else if (input == ui::KeyInput::enter) k = Qt::Key_Return;
    else if (input == ui::KeyInput::escape) k = Qt::Key_Escape;
    else if (input == ui::KeyInput::upArrow) k = Qt::Key_Up;
    else if (input == ui::KeyInput::downArrow) k = Qt::Key_Down;
    else if (input == ui::KeyInput::leftArrow) k = Qt::Key_Left;
    else if (input == ui::KeyInput::rightArrow) k = Qt::Key_Right;
    else if (input.size() == 1) {
        char ch = input[0];
        // Qt's key codes for letters are the upper-case character codes, so "a" and "A" both give
        // the A key. Other single bytes use their own value, and an unrecognised multi-character
        // name leaves the code at 0.
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        k = static_cast<unsigned char>(ch);
    }
    Qt::KeyboardModifiers m;
    // Command maps to Qt's Control modifier and Control maps to Qt's Meta.
    if (modifierFlags & ui::KeyModifierCommand) m |= Qt::ControlModifier;
    if (modifierFlags & ui::KeyModifierControl) m |= Qt::MetaModifier;
    if (modifierFlags & ui::KeyModifierAlternate) m |= Qt::AltModifier;
    if (modifierFlags & ui::KeyModifierShift) m |= Qt::ShiftModifier;
    if (modifierFlags & ui::KeyModifierNumericPad) m |= Qt::KeypadModifier;
    // A given text, even an empty one, is used as is; only an absent one is derived below.
    std::u16string text = typed.value_or(u"");
    if (!typed) {
        const bool command = modifierFlags & (ui::KeyModifierCommand | ui::KeyModifierControl);
        if (input.size() == 1 && !command) {
            char ch = input[0];
            if (ch == '\b') text = u"\b";
            else if (ch == '\r') text = u"\r";
            else if (ch == '\t') text = u"\t";
            else if (ch >= 0x20 && ch < 0x7f) {
                if ((modifierFlags & ui::KeyModifierShift) && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
                text = std::u16string(1, static_cast<char16_t>(ch));
            }
        }
    }
    QKeyEvent e(QEvent::KeyPress, k, m, toQString(text));
    // Cleared before sending, so true means some receiver accepted the key rather than the event
    // keeping its constructed default.
    e.setAccepted(false);
    QCoreApplication::sendEvent(c, &e);
    return e.isAccepted();
}

bool wheel(HostWindow& window, gfx::Point location, double angleX, double angleY) {
    QWidget* c = canvasOf(window);
    if (!c) return false;
    const QPointF local(location.x, location.y);
    // Sends only an angle delta, truncated to whole eighths of a degree, with the pixel delta left
    // zero and no scroll phase.
    QWheelEvent e(local, c->mapToGlobal(local), QPoint(), QPoint(int(angleX), int(angleY)), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    return send(c, e);
}

bool trackpad(HostWindow& window, gfx::Point location, double pixelX, double pixelY) {
    QWidget* c = canvasOf(window);
    if (!c) return false;
    const QPointF local(location.x, location.y);
    // Both the pixel and the angle deltas carry the same truncated pixel values, marked as an
    // update within a scroll.
    QWheelEvent e(local, c->mapToGlobal(local), QPoint(int(pixelX), int(pixelY)), QPoint(int(pixelX), int(pixelY)),
                  Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
    return send(c, e);
}

bool preedit(HostWindow& window, const std::u16string& text, int cursor) {
    QWidget* c = canvasOf(window);
    if (!c) return false;
    QList<QInputMethodEvent::Attribute> attrs;
    // A one-unit visible cursor at `cursor` within the preedit string; nothing is committed.
    attrs.push_back(QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, cursor, 1, QVariant()));
    QInputMethodEvent e(toQString(text), attrs);
    return send(c, e);
}

bool commit(HostWindow& window, const std::u16string& text) {
    QWidget* c = canvasOf(window);
    if (!c) return false;
    // An empty preedit with a commit string, which also ends any composition in progress.
    QInputMethodEvent e;
    e.setCommitString(toQString(text));
    return send(c, e);
}

bool closeBox(HostWindow& window) {
    QWidget* f = frameOf(window);
    if (!f) return false;
    // The answer is whether the widget actually closed, so a close event refused by its handler
    // gives false.
    return f->close();
}

}  // namespace synthetic
}  // namespace host
