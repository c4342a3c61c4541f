// Runs blocks under try/catch/finally so that a runtime exception (fnd::Exception) raised by
// a platform call becomes a call of the catch block instead of a crash.
#pragma once

#include <functional>
#include <string>

#include "platform/foundation/Error.h"

namespace zendle {

class ObjcExceptionCatcher {
public:
    ObjcExceptionCatcher() = delete;

    // Runs tryBlock. An fnd::Exception it throws goes to catchBlock (dropped without one);
    // an exception thrown by catchBlock, or any other exception from tryBlock, is held while
    // finallyBlock runs and is then rethrown. finallyBlock always runs; an exception it
    // throws replaces the held one. Any block may be empty.
    static void tryCatchFinally(const std::function<void()>& tryBlock,
                                const std::function<void(const fnd::Exception&)>& catchBlock,
                                const std::function<void()>& finallyBlock);

    // Throws an fnd::Exception whose name and reason are both `text`, with no user info.
    [[noreturn]] static void throwString(const std::string& text);
    // Throws the exception.
    [[noreturn]] static void throwException(const fnd::Exception& exception);
};

}  // namespace zendle
