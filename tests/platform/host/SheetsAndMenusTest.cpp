// What the host's dialogs and menu bar do with the view layer's alerts, share sheets and menus.
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/host/Clipboard.h"
#include "platform/host/HostWindow.h"
#include "platform/host/MenuBar.h"
#include "platform/host/Sheets.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tests/platform/host/HostTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Fixture with a manual clock, a fresh shared application and a 300 by 200 white key window whose
// bare root view controller presents the alerts.
class SheetsTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        ui::Application::resetSharedForTesting();
        window = host_test::whiteWindow(300, 200);
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(SheetsTest, AlertButtonsInDisplayOrderAndTheirChoice) {
    auto alert = std::make_shared<ui::AlertController>(u"Rename", u"A new name", ui::AlertControllerStyle::alert);
    std::vector<std::string> tapped;
    alert->addAction(ui::AlertAction::make(u"Save", ui::AlertActionStyle::defaultStyle, [&](ui::AlertAction&) { tapped.push_back("save"); }));
    alert->addAction(ui::AlertAction::make(u"Cancel", ui::AlertActionStyle::cancel, [&](ui::AlertAction&) { tapped.push_back("cancel"); }));
    alert->addTextField([](ui::TextField& f) { f.setPlaceholder(u"Name"); });
    // Save is preferred by action, not by index; after reordering it ends up as the second button.
    alert->preferredAction = alert->actions()[0];

    host::AlertSheet sheet = host::describeAlert(*alert);
    EXPECT_EQ(sheet.title, u"Rename");
    EXPECT_EQ(sheet.message, u"A new name");
    ASSERT_EQ(sheet.buttons.size(), 2u);
    // Two buttons: the cancel action comes first.
    EXPECT_EQ(sheet.buttons[0].title, u"Cancel");
    EXPECT_EQ(sheet.buttons[0].role, host::SheetButton::Role::cancel);
    // Cancel moved to the front, so the preferred Save now sits at index 1.
    EXPECT_TRUE(sheet.buttons[1].preferred);
    ASSERT_EQ(sheet.fields.size(), 1u);
    EXPECT_EQ(sheet.fields[0].placeholder, u"Name");

    // Presented in the host window, the alert gets its dialog; the choice fills the field,
    // taps the action and the dialog goes with the alert.
    host::HostWindow hw(window);
    // Presented without animation, so it is on top at once.
    root->present(alert, false);
    EXPECT_EQ(host::topPresentedController(*window), alert);
    // The host window only picks up the presented alert on refresh.
    hw.refresh();
    EXPECT_TRUE(hw.isShowingSheet());

    // Only two buttons exist, so index 5 is refused and no handler is tapped.
    EXPECT_FALSE(host::chooseAlertButton(*alert, 5));
    // Index 1 is in display order, so it picks Save; the listed strings fill the alert's text
    // fields in order.
    EXPECT_TRUE(host::chooseAlertButton(*alert, 1, {u"Groceries"}));
    // Handlers and the dismissal run on the main loop, so one second is run before checking.
    dispatch::MainLoop::runFor(1);
    EXPECT_EQ(tapped, std::vector<std::string>{"save"});
    EXPECT_EQ(alert->textFields()[0]->text(), u"Groceries");
    EXPECT_EQ(host::topPresentedController(*window), nullptr);
    hw.refresh();
    EXPECT_FALSE(hw.isShowingSheet());
}

