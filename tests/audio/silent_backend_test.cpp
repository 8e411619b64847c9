#include "engine/audio/silent_backend.hpp"

#include <gtest/gtest.h>

#include <memory>

// A long session starts sounds without end; the silent backend keeps only the last ones, and
// says how many one-shots it dropped so a cursor counting every sound still finds its place.
TEST(SilentBackend, KeepsOnlyTheLastStartsAndStops) {
    eng::SilentBackend backend;
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = "jump";
    clip->samples.assign(441, 0.0f);
    auto music = std::make_shared<eng::AudioClip>(*clip);
    music->name = "music";
    const std::size_t starts = eng::SilentBackend::kKept * 3;
    backend.start(music, 1, true);
    for (std::size_t i = 0; i < starts; ++i) backend.stop(backend.start(clip, 1, false));
    EXPECT_EQ(backend.played().size(), eng::SilentBackend::kKept);
    EXPECT_EQ(backend.stopped().size(), eng::SilentBackend::kKept);
    // The music went first, and it is no one-shot.
    EXPECT_EQ(backend.oneShotsDropped(), starts - eng::SilentBackend::kKept);
    EXPECT_EQ(backend.played().back().clip, "jump");
}
