/*
 * Checks how the text cache breaks text into lines, measures it and reuses textures. Expected
 * widths come from the cache itself through width(), so they aren't tied to the measures of one
 * font. A new target per test gives each one an empty cache, which the counting test relies on.
 */
#include "engine/render/text_cache.hpp"

#include "engine/platform/headless/offscreen.hpp"
#include "fixture.hpp"

namespace {

class TextCacheTest : public testing::Test {
protected:
    eng::OffscreenTarget target{PAPERDOOR_ASSETS, 64, 64};
    // Bound to the target's renderer, so target must be declared, and so built, first.
    eng::TextCache& text = target.renderer().text();
    int width(const char* s) { return text.get(s, 20, 0, eng::TextAlign::Left).w; }
};

TEST_F(TextCacheTest, LineBreaksStartNewLines) {
    using V = std::vector<std::string>;
    EXPECT_EQ(text.layout("one\ntwo\n\nfour", 20, 0), (V{"one", "two", "", "four"}));
    int line = text.lineHeight(20);
    EXPECT_GT(line, 0);
    EXPECT_EQ(text.get("a\nb\nc", 20, 0, eng::TextAlign::Left).h, 3 * line);
}

TEST_F(TextCacheTest, WrapsBetweenWordsAtTheWidth) {
    using V = std::vector<std::string>;
    int w = width("one two");
    EXPECT_EQ(text.layout("one two three", 20, w), (V{"one two", "three"}));
    // One pixel less than the width of "one two" is enough to split it.
    EXPECT_EQ(text.layout("one two three", 20, w - 1), (V{"one", "two", "three"}));
    EXPECT_EQ(text.layout("one two\nthree", 20, 10000), (V{"one two", "three"}));
    // A word longer than the line is cut between characters.
    auto cut = text.layout("abcdefghij", 20, width("abcd"));
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut[0], "abcd");
    std::string joined;
    for (auto& l : cut) joined += l;
    EXPECT_EQ(joined, "abcdefghij");
}

TEST_F(TextCacheTest, TabsAdvanceToTheNextStop) {
    int stop = 4 * width(" ");
    // The letter a is narrower than a stop, so b starts at the first stop with or without it.
    EXPECT_EQ(width("a\tb"), width("\tb"));
    EXPECT_EQ(width("\tb"), stop + width("b"));
    EXPECT_EQ(width("\t\tb"), 2 * stop + width("b"));
}

TEST_F(TextCacheTest, SameTextIsRasterizedOnce) {
    auto a = text.get("score", 20, 0, eng::TextAlign::Left);
    auto b = text.get("score", 20, 0, eng::TextAlign::Left);
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(text.rasterized(), 1u);
    text.get("score", 21, 0, eng::TextAlign::Left);
    EXPECT_EQ(text.rasterized(), 2u);
    EXPECT_EQ(text.get("", 20, 0, eng::TextAlign::Left).texture, nullptr);
}

TEST(TextCacheMissingFont, DrawsNothingAndSaysSoOnce) {
    eng::OffscreenTarget target("/nonexistent-assets", 64, 64);
    // The log is shared by the whole process, so lines from earlier tests have to go before
    // counting.
    eng::Log::instance().clear();
    auto& text = target.renderer().text();
    EXPECT_EQ(text.get("hi", 20, 0, eng::TextAlign::Left).texture, nullptr);
    // A different text, so a cached answer for the first can't be what keeps the log to one error.
    EXPECT_EQ(text.get("ho", 20, 0, eng::TextAlign::Left).texture, nullptr);
    int errors = 0;
    for (auto& l : eng::Log::instance().lines()) errors += l.level == eng::LogLevel::Error;
    EXPECT_EQ(errors, 1);
}

}  // namespace
