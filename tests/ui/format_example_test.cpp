// The UI example in assets/FORMAT.md loads and works as the text says.
#include <fstream>
#include <sstream>

#include "ui_fixture.hpp"

namespace {

/// The first JSON block of the "## UI" section, with the game manager played by a Recorder.
std::string documentedExample() {
    std::ifstream in(std::string(PAPERDOOR_ASSETS) + "/FORMAT.md");
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    std::size_t section = text.find("\n## UI\n");
    std::size_t begin = text.find("```json\n", section);
    std::size_t end = text.find("```", begin + 8);
    if (section == std::string::npos || begin == std::string::npos || end == std::string::npos)
        return {};
    std::string block = text.substr(begin + 8, end - begin - 8);
    const std::string manager = "\"class\": \"GameManager\"";
    if (std::size_t at = block.find(manager); at != std::string::npos)
        block.replace(at, manager.size(), "\"class\": \"Recorder\"");
    return block;
}

using FormatExampleTest = UiTest;

TEST_F(FormatExampleTest, TheCanvasExampleLoadsAndItsButtonClicks) {
    std::string example = documentedExample();
    ASSERT_FALSE(example.empty()) << "no JSON block in the UI section of FORMAT.md";
    ASSERT_TRUE(load(nlohmann::json::parse(example)));
    EXPECT_EQ(eng::screenRect(object("Backdrop")), (eng::Rect{0, 0, 1280, 720}));
    EXPECT_EQ(eng::screenRect(object("GameLevelText")), (eng::Rect{190, 40, 900, 80}));
    EXPECT_EQ(object("GameLevelText").get<eng::Label>()->text, "Level 1");
    eng::Vec2 play = centreOf("Play");
    EXPECT_EQ(play, (eng::Vec2{640, 420}));
    // The caption's label lies over the button but does not take the pointer from it.
    ui.pointerDown(1, play);
    ui.pointerUp(1, play);
    frame();
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"GameManager.Play"}));
}

}  // namespace
