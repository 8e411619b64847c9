#include "app/web_watch.hpp"

#include <emscripten.h>

#include <memory>

#include "app/record.hpp"
#include "app/watch_overlay.hpp"
#include "engine/base/log.hpp"
#include "engine/engine.hpp"
#include "engine/platform/web/web_fetch.hpp"
#include "engine/platform/web/web_platform.hpp"

// clang-format off
// 0 unless the page's address asks for a session (digits only); `level` beside it (0 for none).
EM_JS(double, paperdoor_watch_param, (const char* what), {
    var v = new URLSearchParams(window.location.search).get(UTF8ToString(what)) || "";
    return /^[0-9]{1,15}$/.test(v) ? +v : 0;
});
// The game's page again, in place of this one: the same address without the watching.
EM_JS(void, paperdoor_watch_leave, (), {
    var u = new URL(window.location.href);
    u.searchParams['delete']("watch");
    u.searchParams['delete']("level");
    window.location.replace(u.toString());
});
// The page opened again for watching (a recording of the game's own, ?record, stays behind).
EM_JS(void, paperdoor_watch_open, (double session, int level), {
    var u = new URL(window.location.href);
    u.searchParams['delete']("record");
    u.searchParams['set']("watch", String(session));
    u.searchParams['set']("level", String(level));
    window.location.assign(u.toString());
});
// clang-format on

namespace app {

namespace {

constexpr const char* kAssets = "/assets";  // packed into the page's data file

// Everything lives for as long as the page: the frame callback keeps using it.
struct Watching {
    std::unique_ptr<Playback> playback;
    std::unique_ptr<eng::WebPlatform> platform;
    std::unique_ptr<WatchOverlay> overlay;
    bool closing = false, over = false;
    double due = 0;  // seconds of recorded frames owed to the picture
};
Watching* g_watching = nullptr;

void leave(const std::string& why) {
    if (!why.empty()) eng::logInfo("watch: " + why);
    paperdoor_watch_leave();
}

void play(std::string text, int level) {
    auto* w = new Watching;
    g_watching = w;
    w->playback = std::make_unique<Playback>(text, kAssets);
    if (!w->playback->ok()) return leave("the run cannot be played: " + w->playback->error());
    // The run from its level's start, as it was played then (the frames before it unseen).
    if (level > 0 && !w->playback->skipTo(level))
        return leave("the run never reaches level " + std::to_string(level));
    eng::Engine& engine = w->playback->engine();
    std::string error;
    w->platform = eng::WebPlatform::open(engine, error);
    if (!w->platform) return leave(error);
    w->overlay = std::make_unique<WatchOverlay>(engine.world(), w->closing);
    w->overlay->light(engine.input());
    w->platform->watchWith(
        [w](const SDL_Event& e, int width, int height) {
            const bool back = e.type == SDL_KEYDOWN &&
                              (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK);
            float x = -1, y = -1;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
            if (e.type == SDL_FINGERDOWN)
                x = e.tfinger.x * static_cast<float>(width),
                y = e.tfinger.y * static_cast<float>(height);
            if (back || (x >= 0 && w->overlay->onClose(x, y))) w->closing = true;
        },
        [w](float seconds) {
            if (w->closing) {
                w->closing = false;
                w->over = true;
                return leave("");
            }
            if (w->over) return;
            // One recorded frame each 1/60 s, as it was played, whatever the screen's rate.
            w->due += seconds;
            for (int n = 0; w->due >= kRecordingFrame * 0.5f && n < 4; ++n) {
                w->due -= kRecordingFrame;
                if (!w->playback->step()) {
                    w->over = true;  // the last picture stays, with Close
                    break;
                }
                w->overlay->light(w->playback->engine().input());
            }
        });
    w->platform->start();
}

}  // namespace

long webWatchAsked() {
    return static_cast<long>(paperdoor_watch_param("watch"));
}

void webWatch(long session, const std::string& board) {
    const int level = static_cast<int>(paperdoor_watch_param("level"));
    if (board.empty()) return leave("no board to watch from");
    eng::WebExchange e;
    e.url = board + "/v1/sessions/" + std::to_string(session) + "/recording";
    eng::webFetch(e, [level](int status, long, std::string body) {
        if (status != 200)
            return leave("the board has no such run (" + std::to_string(status) + ")");
        play(std::move(body), level);
    });
}

void webOpenWatch(long session, int level) {
    paperdoor_watch_open(static_cast<double>(session), level);
}

}  // namespace app
