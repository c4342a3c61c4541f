/*
 * Lets a platform call that throws fnd::Exception be handled by a caller-supplied block.
 * tryCatchFinally routes that exception to the catch block and holds any other exception until the
 * finally block has run.
 */
#include "Zendle/Utils/ObjcExceptionCatcher.h"

#include <exception>

namespace zendle {

void ObjcExceptionCatcher::tryCatchFinally(const std::function<void()>& tryBlock,
                                           const std::function<void(const fnd::Exception&)>& catchBlock,
                                           const std::function<void()>& finallyBlock) {
    // Holds at most one exception. With an empty tryBlock nothing is caught and only finallyBlock
    // runs.
    std::exception_ptr pending;
    if (tryBlock) {
        try {
            tryBlock();
        } catch (const fnd::Exception& e) {
            if (catchBlock) {
                try {
                    catchBlock(e);
                } catch (...) {
                    pending = std::current_exception();
                }
            }
        } catch (...) {
            pending = std::current_exception();
        }
    }
    if (finallyBlock) finallyBlock();
    // Reached only when finallyBlock returned normally. If it threw, the held exception is
    // dropped.
    if (pending) std::rethrow_exception(pending);
}

void ObjcExceptionCatcher::throwString(const std::string& text) { throw fnd::Exception(text, text); }

void ObjcExceptionCatcher::throwException(const fnd::Exception& exception) { throw exception; }

}  // namespace zendle
