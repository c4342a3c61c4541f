// Key commands routed along the responder chain, and the menu builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/KeyCommand.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Responder.h"

using namespace ui;

namespace {

// A responder whose chain link is fixed at construction and whose key commands are a plain list a
// test can edit in place.
class Node : public Responder {
public:
    explicit Node(std::shared_ptr<Responder> next = nullptr) : next_(std::move(next)) {}
    std::vector<std::shared_ptr<KeyCommand>> commands;
    std::shared_ptr<Responder> nextResponder() const override { return next_; }
    std::vector<std::shared_ptr<KeyCommand>> keyCommands() const override { return commands; }

private:
    std::shared_ptr<Responder> next_;
};

// Accepts only the toggleBold action and records each action it performs, showing where a named
// command ends up.
class ActingNode : public Node, public ActionTarget {
public:
    using Node::Node;
    std::vector<std::string> performed;
    bool canPerformAction(const std::string& name) const override { return name == "toggleBold"; }
    void performAction(const std::string& name, const KeyCommand*) override { performed.push_back(name); }
};

TEST(KeyCommandTest, NearestResponderOfferingTheCommandHandlesIt) {
    std::vector<std::string> ran;
    // Each command appends its tag when run; the tag is captured by value and the log by
    // reference, so the log must outlive the commands.
    auto cmd = [&](const char* input, unsigned mods, std::string tag) {
        return KeyCommand::make(u"", input, mods, [&ran, tag](const KeyCommand&) { ran.push_back(tag); });
    };
    // The chain is leaf to mid to root: leaf offers nothing, mid offers find and the up arrow, and
    // root offers find, new, option-delete and a named Bold.
    auto root = std::make_shared<Node>();
    auto mid = std::make_shared<ActingNode>(root);
    auto leaf = std::make_shared<Node>(mid);
    root->commands = {cmd("f", KeyModifierCommand, "root.find"), cmd("n", KeyModifierCommand, "root.new"),
                      cmd("\b", KeyModifierCommand | KeyModifierAlternate, "root.delete"),
                      KeyCommand::makeNamed(u"Bold", "b", KeyModifierCommand, "toggleBold")};
    mid->commands = {cmd("f", KeyModifierCommand, "mid.find"), cmd(KeyInput::upArrow, 0, "mid.up")};

    struct Case {
        std::string input;
        unsigned mods;
        bool handled;
    };
    // Traced: command-f and command-F both run mid.find because mid is nearer; command-n runs
    // root.new; bare f and command-shift-f match nothing; option-command-backspace runs
    // root.delete; the up arrow with caps lock runs mid.up. The expected log below follows this
    // order.
    const Case cases[] = {
        {"f", KeyModifierCommand, true},            // mid's, the nearer one
        {"F", KeyModifierCommand, true},            // letters match without case
        {"n", KeyModifierCommand, true},            // only root has it
        {"f", 0, false},                            // modifiers must match
        {"f", KeyModifierCommand | KeyModifierShift, false},
        {"\b", KeyModifierCommand | KeyModifierAlternate, true},
        {KeyInput::upArrow, KeyModifierAlphaShift, true},  // caps lock does not count
        {KeyInput::downArrow, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(routeKeyInput(leaf, c.input, c.mods), c.handled) << c.input;
    EXPECT_EQ(ran, (std::vector<std::string>{"mid.find", "mid.find", "root.new", "root.delete", "mid.up"}));

    // findKeyCommand reports the responder that offered the match, here mid, whose find shadows
    // root's.
    auto found = findKeyCommand(leaf, "f", KeyModifierCommand);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->responder, mid);

    // A disabled command is passed over for the next one up the chain.
    mid->commands[0]->attributes |= MenuAttributeDisabled;
    ran.clear();
    EXPECT_TRUE(routeKeyInput(leaf, "f", KeyModifierCommand));
    EXPECT_EQ(ran, std::vector<std::string>{"root.find"});

    // A named action offered by root is performed by the nearest responder able to.
    EXPECT_TRUE(routeKeyInput(leaf, "b", KeyModifierCommand));
    EXPECT_EQ(mid->performed, std::vector<std::string>{"toggleBold"});
    EXPECT_FALSE(routeKeyInput(root, "b", KeyModifierCommand));  // nobody above root can
}

TEST(KeyCommandTest, ChainThatLoopsEnds) {
    auto a = std::make_shared<Node>();
    auto b = std::make_shared<Node>(a);
    // a -> b -> a ... : a Node whose next is set after construction.
    struct Loop : Node {
        std::weak_ptr<Responder> back;
        std::shared_ptr<Responder> nextResponder() const override { return back.lock(); }
    };
    auto loop = std::make_shared<Loop>();
    auto start = std::make_shared<Node>(loop);
    loop->back = start;
    EXPECT_FALSE(routeKeyInput(start, "x", 0));
}

TEST(MenuBuilderTest, RemovesAndInsertsByIdentifier) {
    // The builder starts from the standard main menu; each removal succeeds once, and a second
    // removal of the same identifier reports false.
    MenuBuilder builder(MenuBuilder::standardMainMenu());
    for (const char* id : {MenuId::services, MenuId::format, MenuId::toolbar}) {
        ASSERT_TRUE(builder.menuForIdentifier(id)) << id;
        EXPECT_TRUE(builder.removeMenu(id));
        EXPECT_FALSE(builder.menuForIdentifier(id)) << id;
        EXPECT_FALSE(builder.removeMenu(id));
    }
    auto newNote = KeyCommand::make(u"New Note", "n", KeyModifierCommand, [](const KeyCommand&) {});
    auto find = KeyCommand::make(u"Find", "f", KeyModifierCommand, [](const KeyCommand&) {});
    auto del = KeyCommand::makeNamed(u"Delete Note", "\b", KeyModifierCommand | KeyModifierAlternate, "deleteNote");
    EXPECT_TRUE(builder.insertChildAtStart(Menu::makeInline("notes", {newNote, del}), MenuId::file));
    EXPECT_TRUE(builder.insertChildAtStart(Menu::makeInline("finding", {find}), MenuId::edit));
    auto help = KeyCommand::make(u"Guide", "?", KeyModifierCommand, nullptr);
    EXPECT_TRUE(builder.insertChildAtEnd(help, MenuId::help));
    // Inserting under an identifier the builder does not hold reports false.
    EXPECT_FALSE(builder.insertChildAtStart(Menu::makeInline("lost", {}), "menu.nowhere"));

    auto file = builder.menuForIdentifier(MenuId::file);
    ASSERT_GE(file->children().size(), 2u);
    auto first = std::dynamic_pointer_cast<Menu>(file->children().front());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->identifier, "notes");
    EXPECT_TRUE(first->isInline());
    // The inline menu inserted under edit is also found by its own identifier, so lookups reach
    // nested menus.
    EXPECT_EQ(builder.menuForIdentifier(MenuId::edit)->children().front(), builder.menuForIdentifier("finding"));
    EXPECT_EQ(builder.menuForIdentifier(MenuId::help)->children().back(), help);
    EXPECT_EQ(builder.commandForAction("deleteNote"), del);

    // Siblings and replacement keep their places.
    EXPECT_TRUE(builder.insertSiblingAfter(Menu::make(u"Notes", "menu.notes"), MenuId::edit));
    const auto& top = builder.root()->children();
    auto at = [&](std::size_t i) { return std::dynamic_pointer_cast<Menu>(top[i])->identifier; };
    std::vector<std::string> order;
    for (std::size_t i = 0; i < top.size(); ++i) order.push_back(at(i));
    EXPECT_EQ(order, (std::vector<std::string>{MenuId::application, MenuId::file, MenuId::edit, "menu.notes",
                                               MenuId::view, MenuId::window, MenuId::help}));
    // allCommands lists commands in menu order: file's notes group, then edit's finding group,
    // then the guide appended to help.
    EXPECT_EQ(builder.root()->allCommands(), (std::vector<std::shared_ptr<KeyCommand>>{newNote, del, find, help}));
}

}  // namespace
