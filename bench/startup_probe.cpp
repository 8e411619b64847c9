// Preloaded into the game by tools/startup_time.py: writes how long after the launch (the
// PAPERDOOR_PROBE_T0 environment variable, CLOCK_MONOTONIC nanoseconds taken just before exec)
// the first picture was presented and the sound device opened, as lines on stderr. With
// PAPERDOOR_PROBE_EXIT=1 the game ends at once after its first picture.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double msSinceLaunch() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const char* t0 = std::getenv("PAPERDOOR_PROBE_T0");
    const long long now = static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    return static_cast<double>(now - (t0 ? std::atoll(t0) : 0)) / 1e6;
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto real = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    static int presented = 0;
    real(renderer);
    if (presented++ > 0) return;
    std::fprintf(stderr, "probe: first present %.2f ms\n", msSinceLaunch());
    std::fflush(stderr);
    const char* quit = std::getenv("PAPERDOOR_PROBE_EXIT");
    if (quit && quit[0] == '1') _exit(0);
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int capture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int changes) {
    static auto real =
        next<SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int)>(
            "SDL_OpenAudioDevice");
    const SDL_AudioDeviceID id = real(device, capture, desired, obtained, changes);
    const SDL_AudioSpec* spec = obtained ? obtained : desired;
    std::fprintf(stderr, "probe: audio open %.2f ms, %d Hz, %d channels, %d bits\n",
                 msSinceLaunch(), spec->freq, spec->channels, SDL_AUDIO_BITSIZE(spec->format));
    std::fflush(stderr);
    return id;
}
}
