// Key commands: an input (a character or a named key) with modifier flags and an action,
// offered by responders through Responder::keyCommands() and by the menu bar. A key press
// is routed from the first responder up the responder chain (view, controller, superview,
// ..., window, application, application delegate); the nearest responder offering a
// matching command handles it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Menu.h"

namespace ui {

class Responder;

// Modifier flags (the platform's values).
enum KeyModifierFlags : unsigned {
    KeyModifierAlphaShift = 1u << 16,
    KeyModifierShift = 1u << 17,
    KeyModifierControl = 1u << 18,
    KeyModifierAlternate = 1u << 19,  // Option
    KeyModifierCommand = 1u << 20,
    KeyModifierNumericPad = 1u << 21,
};

// Inputs of keys that type no character. Delete (backspace) is "\b".
namespace KeyInput {
inline constexpr const char* upArrow = "ArrowUp";
inline constexpr const char* downArrow = "ArrowDown";
inline constexpr const char* leftArrow = "ArrowLeft";
inline constexpr const char* rightArrow = "ArrowRight";
inline constexpr const char* escape = "Escape";
inline constexpr const char* deleteBackward = "\b";
inline constexpr const char* tab = "\t";
inline constexpr const char* enter = "\r";
}  // namespace KeyInput

class KeyCommand : public MenuElement {
public:
    using Action = std::function<void(const KeyCommand&)>;

    // A command with a block action.
    static std::shared_ptr<KeyCommand> make(std::u16string title, std::string input, unsigned modifierFlags,
                                            Action action);
    // A command with a named action: performed by the nearest ActionTarget in the responder
    // chain that can perform it.
    static std::shared_ptr<KeyCommand> makeNamed(std::u16string title, std::string input, unsigned modifierFlags,
                                                 std::string actionName);

    std::string input;
    unsigned modifierFlags = 0;
    Action action;
    std::string actionName;
    std::u16string discoverabilityTitle;
    unsigned attributes = 0;  // MenuElementAttributes
    MenuElementState state = MenuElementState::off;
    bool wantsPriorityOverSystemBehavior = false;
    fnd::Value propertyList;

    // Same input (letters compared without case) and the same Shift/Control/Option/Command.
    bool matches(const std::string& input, unsigned modifierFlags) const;
};

// A responder that performs named actions (mix it into a Responder subclass).
class ActionTarget {
public:
    virtual ~ActionTarget() = default;
    virtual bool canPerformAction(const std::string& actionName) const = 0;
    virtual void performAction(const std::string& actionName, const KeyCommand* sender) = 0;
};

struct KeyCommandMatch {
    std::shared_ptr<KeyCommand> command;
    std::shared_ptr<Responder> responder;  // the responder that offered it
};

// The nearest responder from `start` up the chain offering an enabled matching command.
std::optional<KeyCommandMatch> findKeyCommand(const std::shared_ptr<Responder>& start, const std::string& input,
                                              unsigned modifierFlags);
// Runs the command: its block, else its named action on the nearest ActionTarget from
// `start` that can perform it. Whether anything ran (a disabled command runs nothing).
bool performKeyCommand(const KeyCommand& command, const std::shared_ptr<Responder>& start);
// findKeyCommand, then performKeyCommand (named actions searched from `start` as well).
bool routeKeyInput(const std::shared_ptr<Responder>& start, const std::string& input, unsigned modifierFlags);

}  // namespace ui
