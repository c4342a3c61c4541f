// The program entry's headless check: launch, connect a scene, render its window to a PNG.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Window.h"
#include "tests/platform/host/HostTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Scene delegate that builds a 64 by 48 window with an opaque red background when its scene
// connects; the test later samples the centre of the rendered image.
class RedScene : public ui::SceneDelegate {
public:
    // Kept as a member so the window built in willConnect stays owned by the delegate.
    std::shared_ptr<ui::Window> window;
    void willConnect(const std::shared_ptr<ui::WindowScene>& scene, ui::SceneSession&, const ui::ConnectionOptions&) override {
        window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 64, 48});
        window->setBackgroundColor(gfx::Color::fromRGBA(1, 0, 0, 1));
        window->setWindowScene(scene);
    }
};

// Application delegate whose configuration factory hands back the same RedScene for every session.
class RedApp : public ui::ApplicationDelegate {
public:
    std::shared_ptr<RedScene> scene = std::make_shared<RedScene>();
    ui::SceneConfiguration configurationForConnecting(ui::Application&, const ui::SceneSession&,
                                                      const ui::ConnectionOptions&) override {
        ui::SceneConfiguration c;
        c.name = "Default Configuration";
        // Copied into a local so the lambda captures the shared pointer by value, not this; the
        // scene lives as long as the configuration's factory.
        auto s = scene;
        c.makeDelegate = [s] { return s; };
        return c;
    }
};

TEST(Run, RendersTheFirstWindowToAPngAndExits) {
    // Starts from a fresh shared application so delegates or scenes from earlier tests cannot leak
    // in.
    ui::Application::resetSharedForTesting();
    const std::string path = zendle_test::testHome() + "/window.png";
    std::string arg = "--render-png=" + path;
    char arg0[] = "zendle";
    // A null-terminated argv; argc is 2 because the trailing null is not counted.
    char* argv[] = {arg0, arg.data(), nullptr};
    auto delegate = std::make_shared<RedApp>();
    // The callback launches the app and connects a scene; the test expects run to return 0 once
    // the first window is written to the PNG named by the flag.
    int rc = host::run(2, argv, [&] {
        auto app = ui::Application::shared();
        app->setDelegate(delegate);
        app->launch();
        app->connectScene();
    });
    // Done before the assertions, which can return early, so later tests start with no pasteboard
    // backend.
    ui::Pasteboard::general()->setBackend(nullptr);
    ASSERT_EQ(rc, 0);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    // Reads the whole file through its buffer into a string for Image::fromData.
    bytes << in.rdbuf();
    auto img = gfx::Image::fromData(bytes.str());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 64);
    EXPECT_EQ(img->pixelHeight(), 48);
    // Pixel (32, 24) is the centre of 64 by 48; red 1.0 is expected as 255 in the byte image,
    // compared loosely through host_test::near.
    EXPECT_TRUE(host_test::near(img->pixel(32, 24), 255, 0, 0));
}

}  // namespace
