// `--render-audio DIR`: every clip the game can play, written out for listening and for checks.
#include <cstdio>
#include <filesystem>

#include "app/runner.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/wav_writer.hpp"

namespace app {

// Stops with status 2 at the first folder or file that fails; files already written stay. An
// existing folder is no error, and files of the same name are replaced.
int renderAudio(eng::AudioSystem& audio, const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "paperdoor: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 2;
    }
    for (const std::string& name : audio.clips().names()) {
        auto clip = audio.clips().find(name);
        // A name that yields no clip is skipped without failing the run.
        if (!clip) continue;
        const std::string path = (std::filesystem::path(dir) / (name + ".wav")).string();
        std::string error;
        if (!eng::writeWav16(path, *clip, error)) {
            std::fprintf(stderr, "paperdoor: %s\n", error.c_str());
            return 2;
        }
        // Printed only after a successful write, so the list on stdout names finished files.
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

}  // namespace app
