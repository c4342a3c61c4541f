/*
 * Tests an alert controller and an activity sheet presented through the ShownControllerTest
 * fixture. MainLoop::runFor(0.3) lets each animated presentation or dismissal finish before the
 * checks that follow. The first test traces a tapped action through its handler and the dismissal,
 * and shows that presenting from a showing alert stacks the new one on top. The second shows how
 * action order, text fields and the popover depend on the controller's style. The third shows that
 * an activity sheet's completion handler fires once, after the sheet has gone, or at once when it
 * was never presented.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ControllerTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace vc_test;
using dispatch::MainLoop;
using ui::AlertAction;
using ui::AlertActionStyle;
using ui::AlertController;
using ui::AlertControllerStyle;

namespace {

// Empty subclass: each test runs with ShownControllerTest's setup and teardown under its own
// fixture name.
class AlertTest : public ShownControllerTest {};

TEST_F(AlertTest, TappedActionDismissesTheAlertAndRunsItsHandler) {
    auto alert = std::make_shared<AlertController>(u"Delete?", std::nullopt, AlertControllerStyle::alert);
    std::vector<std::string> ran;
    bool dismissingWhenRun = false;
    // Actions get indexes in the order they are added: 0 is "No", 1 is "Yes", 2 is "Later".
    alert->addAction(AlertAction::make(u"No", AlertActionStyle::cancel, [&](AlertAction&) { ran.push_back("no"); }));
    alert->addAction(AlertAction::make(u"Yes", AlertActionStyle::destructive, [&](AlertAction& act) {
        ran.push_back("yes:" + std::string(act.title()->begin(), act.title()->end()));
        dismissingWhenRun = alert->isBeingDismissed();
    }));
    auto disabled = AlertAction::make(u"Later", AlertActionStyle::defaultStyle, [&](AlertAction&) { ran.push_back("later"); });
    disabled->isEnabled = false;
    alert->addAction(disabled);
    EXPECT_EQ(alert->alertTitle(), std::optional<std::u16string>(u"Delete?"));
    EXPECT_FALSE(alert->message.has_value());

    a->present(alert, true);
    MainLoop::runFor(0.3);
    EXPECT_EQ(a->presentedViewController(), alert);
    EXPECT_EQ(a->view()->superview(), w) << "an alert leaves the presenter on screen";
    EXPECT_FALSE(alert->tap(disabled));
    // Index 7 is past the three actions, so the tap returns false and nothing runs.
    EXPECT_FALSE(alert->tapAction(7));
    EXPECT_TRUE(ran.empty());

    // Index 1 picks "Yes"; its handler gets the action itself, so the title builds "yes:Yes", and
    // no other handler runs.
    EXPECT_TRUE(alert->tapAction(1));
    EXPECT_EQ(ran, (std::vector<std::string>{"yes:Yes"}));
    EXPECT_TRUE(dismissingWhenRun) << "the handler runs once the dismissal has begun";
    // The dismissal is animated, so presentedViewController is only cleared after the loop has
    // run.
    MainLoop::runFor(0.3);
    EXPECT_EQ(a->presentedViewController(), nullptr);

    // A new alert presented from a showing one goes on top of it.
    auto first = std::make_shared<AlertController>(std::nullopt, u"One", AlertControllerStyle::alert);
    auto second = std::make_shared<AlertController>(std::nullopt, u"Two", AlertControllerStyle::alert);
    // Both presentations are unanimated, so the check needs no wait.
    a->present(first, false);
    first->present(second, false);
    EXPECT_EQ(second->presentingViewController(), first);
}

TEST_F(AlertTest, ActionsTextFieldsAndPopoverFollowTheStyle) {
    auto sheet = std::make_shared<AlertController>(std::nullopt, std::nullopt, AlertControllerStyle::actionSheet);
    sheet->addAction(AlertAction::make(u"Cancel", AlertActionStyle::cancel));
    sheet->addAction(AlertAction::make(u"Share", AlertActionStyle::defaultStyle));
    sheet->addAction(AlertAction::make(u"Delete", AlertActionStyle::destructive));
    EXPECT_THROW(sheet->addAction(AlertAction::make(u"Close", AlertActionStyle::cancel)), std::invalid_argument);
    // An action sheet refuses text fields with logic_error.
    EXPECT_THROW(sheet->addTextField(), std::logic_error);
    ASSERT_EQ(sheet->actions().size(), 3u);
    EXPECT_EQ(*sheet->actions()[0]->title(), u"Cancel") << "actions keep the order they were added in";
    // displayedActions differs from actions(): the second keeps the order of addition, while the
    // first moves the cancel action depending on the style.
    auto shown = sheet->displayedActions();
    EXPECT_EQ(*shown.back()->title(), u"Cancel") << "a sheet shows cancel last";
    ASSERT_NE(sheet->popoverPresentationController(), nullptr) << "an action sheet on the pad idiom is a popover";

    auto alert = std::make_shared<AlertController>(u"T", u"M", AlertControllerStyle::alert);
    alert->addAction(AlertAction::make(u"OK", AlertActionStyle::defaultStyle));
    alert->addAction(AlertAction::make(u"Cancel", AlertActionStyle::cancel));
    // Same cancel action, opposite place: added second, but shown first in a two-button alert.
    EXPECT_EQ(*alert->displayedActions().front()->title(), u"Cancel") << "a two-button alert shows cancel first";
    // Only the action-sheet style gets a popover controller.
    EXPECT_EQ(alert->popoverPresentationController(), nullptr);
    // The configuration callback receives the new field, and its placeholder setting is visible
    // through textFields().
    alert->addTextField([](ui::TextField& f) { f.setPlaceholder(u"Name"); });
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(alert->textFields()[0]->placeholder(), u"Name");
    ASSERT_FALSE(alert->view()->subviews().empty());
    // The added field becomes the first subview of the alert's view.
    EXPECT_EQ(alert->view()->subviews().front(), alert->textFields()[0]);
}

TEST_F(AlertTest, ActivitySheetCompletesOnceAfterItsDismissal) {
    auto sheet = std::make_shared<ui::ActivityViewController>(std::vector<ui::ActivityItem>{
        ui::ActivityItem::makeText(u"note"), ui::ActivityItem::makeURL("https://example.org/n/1"),
        ui::ActivityItem::makeImage({0x89, 'P', 'N', 'G'})});
    // Exclusions take built-in constants and raw type strings alike.
    sheet->excludedActivityTypes = {ui::ActivityType::postToWeibo, "com.tencent.xin.sharetimeline"};
    auto available = sheet->availableActivityTypes();
    // An excluded type is missing from availableActivityTypes, while a type that is not excluded,
    // such as mail, still appears once.
    EXPECT_EQ(std::count(available.begin(), available.end(), ui::ActivityType::postToWeibo), 0);
    EXPECT_EQ(std::count(available.begin(), available.end(), ui::ActivityType::mail), 1);

    std::vector<std::string> calls;
    sheet->completionWithItemsHandler = [&](const std::optional<std::string>& type, bool completed,
                                            const std::vector<ui::ActivityItem>&, const std::optional<fnd::Error>& err) {
        calls.push_back(type.value_or("none") + (completed ? " sent" : " not sent") + (err ? " error" : ""));
    };
    auto anchor = a->view();
    // Sets the popover's source view before presenting; it is the view of the controller the sheet
    // is presented from.
    sheet->popoverPresentationController()->sourceView = anchor;
    a->present(sheet, true);
    MainLoop::runFor(0.3);
    sheet->complete(std::nullopt, false);
    sheet->complete(ui::ActivityType::mail, true);
    EXPECT_TRUE(calls.empty()) << "the completion waits for the sheet to go";
    MainLoop::runFor(0.3);
    EXPECT_EQ(calls, (std::vector<std::string>{"none not sent"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);

    // Not shown at all: the completion runs at once.
    auto unshown = std::make_shared<ui::ActivityViewController>(std::vector<ui::ActivityItem>{});
    // Shares the same handler, so its entry is appended to the same calls vector.
    unshown->completionWithItemsHandler = sheet->completionWithItemsHandler;
    // Never presented, so the handler runs inside this call; the error adds " error" to the entry.
    unshown->complete(ui::ActivityType::copyToPasteboard, true, {}, fnd::Error("share", 3));
    EXPECT_EQ(calls.back(), std::string(ui::ActivityType::copyToPasteboard) + " sent error");
}

}  // namespace
