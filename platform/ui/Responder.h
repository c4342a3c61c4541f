// Responders: the chain that key commands, editing actions and the first responder follow.
#pragma once

#include <memory>
#include <vector>

namespace ui {

class KeyCommand;

class Responder : public std::enable_shared_from_this<Responder> {
public:
    virtual ~Responder() = default;

    // The next responder: a view's controller or superview, a controller's parent view,
    // the window's application.
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Asks the window to make this the first responder; false when refused.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Resigns the first responder within this responder's subtree (force: even when it refuses).
    virtual bool endEditing(bool force);

    // Key commands this responder offers (the chain is searched from the first responder up).
    virtual std::vector<std::shared_ptr<KeyCommand>> keyCommands() const { return {}; }

    // Called by the first-responder machinery.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

}  // namespace ui
