/*
 * Checks which links may be opened. A table of addresses goes through linkAllowed, which answers
 * with a verdict and an error text; openLink then gets a refused address, and its false result and
 * single log line are checked.
 */
#include "engine/platform/sdl/open_link.hpp"

#include <gtest/gtest.h>

#include "engine/base/log.hpp"

namespace {

TEST(OpenLink, OnlyHttpAndHttpsLinksAreAllowed) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.org/game", true},
        {"http://example.org", true},
        {"HTTPS://Example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"ftp://example.org", false},
        {"https://", false},
        {"http:///path", false},
        {"https://exa mple.org", false},
        {"", false},
        {"example.org", false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(eng::linkAllowed(c.url, error), c.allowed) << c.url;
        EXPECT_EQ(error.empty(), c.allowed) << c.url << ": " << error;
    }
}

TEST(OpenLink, RefusedLinkLogsAnErrorAndOpensNothing) {
    // The log is one shared instance, so lines from earlier tests would upset the count of one
    // below.
    eng::Log::instance().clear();
    EXPECT_FALSE(eng::openLink("file:///etc/passwd"));
    ASSERT_EQ(eng::Log::instance().lines().size(), 1u);
    EXPECT_EQ(eng::Log::instance().lines()[0].level, eng::LogLevel::Error);
    EXPECT_NE(eng::Log::instance().lines()[0].text.find("only http and https"), std::string::npos);
}

}  // namespace
