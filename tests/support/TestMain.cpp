// The main() of every test program: binds the main loop to this thread and gives the
// program a fresh ZENDLE_HOME, removed at exit.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "tests/support/TestSupport.h"

namespace {
std::string gHome;
}

namespace zendle_test {
const std::string& testHome() { return gHome; }
}  // namespace zendle_test

int main(int argc, char** argv) {
    dispatch::MainLoop::bindToCurrentThread();
    std::string tmpl = (std::filesystem::temp_directory_path() / "zendle-test-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) gHome = made;
    setenv("ZENDLE_HOME", gHome.c_str(), 1);
    unsetenv("ZENDLE_LOG");
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(gHome, ec);
    return rc;
}
