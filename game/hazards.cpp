// Timed hazards and scripted sequences: sliding and falling spikes, lasers, stairs, the flash.
#include "common/engine_access.hpp"
#include "engine/ui/label.hpp"
#include "game/game_manager.hpp"
#include "game/spike_movement.hpp"
#include "menu/feel_sounds.hpp"

namespace game {

namespace {
constexpr eng::Vec2 kLevel15FakeSpikeDrop{3.36f, 33.2f};  // above the view: it falls through it
constexpr eng::Vec2 kLevel23SpikeFromRight{20.0f, 5.63f};
constexpr eng::Vec2 kLevel23SpikeFromLeft{-20.0f, 7.0f};
constexpr eng::Vec2 kLevel27StairsAhead{3.5f, 1.0f};  // from the character, in front and up
}  // namespace

// One call throws a pair of spikes in from opposite sides, turned 90 degrees opposite ways. Each
// instance is removed by its own three-second timer, so nothing else has to keep track of them.
void GameManager::spawnspike() {
    eng::Ref a = world().instantiate(spike, kLevel23SpikeFromRight);
    eng::Ref b = world().instantiate(spike, kLevel23SpikeFromLeft);
    a->add<SpikeMovement>();
    b->add<SpikeMovement>();
    a->setLocalRotation(a->localRotation() + 90.0f);
    b->setLocalRotation(b->localRotation() - 90.0f);
    a->get<SpikeMovement>()->k = -1;
    world().destroyAfter(a, 3.0f);
    world().destroyAfter(b, 3.0f);
}

// Repeats by starting a new copy of itself as its last step. A spike drops every 2.5 seconds but
// lives 4, so two overlap: the one made at 0 is still there from 2.5 to 4.
eng::Sequence GameManager::spawnfakespike() {
    world().destroyAfter(world().instantiate(fakeSpike, kLevel15FakeSpikeDrop), 4.0f);
    co_await eng::Wait{2.5f};
    startSequence(spawnfakespike());
}

// One cycle lasts 2.0 + 1.0 + 0.5 + 0.8 + 1.0 = 5.3 seconds, the default cycle of LaserCue. The
// first beam comes on at 2.0 and 4.3, the second at 3.0 and 4.3. LaserCue runs on its own clock,
// so a changed wait here needs the same change in the cue's times.
eng::Sequence GameManager::blinkLaser(eng::Ref t, eng::Ref t2) {
    co_await eng::Wait{2.0f};
    t->setActive(true);
    playFeel(engine(), Feel::Trick);
    co_await eng::Wait{1.0f};
    t->setActive(false);
    t2->setActive(true);
    playFeel(engine(), Feel::Trick);
    co_await eng::Wait{0.5f};
    t2->setActive(false);
    co_await eng::Wait{0.8f};
    t->setActive(true);
    t2->setActive(true);
    playFeel(engine(), Feel::Trick);
    co_await eng::Wait{1.0f};
    t->setActive(false);
    t2->setActive(false);
    startSequence(blinkLaser(t, t2));
}

void GameManager::Flash() {
    papersprite->setActive(true);
    playFeel(engine(), Feel::Trick);
    startSequence(nnextlevel());
}

eng::Sequence GameManager::nnextlevel() {
    co_await eng::Wait{6.0f};
    startSequence(NextLevel());
}

void GameManager::spawnwall(eng::Vec2 pos) {
    // From here on door refers to the loaded stairs, not to the door found in onStart.
    door = engine().resources().load("pvtstairs");
    eng::Ref stairs =
        world().instantiate(door, {pos.x + kLevel27StairsAhead.x, pos.y + kLevel27StairsAhead.y});
    world().destroyAfter(stairs, 5.0f);
    playFeel(engine(), Feel::Trick);
}

// Runs for 13 seconds (6 + 2 + 3 + 2) and then reloads the current scene. jumpcounts is set to 30
// and then 50 just before each title update, so keep each pair in that order.
eng::Sequence GameManager::destroyplayer() {
    co_await eng::Wait{6.0f};
    world().destroyAtFrameEnd(findTag("player"));
    jumpcounts = 30;
    UpdateLevelText(CurrentLevel);
    co_await eng::Wait{2.0f};
    backgroundmap->setActive(false);
    co_await eng::Wait{3.0f};
    jumpcounts = 50;
    UpdateLevelText(CurrentLevel);
    co_await eng::Wait{2.0f};
    engine().requestScene(activeScene());
}

}  // namespace game
