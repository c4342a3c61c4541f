#include "platform/graphics/Gui.h"

#include <cstdlib>
#include <mutex>

#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include "platform/dispatch/Dispatch.h"

namespace gfx {

namespace {

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The thread the process started on (Linux: its thread id is the process id).
bool isProcessMainThread() { return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid(); }

}  // namespace

bool ensureGui() {
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    if (QCoreApplication::instance()) return true;
    // Qt wants its application object on the main thread; a worker that gets here first
    // leaves the creation to the main thread.
    if (!dispatch::isMainThread() && !isProcessMainThread()) return false;

    // The application object keeps references to argc and argv for its lifetime, and it
    // lives until the process ends (destroying it during static destruction is unsafe).
    static int argc = 1;
    static char arg0[] = "zendle";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    if (!envSet("QT_QPA_PLATFORM") && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) argc = 3;
    new QGuiApplication(argc, argv);
    return true;
}

}  // namespace gfx
