// The widgets application object must exist before any graphics call makes a plain one.
#include <gtest/gtest.h>

#include "platform/host/Host.h"

namespace {

class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(host::ensureApplication()); }
};

[[maybe_unused]] ::testing::Environment* const gHostEnvironment =
    ::testing::AddGlobalTestEnvironment(new HostEnvironment);

}  // namespace
