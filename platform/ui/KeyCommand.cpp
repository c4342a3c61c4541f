/*
 * Finds and runs key commands along the responder chain. walkChain visits responders from a start
 * upward until the visitor answers true, ending at a repeated responder. findKeyCommand uses it to
 * pick the nearest enabled match. performKeyCommand uses it to hand a named action to the first
 * ActionTarget that accepts it, when the command has no block.
 */
#include "platform/ui/KeyCommand.h"

#include <cctype>
#include <unordered_set>

#include "platform/ui/Responder.h"

namespace ui {

namespace {

// Caps Lock and numeric-pad flags are left out, so they never block a match.
constexpr unsigned kRelevantModifiers = KeyModifierShift | KeyModifierControl | KeyModifierAlternate | KeyModifierCommand;

std::string lowered(const std::string& s) {
    std::string out = s;
    // Only single characters are lowercased; named keys such as "ArrowUp" compare exactly.
    if (out.size() == 1) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
}

// Calls `visit` on each responder from `start` up the chain until it answers true; a chain
// that loops back on itself ends at the repeat.
template <class F>
bool walkChain(const std::shared_ptr<Responder>& start, F&& visit) {
    std::unordered_set<const Responder*> seen;
    // insert reports false for a responder already visited, which ends the walk.
    for (auto r = start; r && seen.insert(r.get()).second; r = r->nextResponder())
        if (visit(r)) return true;
    return false;
}

}  // namespace

std::shared_ptr<KeyCommand> KeyCommand::make(std::u16string title, std::string input, unsigned modifierFlags,
                                             Action action) {
    auto c = std::make_shared<KeyCommand>();
    c->title = std::move(title);
    c->input = std::move(input);
    c->modifierFlags = modifierFlags;
    c->action = std::move(action);
    return c;
}

std::shared_ptr<KeyCommand> KeyCommand::makeNamed(std::u16string title, std::string input, unsigned modifierFlags,
                                                  std::string actionName) {
    auto c = make(std::move(title), std::move(input), modifierFlags, nullptr);
    c->actionName = std::move(actionName);
    return c;
}

bool KeyCommand::matches(const std::string& in, unsigned flags) const {
    // Command-S matches input "S" with Command and Caps Lock down, but not with Command and Shift.
    return lowered(input) == lowered(in) && (modifierFlags & kRelevantModifiers) == (flags & kRelevantModifiers);
}

std::optional<KeyCommandMatch> findKeyCommand(const std::shared_ptr<Responder>& start, const std::string& input,
                                              unsigned modifierFlags) {
    std::optional<KeyCommandMatch> found;
    walkChain(start, [&](const std::shared_ptr<Responder>& r) {
        for (const auto& cmd : r->keyCommands()) {
            // Within a responder, the first enabled matching command in its list wins; null
            // entries are skipped.
            if (cmd && !(cmd->attributes & MenuAttributeDisabled) && cmd->matches(input, modifierFlags)) {
                found = KeyCommandMatch{cmd, r};
                return true;
            }
        }
        return false;
    });
    return found;
}

bool performKeyCommand(const KeyCommand& command, const std::shared_ptr<Responder>& start) {
    if (command.attributes & MenuAttributeDisabled) return false;
    // A block wins over a named action; with neither, nothing runs.
    if (command.action) {
        command.action(command);
        return true;
    }
    if (command.actionName.empty()) return false;
    return walkChain(start, [&](const std::shared_ptr<Responder>& r) {
        auto* target = dynamic_cast<ActionTarget*>(r.get());
        // Responders that are not ActionTargets, or that refuse the name, pass it up the chain.
        if (!target || !target->canPerformAction(command.actionName)) return false;
        target->performAction(command.actionName, &command);
        return true;
    });
}

bool routeKeyInput(const std::shared_ptr<Responder>& start, const std::string& input, unsigned modifierFlags) {
    auto match = findKeyCommand(start, input, modifierFlags);
    return match && performKeyCommand(*match->command, start);
}

}  // namespace ui
