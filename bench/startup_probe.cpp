// Preloaded into the game by tools/startup_time.py: writes how long after the launch (the
// PAPERDOOR_PROBE_T0 environment variable, CLOCK_MONOTONIC nanoseconds taken just before exec)
// the first picture was presented and the sound device opened, as lines on stderr. With
// PAPERDOOR_PROBE_EXIT=1 the game ends at once after its first picture.
//
// The steps on the way are written too, as "probe: step NAME FROM TO ms": the libraries loaded
// (this library's constructor runs just before main), each SDL subsystem started, the window and
// the renderer made, the font opened; and with the first picture, the time spent rasterising
// SVG pictures up to then (summed over threads) and how many.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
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

void step(const char* name, double from, double to) {
    std::fprintf(stderr, "probe: step %s %.2f %.2f ms\n", name, from, to);
    std::fflush(stderr);
}

std::atomic<long long> svgMicros{0};
std::atomic<int> svgCount{0};

__attribute__((constructor)) void loaded() {
    step("libraries", 0, msSinceLaunch());
}

}  // namespace

extern "C" {

struct _TTF_Font;
SDL_Surface* IMG_LoadSizedSVG_RW(SDL_RWops* src, int width, int height);
_TTF_Font* TTF_OpenFont(const char* file, int ptsize);

int SDL_InitSubSystem(Uint32 flags) {
    static auto real = next<int (*)(Uint32)>("SDL_InitSubSystem");
    const double from = msSinceLaunch();
    const int r = real(flags);
    const char* name = flags & SDL_INIT_VIDEO            ? "sdl-video"
                       : flags & SDL_INIT_AUDIO          ? "sdl-audio"
                       : flags & SDL_INIT_GAMECONTROLLER ? "sdl-gamepads"
                                                         : "sdl-other";
    step(name, from, msSinceLaunch());
    return r;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    static auto real =
        next<SDL_Window* (*)(const char*, int, int, int, int, Uint32)>("SDL_CreateWindow");
    const double from = msSinceLaunch();
    SDL_Window* made = real(title, x, y, w, h, flags);
    step("window", from, msSinceLaunch());
    return made;
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    static auto real = next<SDL_Renderer* (*)(SDL_Window*, int, Uint32)>("SDL_CreateRenderer");
    const double from = msSinceLaunch();
    SDL_Renderer* made = real(window, index, flags);
    step("renderer", from, msSinceLaunch());
    return made;
}

_TTF_Font* TTF_OpenFont(const char* file, int ptsize) {
    static auto real = next<_TTF_Font* (*)(const char*, int)>("TTF_OpenFont");
    const double from = msSinceLaunch();
    _TTF_Font* made = real(file, ptsize);
    step("font", from, msSinceLaunch());
    return made;
}

// Called on several threads at once (pictures drawn in bands).
SDL_Surface* IMG_LoadSizedSVG_RW(SDL_RWops* src, int width, int height) {
    static auto real = next<SDL_Surface* (*)(SDL_RWops*, int, int)>("IMG_LoadSizedSVG_RW");
    const double from = msSinceLaunch();
    SDL_Surface* made = real(src, width, height);
    svgMicros += static_cast<long long>((msSinceLaunch() - from) * 1000);
    ++svgCount;
    return made;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto real = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    static int presented = 0;
    const double from = msSinceLaunch();
    real(renderer);
    if (presented++ > 0) return;
    const double to = msSinceLaunch();
    step("present", from, to);
    std::fprintf(stderr, "probe: svg %.2f ms in %d rasterisations\n", svgMicros / 1000.0,
                 svgCount.load());
    std::fprintf(stderr, "probe: first present %.2f ms\n", to);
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
    const SDL_AudioSpec* opened = obtained ? obtained : desired;
    std::fprintf(stderr, "probe: audio open %.2f ms, %d Hz, %d channels, %d bits\n",
                 msSinceLaunch(), opened->freq, opened->channels,
                 SDL_AUDIO_BITSIZE(opened->format));
    std::fflush(stderr);
    return id;
}
}
