// The note editor's image attachment. Text helpers find an image in a note by this type and
// by identity: two attachments are the same only when they are the same object.
#pragma once

#include "platform/foundation/AttributedString.h"

namespace zendle {

class ImageAttachment : public fnd::TextAttachment {
public:
    ImageAttachment() = default;
};

}  // namespace zendle
