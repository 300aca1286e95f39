// The verification beside the writing: its outcome reaches the waiting thread unchanged, an
// allocation failure in it fails the wait, and it really runs while the caller goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <new>
#include <string>

#include "transaction/background_verification.hpp"

namespace vellumtide::testing {
namespace {

TEST(BackgroundVerification, GivesTheOutcomeOfTheCheckEveryTimeItIsAsked) {
    struct Case {
        const char* description;
        Result<void> outcome;
    };
    const Case cases[] = {
        {"a passing check", Result<void>{}},
        {"a refusing check", std::unexpected(cannot_preserve_configuration())},
    };
    for (const Case& c : cases) {
        std::string seen;
        BackgroundVerification verification(
            [&seen, outcome = c.outcome](std::string_view text) {
                seen = text;
                return outcome;
            },
            "new text");
        for (int asked = 0; asked < 2; ++asked) {
            const Result<void> verified = verification.wait();
            ASSERT_EQ(verified.has_value(), c.outcome.has_value()) << c.description;
            if (!verified) {
                EXPECT_EQ(verified.error().message, c.outcome.error().message) << c.description;
            }
        }
        EXPECT_EQ(seen, "new text") << c.description;
    }
}

TEST(BackgroundVerification, AnAllocationFailureInTheCheckFailsTheWait) {
    BackgroundVerification verification([](std::string_view) -> Result<void> { throw std::bad_alloc(); }, "text");
    EXPECT_THROW((void)verification.wait(), std::bad_alloc);
}

// The check waits for the caller, which only goes on after the check has started: run in the
// caller's thread, it would give up after its time and refuse.
TEST(BackgroundVerification, RunsWhileTheCallerGoesOn) {
    std::promise<void> caller_went_on;
    std::future<void> released = caller_went_on.get_future();
    BackgroundVerification verification(
        [&released](std::string_view) -> Result<void> {
            if (released.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return {};
            return std::unexpected(cannot_preserve_configuration());
        },
        "text");
    caller_went_on.set_value();
    EXPECT_TRUE(verification.wait().has_value());
}

}  // namespace
}  // namespace vellumtide::testing