// An alert without a cancel-style action cannot be closed by cancelling, while an action sheet
// with one can.
TEST_F(SheetsTest, ClosingAnAlertCancelsOnlyWhenItHasACancelAction) {
    auto plain = std::make_shared<ui::AlertController>(u"Done", std::nullopt, ui::AlertControllerStyle::alert);
    plain->addAction(ui::AlertAction::make(u"OK", ui::AlertActionStyle::defaultStyle));
    // Only a default-style OK exists, so cancelAlert returns false and nothing runs.
    EXPECT_FALSE(host::cancelAlert(*plain));

    auto sheet = std::make_shared<ui::AlertController>(std::nullopt, std::nullopt, ui::AlertControllerStyle::actionSheet);
    bool cancelled = false;
    sheet->addAction(ui::AlertAction::make(u"Delete", ui::AlertActionStyle::destructive));
    sheet->addAction(ui::AlertAction::make(u"Keep", ui::AlertActionStyle::defaultStyle));
    sheet->addAction(ui::AlertAction::make(u"Cancel", ui::AlertActionStyle::cancel, [&](ui::AlertAction&) { cancelled = true; }));
    auto described = host::describeAlert(*sheet);
    EXPECT_TRUE(described.actionSheet);
    ASSERT_EQ(described.buttons.size(), 3u);
    // The destructive action keeps its role and stays first.
    EXPECT_EQ(described.buttons[0].role, host::SheetButton::Role::destructive);
    EXPECT_EQ(described.buttons[2].title, u"Cancel");  // more than two: cancel last
    // Runs the cancel action's handler, seen only after the main loop turns.
    EXPECT_TRUE(host::cancelAlert(*sheet));
    dispatch::MainLoop::runFor(1);
    EXPECT_TRUE(cancelled);
}

TEST_F(SheetsTest, ShareSheetCopiesOrCancels) {
    // The host clipboard backend lets the copy choice land in the general pasteboard; it is
    // removed again at the end of the test.
    ui::Pasteboard::general()->setBackend(host::makeClipboardBackend());
    auto share = std::make_shared<ui::ActivityViewController>(
        std::vector<ui::ActivityItem>{ui::ActivityItem::makeText(u"Buy milk"), ui::ActivityItem::makeURL("https://example.org/a")});
    std::optional<std::string> type;
    bool completed = false;
    int calls = 0;
    // Records the activity type, the completion flag and how many times the handler ran.
    share->completionWithItemsHandler = [&](const std::optional<std::string>& t, bool done, const auto&, const auto&) {
        type = t;
        completed = done;
        ++calls;
    };
    auto choices = host::shareChoices(*share);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].activityType, ui::ActivityType::copyToPasteboard);
    // The items' texts are joined with a newline.
    EXPECT_EQ(host::shareText(*share), u"Buy milk\nhttps://example.org/a");

    // A type not among the choices is refused, and the handler stays uncalled.
    EXPECT_FALSE(host::chooseShare(*share, std::string(ui::ActivityType::postToWeibo)));
    EXPECT_TRUE(host::chooseShare(*share, std::string(ui::ActivityType::copyToPasteboard)));
    dispatch::MainLoop::runFor(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(type, std::optional<std::string>(ui::ActivityType::copyToPasteboard));
    EXPECT_TRUE(completed);
    // Each item goes in as a string of its own, not as the joined share text.
    EXPECT_EQ(ui::Pasteboard::general()->strings(), (std::vector<std::u16string>{u"Buy milk", u"https://example.org/a"}));
    EXPECT_FALSE(host::chooseShare(*share, std::nullopt)) << "a sheet ends once";

    auto excluded = std::make_shared<ui::ActivityViewController>(std::vector<ui::ActivityItem>{ui::ActivityItem::makeText(u"x")});
    // Excluding copy leaves no choices for this sheet.
    excluded->excludedActivityTypes = {ui::ActivityType::copyToPasteboard, ui::ActivityType::mail};
    // Starts true, so the check passes only if the handler runs with done false and no type.
    bool cancelledDone = true;
    excluded->completionWithItemsHandler = [&](const auto& t, bool done, const auto&, const auto&) {
        cancelledDone = done || t.has_value();
    };
    EXPECT_TRUE(host::shareChoices(*excluded).empty());
    // Choosing nothing cancels; it succeeds because this sheet has not ended yet.
    EXPECT_TRUE(host::chooseShare(*excluded, std::nullopt));
    dispatch::MainLoop::runFor(1);
    EXPECT_FALSE(cancelledDone);
    ui::Pasteboard::general()->setBackend(nullptr);
}

