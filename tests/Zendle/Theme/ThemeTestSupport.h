// The fixture of the theme store tests: the manual clock, a light system appearance and no theme
// chosen at the start; the theme settings removed and the store back on the base themes at the end.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Helper/Session.h"
#include "Zendle/Theme/Theme.h"
#include "Zendle/Theme/Themer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace zendle_test {

class ThemeStoreTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        themer().isDarkSystemTrait = false;
        setMode(2);
        setThemes("", "");
        dispatch::MainLoop::runFor(5);  // drain announcements and style changes of earlier cases
    }
    void TearDown() override {
        auto* defaults = fnd::UserDefaults::standard().get();
        for (const char* key : {zendle::optMacDarkMode, "optThemeName", "optDarkThemeName"}) defaults->remove(key);
        themer().isDarkSystemTrait = false;
        themer().isDarkTheme();
        themer().updateCurTheme();
        themer().cachedCurDarkTheme = zendle::DarkTheme::base;
        zendle::Sessioner::shared()->setWindow(nullptr);
        dispatch::MainLoop::runFor(5);
        ManualClockTest::TearDown();
    }
    static zendle::Themer& themer() { return zendle::Themer::shared(); }
    // 1 dark, 2 light, 0 the system appearance.
    static void setMode(double mode) {
        fnd::UserDefaults::standard()->set(zendle::optMacDarkMode, mode);
        themer().isDarkTheme();
    }
    static void setThemes(const std::string& light, const std::string& dark) {
        fnd::UserDefaults::standard()->set("optThemeName", light);
        fnd::UserDefaults::standard()->set("optDarkThemeName", dark);
        themer().updateCurTheme();
        themer().updateCurDarkTheme();
    }
};

}  // namespace zendle_test
