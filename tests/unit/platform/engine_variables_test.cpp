// The variables the start sets for the web engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/engine_variables.hpp"

namespace fq {
namespace {

TEST(EngineVariables, AUserSettingWinsAndOnlyWhatWasSetIsRemembered) {
    ::setenv("FQ_TEST_USER_SET", "mine", 1);
    ::unsetenv("FQ_TEST_FRESH");
    // FQ_TEST_USER_SET already holds "mine", so this call must leave it alone. FQ_TEST_FRESH was
    // unset just before, so a value left over in the environment cannot pass for one set here.
    setEngineVariables({{"FQ_TEST_USER_SET", "engine"}, {"FQ_TEST_FRESH", ""}});
    EXPECT_STREQ(std::getenv("FQ_TEST_USER_SET"), "mine");
    ASSERT_NE(std::getenv("FQ_TEST_FRESH"), nullptr) << "an empty value is set, not skipped";
    EXPECT_STREQ(std::getenv("FQ_TEST_FRESH"), "");
    // The list is searched for the two names, not compared as a whole, so names remembered from
    // earlier calls do not matter.
    const auto& names = engineVariablesSetHere();
    EXPECT_NE(std::find(names.begin(), names.end(), "FQ_TEST_FRESH"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "FQ_TEST_USER_SET"), names.end())
        << "the user's own variable is passed on to programs started for the user";
    ::unsetenv("FQ_TEST_USER_SET");
    ::unsetenv("FQ_TEST_FRESH");
}

TEST(EngineVariables, OnlyAnExplicitNoAtBridgeKeepsTheWebProcessOffTheAccessibilityBus) {
    const EngineVariables off = {{"WEBKIT_A11Y_BUS_ADDRESS", ""}};
    EXPECT_EQ(accessibilityVariables("1"), off);
    // Only the exact string "1" counts: " 1" with its leading space, "yes" and "true" all give an
    // empty list.
    for (const char* other : {"", "0", "yes", "true", " 1"}) {
        EXPECT_EQ(accessibilityVariables(other), EngineVariables{}) << "'" << other << "'";
    }
}

}  // namespace
}  // namespace fq
