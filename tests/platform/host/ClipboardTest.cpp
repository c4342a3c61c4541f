// The pasteboard on the desktop clipboard (Qt's offscreen platform keeps one in process).
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/host/Clipboard.h"
#include "platform/ui/Pasteboard.h"

namespace {

TEST(Clipboard, TextAndImagesRoundTripThroughTheDesktopClipboard) {
    auto mine = std::make_shared<ui::Pasteboard>(host::makeClipboardBackend());
    // A second backend reads what the clipboard itself holds (as another program would).
    auto other = std::make_shared<ui::Pasteboard>(host::makeClipboardBackend());

    const auto before = mine->changeCount();
    mine->setString(u"héllo 你好 👋");
    EXPECT_GT(mine->changeCount(), before);
    EXPECT_EQ(mine->string(), std::u16string(u"héllo 你好 👋"));
    EXPECT_EQ(other->string(), std::u16string(u"héllo 你好 👋"));

    auto png = gfx::Image::blank({3, 2}, 1, gfx::Color::fromRGBA(0, 0.5, 1, 1))->pngData();
    ASSERT_TRUE(png);
    ui::PasteboardBytes bytes(png->begin(), png->end());
    mine->setImageData({{ui::PasteboardType::png, bytes}});
    EXPECT_TRUE(other->hasImages());
    EXPECT_EQ(other->firstImageData(), bytes);
    EXPECT_FALSE(other->hasStrings());

    // Several items come back item for item to the writer; the clipboard holds their text.
    mine->setStrings({u"one", u"two"});
    EXPECT_EQ(mine->strings(), (std::vector<std::u16string>{u"one", u"two"}));
    EXPECT_EQ(other->string(), std::u16string(u"one\ntwo"));

    // What another program puts there replaces what the writer remembers.
    other->setString(u"from elsewhere");
    EXPECT_EQ(mine->strings(), (std::vector<std::u16string>{u"from elsewhere"}));
}

}  // namespace
