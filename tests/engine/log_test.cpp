/*
 * Checks that the shared log holds a bounded number of lines, discarding the oldest first, and
 * that it counts both what was written and what was dropped. The log is one instance for the whole
 * process, so the fixture empties it before each test and puts the default capacity back
 * afterwards.
 */
#include "engine/base/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LogCapacity : ::testing::Test {
    void SetUp() override { eng::Log::instance().clear(); }
    void TearDown() override {
        eng::Log::instance().setCapacity(eng::Log::kDefaultCapacity);
        eng::Log::instance().clear();
    }
};

std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (auto& l : eng::Log::instance().lines()) out.push_back(l.text);
    return out;
}

TEST_F(LogCapacity, KeepsTheNewestLinesAndCountsTheDropped) {
    auto& log = eng::Log::instance();
    log.setCapacity(3);
    for (int i = 1; i <= 5; ++i) eng::logInfo(std::to_string(i));
    EXPECT_EQ(texts(), (std::vector<std::string>{"3", "4", "5"}));
    EXPECT_EQ(log.dropped(), 2u);
    EXPECT_EQ(log.written(), 5u);
    // Shrinking discards stored lines at once: "3" and "4" join the 2 already dropped, which makes
    // 4.
    log.setCapacity(1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"5"}));
    EXPECT_EQ(log.dropped(), 4u);
    log.clear();
    EXPECT_EQ(log.written(), 0u);
}

TEST_F(LogCapacity, HoursOfLinesStayWithinTheDefault) {
    for (int i = 0; i < 3 * static_cast<int>(eng::Log::kDefaultCapacity); ++i)
        eng::logError("skipcall");
    EXPECT_EQ(eng::Log::instance().lines().size(), eng::Log::kDefaultCapacity);
    EXPECT_EQ(eng::Log::instance().dropped(), 2 * eng::Log::kDefaultCapacity);
}

}  // namespace
