/*
 * Puts the game's behaviour classes into the engine's single shared registry, where they are found
 * by class name. addBehaviourNamed in common/engine_access.hpp looks there and throws
 * MissingObject for a class that was not added, so a new behaviour used by name needs a line here
 * too.
 */
#include "classes/classes.hpp"

#include "camera/adjust_screen.hpp"
#include "camera/camera_follow.hpp"
#include "engine/reflect/reflect.hpp"
#include "game/game_manager.hpp"
#include "game/laser_cue.hpp"
#include "game/pause_keys.hpp"
#include "game/run_timer.hpp"
#include "game/spike_movement.hpp"
#include "game/zone_beam.hpp"
#include "menu/audio_manager.hpp"
#include "menu/comfort.hpp"
#include "menu/controls_menu.hpp"
#include "menu/online_switch.hpp"
#include "menu/quit_control.hpp"
#include "menu/single_audio.hpp"
#include "menu/skin_card.hpp"
#include "player/character_pose.hpp"
#include "player/player_controls.hpp"
#include "services/ad_manager.hpp"
#include "services/play_service.hpp"

namespace game {

// Every behaviour class of the game, for the scene loader and the script runner.
void registerGameClasses() {
    // The start-up benchmark calls this once for every engine it builds within one process, so
    // adding the same classes again has to stay harmless.
    auto& r = eng::Registry::instance();
    r.add<GameManager>();
    r.add<PlayerControls>();
    r.add<CameraFollow>();
    r.add<AdjustScreen>();
    r.add<AudioManager>();
    r.add<SingleAudio>();
    r.add<AdManager>();
    r.add<PlayService>();
    r.add<SpikeMovement>();
    r.add<ControlsMenu>();
    r.add<ControlLook>();
    r.add<SoftFlash>();
    r.add<SoftBlink>();
    r.add<FadeFollow>();
    r.add<RunTimer>();
    r.add<PauseKeys>();
    r.add<SkinCard>();
    r.add<CharacterPose>();
    r.add<LaserCue>();
    r.add<QuitControl>();
    r.add<OnlineSwitch>();
    r.add<ZoneBeam>();
}

}  // namespace game
