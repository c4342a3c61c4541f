// A view controller that writes its life-cycle and containment calls into a shared log,
// a window to show controllers in, and a fixture with one such controller shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Window.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestSupport.h"

namespace vc_test {

struct CallLog {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
    // The lines since the last take(), emptied.
    std::vector<std::string> take() {
        auto out = std::move(lines);
        lines.clear();
        return out;
    }
};

class Rec : public ui::ViewController {
public:
    Rec(std::string name, std::shared_ptr<CallLog> log, bool autoForward = true)
        : name(std::move(name)), log(std::move(log)), autoForward(autoForward) {}

    static std::string nameOf(const std::shared_ptr<ui::ViewController>& vc) {
        if (!vc) return "nil";
        auto r = std::dynamic_pointer_cast<Rec>(vc);
        return r ? r->name : "other";
    }

    void viewDidLoad() override { log->add(name + ".load"); }
    void viewWillAppear(bool) override {
        log->add(name + ".willAppear");
        presentedDuringWillAppear = isBeingPresented();
        coordinatorDuringWillAppear = transitionCoordinator();
    }
    void viewDidAppear(bool) override { log->add(name + ".didAppear"); }
    void viewWillDisappear(bool) override { log->add(name + ".willDisappear"); }
    void viewDidDisappear(bool) override { log->add(name + ".didDisappear"); }
    void viewWillLayoutSubviews() override { log->add(name + ".willLayout"); }
    void viewDidLayoutSubviews() override { log->add(name + ".didLayout"); }
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return autoForward; }

    std::string name;
    std::shared_ptr<CallLog> log;
    bool autoForward;
    bool presentedDuringWillAppear = false;
    std::shared_ptr<ui::TransitionCoordinator> coordinatorDuringWillAppear;

protected:
    void willMoveToParent(const std::shared_ptr<ui::ViewController>& p) override {
        log->add(name + ".willMove(" + nameOf(p) + ")");
    }
    void didMoveToParent(const std::shared_ptr<ui::ViewController>& p) override {
        log->add(name + ".didMove(" + nameOf(p) + ")");
    }
};

inline std::shared_ptr<Rec> rec(const std::string& name, const std::shared_ptr<CallLog>& log, bool autoForward = true) {
    return std::make_shared<Rec>(name, log, autoForward);
}

// A visible 800 x 600 window showing `root`.
inline std::shared_ptr<ui::Window> showInWindow(const std::shared_ptr<ui::ViewController>& root) {
    auto w = std::make_shared<ui::Window>(gfx::Rect{{0, 0}, {800, 600}});
    w->setRootViewController(root);
    w->makeKeyAndVisible();
    return w;
}

// On the manual clock: controller "A", logging into `log`, the root of the visible window `w`.
class ShownControllerTest : public zendle_test::ManualClockTest {
protected:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<Rec> a = rec("A", log);
    std::shared_ptr<ui::Window> w;
    void SetUp() override {
        ManualClockTest::SetUp();
        w = showInWindow(a);
    }
};

using Lines = std::vector<std::string>;

// The lines without the layout calls of `name` (layout passes of controllers around the one
// under test depend on which views needed layout).
inline Lines skipLayoutOf(Lines lines, const std::string& name) {
    std::erase_if(lines, [&](const std::string& l) { return l == name + ".willLayout" || l == name + ".didLayout"; });
    return lines;
}

}  // namespace vc_test
