// The general pasteboard on the desktop clipboard: text (UTF-8 plain text, URLs), PNG and
// JPEG images. What the application puts there it reads back item for item while the
// clipboard still holds it; content from other programs reads as one item. Calls from
// other threads run on the main thread (through the main queue) and wait for it.
#pragma once

#include <memory>

#include "platform/ui/Pasteboard.h"

namespace host {

// A backend over the clipboard; needs the Qt application object (made on first use).
std::shared_ptr<ui::PasteboardBackend> makeClipboardBackend();
// Makes the general pasteboard use the clipboard.
void installClipboard();

}  // namespace host
