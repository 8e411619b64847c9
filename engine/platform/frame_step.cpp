/*
 * Runs one frame in a fixed order: events, engine, present. The quit request is read last, so the
 * frame that asks to quit is still shown.
 */
#include "engine/engine.hpp"
#include "engine/platform/platform.hpp"

namespace eng {

FrameResult frameStep(Engine& engine, Platform& platform) {
    switch (platform.pollEvents()) {
        case Platform::Events::Quit: return FrameResult::Stop;
        case Platform::Events::Skip: return FrameResult::Skipped;
        case Platform::Events::Run: break;
    }
    engine.frame(platform.frameSeconds());
    platform.present();
    return engine.quitRequested() ? FrameResult::Stop : FrameResult::Drawn;
}

}  // namespace eng
