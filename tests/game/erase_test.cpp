// Erase Data does what its dialog says, "Erase all progress and settings?": the five keys of the
// menu first, in their order, then every other key the game keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/keys.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

// The keys in one text of the store ("paperdoor-prefs 1", "KEY VALUE"..., "end CRC").
std::vector<std::string> keysOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string key = line.substr(0, line.find(' '));
        if (key != "paperdoor-prefs" && key != "end" && !key.empty()) out.push_back(key);
    }
    return out;
}

TEST(EraseData, ErasesTheMenusFiveKeysInTheirOrderThenEverythingElse) {
    std::vector<std::vector<std::string>> writes;  // the keys after each write, in order
    std::map<std::string, std::string> kept;
    eng::EngineConfig config = harnessConfig();
    config.prefsStorage = eng::Prefs::Storage{"prefs",
                                              [&](const std::string& key, std::string& text) {
                                                  text = kept[key];
                                                  return true;
                                              },
                                              [&](const std::string& key, const std::string& text) {
                                                  kept[key] = text;
                                                  writes.push_back(keysOf(text));
                                                  return true;
                                              }};
    GameHarness g{config};
    // What the game keeps, one key of each kind.
    const std::map<std::string, int> table = {
        {"levels", 14},     {"ismute", 1},          {"ismusicmute", 1},     {"playerskin", 2},
        {"ch2", 1},         {"best_3", 412},        {"runframes", 9000},    {"runlevel", 14},
        {"key_jump", 107},  {"reducedflashing", 1}, {"controlsize", 125},   {"controlopacity", 60},
        {"controlshow", 2}, {"timer", 1},           {"windowx", 40},        {"windowy", 30},
        {"windoww", 1280},  {"windowh", 720},       {"windowfullscreen", 1}};
    for (const auto& [key, value] : table) g.engine.prefs().setInt(key, value);
    std::string why;
    ASSERT_TRUE(g.engine.input().bindings().bind(eng::Action::Jump, eng::keys::kA + 10, why));
    writes.clear();
    GameManager::Instance->eraseData();
    ASSERT_GE(writes.size(), 5u);
    const char* first[] = {"ismusicmute", "ismute", "levels", "playerskin", "ch2"};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& after = writes[i];
        EXPECT_EQ(std::count(after.begin(), after.end(), first[i]), 0) << first[i];
        for (std::size_t j = i + 1; j < 5; ++j)
            EXPECT_EQ(std::count(after.begin(), after.end(), first[j]), 1)
                << first[j] << " went before " << first[i];
    }
    EXPECT_TRUE(g.engine.prefs().values().empty());
    EXPECT_TRUE(writes.back().empty());
    // The keys in play are the defaults again, not only in the store.
    EXPECT_EQ(g.engine.input().bindings().describe(eng::Action::Jump), "Space / W / Up");
}

}  // namespace
}  // namespace game::test
