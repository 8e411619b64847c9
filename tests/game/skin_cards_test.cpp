// The skin cards of the options screen: each preview draws the character its card gives, the
// whole card takes the tap, and the chosen card is marked.
#include <gtest/gtest.h>

#include "engine/ui/preview.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

struct Card {
    const char* name;
    int skin;
};
constexpr Card kCards[] = {{"Skin1", 0}, {"Skin2", 1}, {"Skin3", 2}};

eng::GameObject* child(eng::GameObject& o, const char* name) {
    for (eng::Ref c : o.children())
        if (c && c->name() == name) return c.get();
    return nullptr;
}

TEST(SkinCards, EachPreviewIsTheCharacterItsCardGives) {
    GameHarness g;
    eng::Ref templates[] = {g.gm().Player, g.gm().Player2, g.gm().Player3};
    for (const Card& c : kCards) {
        ASSERT_EQ(g.allNamed(c.name).size(), 1u) << c.name;  // the options panel is hidden
        eng::GameObject* look = child(*g.allNamed(c.name)[0], "Look");
        ASSERT_NE(look, nullptr) << c.name;
        const eng::Preview* p = look->get<eng::Preview>();
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->of, templates[c.skin]) << c.name;
    }
}

TEST(SkinCards, TheWholeCardIsTheControlAndTheChosenOneIsMarked) {
    GameHarness g;
    g.engine.prefs().setInt("ch2", 1);  // the third card unlocked
    g.engine.requestScene(0);
    g.frames(2);
    eng::UiSystem& ui = g.system<eng::UiSystem>();
    const eng::CanvasMapping& m = ui.mapping();
    auto tap = [&](eng::Vec2 at) {
        ui.pointerDown(1, at);
        ui.pointerUp(1, at);
        g.frames(2);
    };
    tap(eng::screenRect(*g.find("OptionsButton"), m).centre());
    for (const Card& c : kCards) {
        eng::GameObject& card = *g.find(c.name);
        // The preview, the label and a corner of the card all choose it.
        for (const char* part : {"Look", "Label", ""}) {
            g.engine.prefs().setInt("playerskin", (c.skin + 1) % 3);
            eng::Rect r = eng::screenRect(*part ? *child(card, part) : card, m);
            tap(*part ? r.centre() : eng::Vec2{r.x + 4, r.y + 4});
            EXPECT_EQ(g.engine.prefs().getInt("playerskin"), c.skin) << c.name << " " << part;
        }
        for (const Card& other : kCards) {
            eng::GameObject* mark = child(*g.find(other.name), "Mark");
            ASSERT_NE(mark, nullptr);
            EXPECT_EQ(mark->activeSelf(), other.skin == c.skin) << c.name << " chosen";
        }
    }
}

}  // namespace
}  // namespace game::test
