/*
 * Adds AudioSource to the shared registry where classes are found by name.
 */
#include "engine/audio/audio.hpp"

namespace eng {

void registerAudioClasses() {
    Registry::instance().add<AudioSource>();
}

}  // namespace eng