// Command shows as Ctrl, Control as Meta and Alternate as Alt, in the order Ctrl, Alt, Shift;
// letters are upper-cased, backspace and arrows get names, and an empty input yields empty text
// even with modifiers.
TEST(MenuBar, ShortcutTexts) {
    struct Case {
        std::string input;
        unsigned flags;
        std::string text;
    };
    const Case cases[] = {
        {"n", ui::KeyModifierCommand, "Ctrl+N"},
        {"n", ui::KeyModifierCommand | ui::KeyModifierShift, "Ctrl+Shift+N"},
        {"=", ui::KeyModifierCommand, "Ctrl+="},
        {"-", ui::KeyModifierCommand | ui::KeyModifierAlternate, "Ctrl+Alt+-"},
        {"\b", ui::KeyModifierCommand, "Ctrl+Backspace"},
        {ui::KeyInput::leftArrow, ui::KeyModifierControl, "Meta+Left"},
        {ui::KeyInput::escape, 0, "Esc"},
        {"", ui::KeyModifierCommand, ""},
    };
    // The input is streamed so a failing case names itself.
    for (const Case& c : cases) EXPECT_EQ(host::shortcutText(c.input, c.flags), c.text) << c.input;
}

// A responder that performs one named action.
class Target : public ui::Responder, public ui::ActionTarget {
public:
    // Counts how often the named action reached this target.
    int performed = 0;
    // Only toggleSidebar is accepted, so the Zoom item is disabled.
    bool canPerformAction(const std::string& name) const override { return name == "toggleSidebar"; }
    void performAction(const std::string&, const ui::KeyCommand*) override { ++performed; }
};

TEST(MenuBar, FlattensInlineGroupsAndValidatesNamedActions) {
    int handled = 0;
    // File holds two non-empty inline groups around an empty one, View holds two named commands,
    // and Help has no children.
    auto root = ui::Menu::make(
        u"", "root", 0,
        {ui::Menu::make(u"File", "file", 0,
                        {ui::Menu::makeInline("a", {ui::KeyCommand::make(u"New", "n", ui::KeyModifierCommand, [&](const ui::KeyCommand&) { ++handled; })}),
                         ui::Menu::makeInline("empty", {}),
                         ui::Menu::makeInline("b", {ui::MenuAction::make(u"Export", "", [&](ui::MenuAction&) { ++handled; })})}),
         ui::Menu::make(u"View", "view", 0,
                        {ui::KeyCommand::makeNamed(u"Sidebar", "s", ui::KeyModifierCommand, "toggleSidebar"),
                         ui::KeyCommand::makeNamed(u"Zoom", "z", ui::KeyModifierCommand, "zoomNobodyDoes")}),
         ui::Menu::make(u"Help", "help")});

    auto target = std::make_shared<Target>();
    auto items = host::menuBarItems(*root, target);
    ASSERT_EQ(items.size(), 2u) << "an empty menu is dropped";
    const auto& file = items[0].children;
    // Inline groups are flattened into their parent; one separator stands between the two
    // non-empty groups and the empty group adds nothing, giving New, separator, Export.
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(file[0].title, u"New");
    EXPECT_EQ(file[0].shortcut, "Ctrl+N");
    EXPECT_EQ(file[1].kind, host::MenuBarItem::Kind::separator);
    EXPECT_EQ(file[2].kind, host::MenuBarItem::Kind::action);
    const auto& view = items[1].children;
    ASSERT_EQ(view.size(), 2u);
    // Enabled state comes from the target's canPerformAction for each named action.
    EXPECT_TRUE(view[0].enabled);
    EXPECT_FALSE(view[1].enabled);

    // Items with their own handlers run them, whatever the target accepts.
    EXPECT_TRUE(host::performMenuItem(file[0], target));
    EXPECT_TRUE(host::performMenuItem(file[2], target));
    EXPECT_EQ(handled, 2);
    // A named command goes to the target's performAction.
    EXPECT_TRUE(host::performMenuItem(view[0], target));
    EXPECT_EQ(target->performed, 1);
    // A disabled item and a separator both report false.
    EXPECT_FALSE(host::performMenuItem(view[1], target));
    EXPECT_FALSE(host::performMenuItem(file[1], target));
}

}  // namespace
