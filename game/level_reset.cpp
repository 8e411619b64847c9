// Putting a level back after a spike, and the paper's random respawn.
#include "common/engine_access.hpp"
#include "common/physics_access.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/sprite.hpp"
#include "game/game_manager.hpp"
#include "game/level_places.hpp"

namespace game {

namespace {
// Puts back, level by level, what a failed try changed: a missing paper, the door, counters and
// pressed buttons. ResetObjectStats() picks the work by CurrentLevel and mostly goes through
// paperBack(), which makes a paper only when none is left. Handles such as door and door2 must
// already hold what that level's set-up stored in them.
constexpr eng::Vec2 kPaperRespawn{-0.08f, 3.55f};
// Level 4's paper comes back at one of three places (two draws: the odds are 3 : 2 : 4).
constexpr eng::Vec2 kLevel4PaperLowRight{18.18f, -7.05f};
constexpr eng::Vec2 kLevel4PaperHigh{-3.65f, 9.46f};
constexpr eng::Vec2 kLevel4PaperLowLeft{-17.28f, -5.76f};

// The paper back at `at` unless one is still in the level; returns the paper either way.
eng::Ref paperBack(const GameBehaviour& gm, eng::Ref paperTemplate, eng::Vec2 at) {
    // A paper still in the level stays where it is, so a spike met before it is taken does not
    // make a second one.
    eng::Ref p = gm.findTag("paper");
    if (!p) p = gm.world().instantiate(paperTemplate, at);
    return p;
}
}  // namespace

void GameManager::ResetObjectStats() {
    ++triesHere_;
    auto closeDoor = [&] { animatorDoor->setBool("dooropen", false); };
    switch (CurrentLevel) {
        case 1:
        case 7:
        case 8:
        case 10:
        case 14:
        case 15:
        case 20:
        case 21:
            paperBack(*this, paper, kPaperRespawn);
            closeDoor();
            break;
        case 2:
            paperBack(*this, paper, kPaperRespawn);
            closeDoor();
            jumpcounts = 0;
            break;
        case 4: {
            eng::Ref player = findTag("player");
            int n = countstries;
            // With n = 2, children 1 and 2 go and child 0 stays; a count of 0 or above 4 removes
            // nothing.
            if (n >= 1 && n <= 4) {
                // Indices refer to the children as they are now: removals wait for the frame end.
                for (int i = 1; i <= n; ++i)
                    world().destroyAtFrameEnd(player->child(static_cast<std::size_t>(i)));
                if (n == 4) SpawnPaper();
            }
            countstries = 0;
            closeDoor();
            break;
        }
        case 6:
            paperBack(*this, paper, kLevel6HiddenPaper);
            closeDoor();
            break;
        case 9:
            paperBack(*this, paper, kPaperRespawn);
            animatorDoor->setBool("dooropen", true);
            break;
        case 11:
            // A paper still present had its sprite switched off by the set-up, so just a new one
            // needs hiding.
            if (!findTag("paper"))
                need<eng::Sprite>(world().instantiate(paper, kLevel11UnseenPaper))
                    .setEnabled(false);
            closeDoor();
            break;
        case 16: {
            eng::Ref p = paperBack(*this, paper, kPaperRespawn);
            // Hides the paper whether it is new or was left showing by pauseGame().
            collider2D(p).setEnabled(false);
            need<eng::Sprite>(p).setEnabled(false);
            closeDoor();
            break;
        }
        case 19: {
            eng::Ref p = paperBack(*this, paper, kLevel19UnseenPaper);
            need<eng::Sprite>(p).setEnabled(false);
            closeDoor();
            break;
        }
        case 23:
            closeDoor();
            paperBack(*this, paper, kLevel23SecretPaper);
            break;
        case 24:
            paperBack(*this, paper, kLevel24PaperPastLasers);
            closeDoor();
            break;
        case 26:
            // Undoes pressredbutton(), which switches door2 off. On this level the set-up keeps
            // the disc in door2 and the red button in door.
            door2->setActive(true);
            door->setActive(true);
            ispressed = false;
            break;
        case 27:
            door2->setActive(true);
            ispressed = false;
            break;
        case 28: secretlayer->setActive(true); break;
        default: break;
    }
}

// The first draw gives 1/3, the second 1/3 of the remaining 2/3, which is 2/9, and 4/9 is left for
// the last place. No check is made for a paper already there, so call it just when a new one is
// due.
void GameManager::SpawnPaper() {
    eng::Vec2 place;
    if (engine().random().range(0, 3) == 0)
        place = kLevel4PaperLowRight;
    else if (engine().random().range(0, 3) == 1)
        place = kLevel4PaperHigh;
    else
        place = kLevel4PaperLowLeft;
    world().instantiate(paper, place);
}

}  // namespace game
