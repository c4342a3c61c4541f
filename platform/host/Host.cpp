/*
 * Starts the desktop side of the program. `ensureApplication` creates the widgets application,
 * choosing Qt's offscreen platform when no display is configured. `Shell` installs the clipboard
 * backend and a view snapshot renderer, starts the main-loop pump whose after-pump hook keeps host
 * windows in step with the scenes, and turns application-state changes into notifications. `run`
 * parses arguments, builds the shell, calls `launch`, delivers URLs, then either renders the first
 * window to a PNG or runs Qt's loop, terminating the application afterwards.
 */
#include "platform/host/Host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Context.h"
#include "platform/host/Clipboard.h"
#include "platform/host/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

// An unset variable and an empty one both count as not set.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

bool ensureApplication(int* argc, char** argv) {
    // An existing application object is accepted only when it is a QApplication.
    if (QCoreApplication::instance()) return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    // The platform variable is set before the QApplication is built, because Qt picks its platform
    // at construction.
    if (!envSet("QT_QPA_PLATFORM") && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to both for its lifetime, which lasts to the process end.
    static int storedArgc = 1;
    static char arg0[] = "zendle";
    static char* fallback[] = {arg0, nullptr};
    char** args = fallback;
    // A caller's count is copied into the static, so the application keeps a reference to storage
    // that never goes away.
    if (argc && argv && *argc > 0) {
        storedArgc = *argc;
        args = argv;
    }
    new QApplication(storedArgc, args);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zendle"));
    return true;
}

bool processEventsUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    QTimer guard;  // wakes the wait regularly
    guard.start(50);
    // WaitForMoreEvents can block while no events arrive; the 50 ms timer wakes it so the deadline
    // is checked. At the deadline `done` is asked once more, so a condition met by the last turn
    // still answers true.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// `stateConnection` is kept so the destructor can cut the lambda loose from the application.
struct Shell::Impl {
    std::unique_ptr<MainLoopPump> pump;
    std::vector<std::unique_ptr<HostWindow>> windows;
    QMetaObject::Connection stateConnection;
};

Shell::Shell() : impl_(std::make_unique<Impl>()) {
    ensureApplication();
    installClipboard();
    // Code above the view core takes pictures of views through this renderer.
    ui::setSnapshotProvider([](ui::View& view, gfx::Size size, double scale, bool opaque) -> gfx::ImagePtr {
        gfx::Context ctx(size, scale, opaque);
        Renderer().paint(view, ctx);
        return ctx.makeImage();
    });
    impl_->pump = std::make_unique<MainLoopPump>();
    // The hook captures `this`; the destructor resets the pump before clearing windows, so the
    // hook cannot run on a half-destroyed shell.
    impl_->pump->setAfterPump([this] { afterPump(); });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        impl_->stateConnection =
            QObject::connect(gui, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
                // Other states, such as hidden or suspended, post nothing.
                if (state == Qt::ApplicationActive)
                    fnd::NotificationCenter::defaultCenter().post(DesktopDidBecomeActiveNotification);
                else if (state == Qt::ApplicationInactive)
                    fnd::NotificationCenter::defaultCenter().post(DesktopDidResignActiveNotification);
            });
    }
}

Shell::~Shell() {
    QObject::disconnect(impl_->stateConnection);
    impl_->pump.reset();
    impl_->windows.clear();
}

MainLoopPump& Shell::pump() { return *impl_->pump; }

void Shell::syncWindows(bool show) {
    auto& list = impl_->windows;
    // Closed host windows are dropped first; then each non-null scene window without a host window
    // gets one.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w->isClosed(); }), list.end());
    for (const auto& scene : ui::Application::shared()->connectedScenes()) {
        for (const auto& window : scene->windows()) {
            if (!window || HostWindow::forWindow(window.get())) continue;
            addWindow(window, show);
        }
    }
}

HostWindow& Shell::addWindow(std::shared_ptr<ui::Window> window, bool show) {
    impl_->windows.push_back(std::make_unique<HostWindow>(std::move(window)));
    HostWindow& hw = *impl_->windows.back();
    if (show) hw.show();
    return hw;
}

std::vector<HostWindow*> Shell::windows() const {
    std::vector<HostWindow*> out;
    for (const auto& w : impl_->windows) out.push_back(w.get());
    return out;
}

void Shell::afterPump() {
    syncWindows(true);
    for (const auto& w : impl_->windows) {
        if (w->isClosed()) continue;
        w->refresh();
        w->markDirty();
    }
}

int run(int argc, char** argv, std::function<void()> launch) {
    std::optional<std::string> png;
    std::vector<ui::OpenURLContext> urls;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        // For "--render-png=out.png" the path is "out.png" (13 is the prefix's length). Arguments
        // containing "://" and not starting with '-' are parsed as URLs; unparseable ones and all
        // other arguments are ignored.
        if (a.rfind("--render-png=", 0) == 0) {
            png = a.substr(13);
        } else if (a.find("://") != std::string::npos && a.rfind("-", 0) != 0) {
            if (auto url = fnd::URL::parse(a)) urls.push_back(ui::OpenURLContext{*url, {}});
        }
    }
    static int storedArgc = argc;
    if (!ensureApplication(&storedArgc, argv)) {
        std::fprintf(stderr, "zendle: a GUI application object already exists without widgets\n");
        return 1;
    }
    // Bound before the shell is made, since the clipboard's main-thread hop and the pump depend on
    // it.
    dispatch::MainLoop::bindToCurrentThread();
    Shell shell;
    if (launch) launch();
    // Runs the work `launch` queued, so URL delivery finds the application set up.
    dispatch::MainLoop::drain();
    if (!urls.empty()) ui::Application::shared()->deliverURLContexts(urls);

    if (png) {
        // Windows are not shown on this path; the drain runs what adding them queued, then the
        // first host window is made key and rendered at scale 1.
        shell.syncWindows(false);
        dispatch::MainLoop::drain();
        auto windows = shell.windows();
        if (windows.empty()) {
            std::fprintf(stderr, "zendle: no window to render\n");
            return 1;
        }
        windows.front()->window()->makeKeyAndVisible();
        gfx::ImagePtr image = renderWindow(*windows.front()->window(), 1);
        auto bytes = image ? image->pngData() : std::nullopt;
        if (!bytes) {
            std::fprintf(stderr, "zendle: the window could not be rendered\n");
            return 1;
        }
        std::ofstream out(*png, std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        return out.good() ? 0 : 1;
    }

    shell.syncWindows(true);
    int rc = QApplication::exec();
    // Runs once Qt's loop has returned; the drain then runs what termination queued before the
    // exit code is answered.
    ui::Application::shared()->terminate();
    dispatch::MainLoop::drain();
    return rc;
}

}  // namespace host
