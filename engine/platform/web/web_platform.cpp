#include "engine/platform/web/web_platform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.hpp"
#include "engine/base/log.hpp"
#include "engine/engine.hpp"
#include "engine/platform/sdl/open_link.hpp"
#include "engine/platform/web/web_audio.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_system.hpp"

// The page side. The back gesture (and a phone's back button) is a step back in the tab's
// history: one entry of our own is kept on top, so each step back lands here as a back press
// instead of leaving the page.
// The JavaScript below keeps its own layout (the C++ formatter would break "===").
// clang-format off
// In full screen the first back gesture is the browser's own: it leaves full screen (a phone's
// browser does so without telling the page; where the step back reaches the page instead, the
// page leaves full screen itself), and only the next one reaches the game.
EM_JS(void, paperdoor_install_back, (), {
    Module['paperdoorBack'] = 0;
    Module['paperdoorOnPop'] = function() {
        window.history.pushState({'paperdoor' : 1}, "");
        if (document['fullscreenElement']) {
            document['exitFullscreen']().catch(function() {});
            return;
        }
        Module['paperdoorBack']++;
    };
    if (!window.history.state || !window.history.state['paperdoor']) window.history.pushState({'paperdoor' : 1}, "");
    window.addEventListener("popstate", Module['paperdoorOnPop']);
});
// Full screen on a tap on Play (the request must come from the tap itself, so it is made here,
// on the page, not from the frame): unless the player turned it off in the options ("fullscreen
// 0" in the stored settings), the page asks for full screen and, where the browser allows, locks
// the orientation the phone is held in. A refusal changes nothing: the game goes on as it was.
EM_JS(void, paperdoor_install_fullscreen, (), {
    function wanted() {
        try {
            var text = "\n" + (window.localStorage.getItem("paperdoor.prefs") || "") + "\n";
            return text.indexOf("\nfullscreen 0\n") < 0;
        } catch (e) {
            return true;
        }
    }
    function onPlay(x, y) {
        var page = JSON.parse(UTF8ToString(Module['_paperdoor_describe_ui']()));
        return page['elements'].some(function(e) {
            return e['name'] === "Play" && e['tap'] && x >= e['x'] && x <= e['x'] + e['w'] && y >= e['y'] && y <= e['y'] + e['h'];
        });
    }
    function ask(x, y) {
        var root = document.documentElement;
        if (document['fullscreenElement'] || !root['requestFullscreen'] || !wanted() || !onPlay(x, y)) return;
        var orientation = window.screen['orientation'];
        var held = orientation && String(orientation['type']).indexOf("portrait") === 0 ? "portrait" : "landscape";
        root['requestFullscreen']({'navigationUI' : "hide"}).then(function() {
            console.log("web: full screen");
            if (orientation && orientation['lock']) return orientation['lock'](held).catch(function() {});
        }).catch(function(e) { console.log("web: full screen refused (" + e.message + ")"); });
    }
    var canvas = Module['canvas'];
    canvas.addEventListener("touchend", function(e) {
        var r = canvas.getBoundingClientRect(), t = e.changedTouches[0];
        if (t) ask(t.clientX - r.left, t.clientY - r.top);
    });
    canvas.addEventListener("mouseup", function(e) {
        var r = canvas.getBoundingClientRect();
        ask(e.clientX - r.left, e.clientY - r.top);
    });
});
// After the page was hidden the game waits, frozen, behind "Tap to continue"; the tap (or a
// key) takes the screen away and lets the sound go on, which a browser allows only from a
// player's own gesture.
EM_JS(void, paperdoor_install_resume, (), {
    var screenEl = document.getElementById("resume");
    if (!screenEl) return;
    Module['paperdoorResumed'] = 0;
    function go(e) {
        if (screenEl.hidden) return;
        if (e) e.preventDefault();
        screenEl.hidden = true;
        var audio = Module['paperdoorAudio'];
        if (audio) {
            audio['off'] = false;
            audio['ctx']['resume']().catch(function() {});
        }
        Module['paperdoorResumed'] = 1;
    }
    screenEl.addEventListener("touchend", go);
    screenEl.addEventListener("click", go);
    window.addEventListener("keydown", function(e) { if (!screenEl.hidden) go(e); }, true);
});
EM_JS(int, paperdoor_show_resume, (int show), {
    var screenEl = document.getElementById("resume");
    if (!screenEl) return 0;
    if (show) {
        Module['paperdoorResumed'] = 0;
        screenEl.hidden = false;
    }
    var resumed = Module['paperdoorResumed'] | 0;
    Module['paperdoorResumed'] = 0;
    return resumed;
});
EM_JS(int, paperdoor_take_back, (), {
    var n = Module['paperdoorBack'] | 0;
    Module['paperdoorBack'] = 0;
    return n;
});
EM_JS(void, paperdoor_show_ended, (), {
    window.removeEventListener("popstate", Module['paperdoorOnPop']);
    var ended = document.getElementById("ended");
    if (ended) ended.hidden = false;
    Module['canvas'].style.visibility = "hidden";
});
EM_JS(void, paperdoor_audio, (int on), {
    var audio = Module['paperdoorAudio'];
    if (!audio) return;
    audio['off'] = !on;  // no touch wakes it meanwhile (web_audio.cpp)
    if (on) audio['ctx']['resume']().catch(function() {}); else audio['ctx']['suspend']();
});
// Counts drawn frames and notes when the first one was shown and how large the program's memory
// is (it only grows), for the page's own checks. The first takes the loading screen away and
// lets the page fetch what can wait (web/shell.html).
EM_JS(void, paperdoor_frame_shown, (), {
    if (!Module['paperdoorFrames']) {
        Module['paperdoorFirstFrameMs'] = performance.now();
        var loading = document.getElementById("loading");
        // Behind the canvas now, not hidden: the browser's measure of the largest paint stays
        // the loading screen's title (a canvas is never counted).
        if (loading) loading.style.zIndex = "0";
        if (window['paperdoorShown']) window['paperdoorShown']();
    }
    Module['paperdoorFrames'] = (Module['paperdoorFrames'] | 0) + 1;
    Module['paperdoorHeapBytes'] = HEAP8.length;
});
// Notes when start-up reached a step (performance.now(), in ms since the page was opened).
EM_JS(void, paperdoor_mark, (const char* what), {
    if (!Module['paperdoorMarks']) Module['paperdoorMarks'] = {};
    Module['paperdoorMarks'][UTF8ToString(what)] = performance.now();
});
EM_JS(void, paperdoor_open_tab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});
// Local storage throws where it is refused (private modes, blocked cookies): -2 then, -1 for
// no text under the key, else the text's length in bytes.
EM_JS(int, paperdoor_storage_length, (const char* key), {
    try {
        var t = window.localStorage.getItem(UTF8ToString(key));
        return t === null ? -1 : lengthBytesUTF8(t);
    } catch (e) {
        return -2;
    }
});
EM_JS(void, paperdoor_storage_copy, (const char* key, char* out, int size), {
    var t = "";
    try {
        t = window.localStorage.getItem(UTF8ToString(key)) || "";
    } catch (e) {
    }
    stringToUTF8(t, out, size);
});
EM_JS(int, paperdoor_storage_write, (const char* key, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

namespace eng {

namespace {

WebPlatform* g_page = nullptr;  // the one the page's inspection below reads

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;
constexpr const char* kCanvas = "#canvas";
constexpr float kNominalFrame = 1.0f / 60.0f;
// A longer gap between two frames (the tab in the background, a debugger) is not game time.
constexpr double kLongestFrameMs = 250;

void cssSize(double& w, double& h) {
    if (emscripten_get_element_css_size(kCanvas, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1 ||
        h < 1)
        w = 1280, h = 720;
}

bool isPlayerInput(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
        case SDL_CONTROLLERBUTTONDOWN: return true;
        default: return false;
    }
}

}  // namespace

void WebPlatform::canvasPixels(double cssW, double cssH, double ratio, int& w, int& h) {
    cssW = std::max(cssW, 1.0);
    cssH = std::max(cssH, 1.0);
    double scale = std::max(ratio, 0.5);
    double pixels = cssW * cssH * scale * scale;
    if (pixels > static_cast<double>(kMaxPixels))
        scale = std::sqrt(static_cast<double>(kMaxPixels) / (cssW * cssH));
    w = std::max(1, static_cast<int>(std::lround(cssW * scale)));
    h = std::max(1, static_cast<int>(std::lround(cssH * scale)));
}

std::unique_ptr<WebPlatform> WebPlatform::open(Engine& engine, std::string& error) {
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return nullptr;
    }
    double cw, ch;
    cssSize(cw, ch);
    int w, h;
    canvasPixels(cw, ch, emscripten_get_device_pixel_ratio(), w, h);
    // The picture is drawn back to front in 2D: no depth buffer, which at a phone's pixel size
    // is megabytes to clear every frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // No high-DPI flag: the canvas is sized in real pixels by hand, so SDL's points are pixels.
    // A GL window from the start, or the renderer makes the window again.
    SDL_Window* window = SDL_CreateWindow("paperdoor", 0, 0, w, h, SDL_WINDOW_OPENGL);
    if (!window) {
        error = std::string("cannot use the page's canvas: ") + SDL_GetError();
        SDL_QuitSubSystem(kSubsystems);
        return nullptr;
    }
    std::unique_ptr<WebPlatform> p(new WebPlatform(engine, window));
    if (!p->makeRenderer()) {
        error = std::string("cannot draw on the canvas: ") + SDL_GetError();
        return nullptr;
    }
    return p;
}

WebPlatform::WebPlatform(Engine& engine, SDL_Window* window)
    : engine_(engine),
      window_(window),
      ui_(engine.system<UiSystem>()),
      pointers_(ui_),
      input_(engine.input()) {
    g_page = this;
    input_.setPointerSink(pointers_.sink());
    engine_.services().openLink = [this](const std::string& url) { return openLink(url); };
    engine_.services().fullScreenSwitch = true;
    paperdoor_install_back();
    paperdoor_install_fullscreen();
    paperdoor_install_resume();
    emscripten_set_visibilitychange_callback(
        this, true, [](int, const EmscriptenVisibilityChangeEvent* e, void* self) -> EM_BOOL {
            auto* p = static_cast<WebPlatform*>(self);
            if (e->hidden && !p->hidden_) {
                p->input_.releaseAll();
                paperdoor_audio(0);
                // Back from the background, the game waits for a tap (nothing runs meanwhile).
                p->waitingForTap_ = true;
            }
            p->hidden_ = e->hidden;
            if (!e->hidden && p->waitingForTap_) paperdoor_show_resume(1);
            return false;
        });
    emscripten_set_webglcontextlost_callback(
        kCanvas, this, true, [](int, const void*, void* self) -> EM_BOOL {
            static_cast<WebPlatform*>(self)->contextLost_ = true;
            return true;  // the browser only restores a context whose loss was handled
        });
    emscripten_set_webglcontextrestored_callback(
        kCanvas, this, true, [](int, const void*, void* self) -> EM_BOOL {
            auto* p = static_cast<WebPlatform*>(self);
            p->dropRenderer();
            if (p->makeRenderer()) {
                p->contextLost_ = false;
                emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
            } else
                logError(std::string("web: cannot draw again after losing the canvas: ") +
                         SDL_GetError());
            p->clockReset_ = true;
            return true;
        });
}

WebPlatform::~WebPlatform() {
    if (g_page == this) g_page = nullptr;
    engine_.services().openLink = [](const std::string&) { return false; };
    engine_.services().fullScreenSwitch = false;
    dropRenderer();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(kSubsystems);
}

bool WebPlatform::makeRenderer() {
    // With vsync SDL keeps the loop on the browser's animation frames; without it SDL would
    // switch a running loop to a busy timer.
    sdlRenderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) return false;
    renderer_ = std::make_unique<Renderer>(sdlRenderer_, engine_.config().assets);
    // Until the first pictures are up, big drawings (a backdrop larger than the screen) are
    // drawn at half size and stretched: a quarter of the work on the way to the first picture.
    if (drafts_) renderer_->art().setDraftAbove(kMaxPixels / 4);
    renderSystem_ = std::make_unique<RenderSystem>(engine_.world(), renderer_.get());
    engine_.addSystem(renderSystem_.get());
    return true;
}

void WebPlatform::dropRenderer() {
    if (renderSystem_) engine_.removeSystem(renderSystem_.get());
    renderSystem_.reset();
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
}

void WebPlatform::run() {
    emscripten_set_main_loop_arg(&WebPlatform::frame, this, 0, true);
    std::abort();  // not reached: the browser calls frame() from now on
}

void WebPlatform::start() {
    emscripten_set_main_loop_arg(&WebPlatform::frame, this, 0, false);
}

void WebPlatform::watchWith(WatchEvents events, std::function<void(float)> step) {
    watchEvents_ = std::move(events);
    watchStep_ = std::move(step);
}

void WebPlatform::frame(void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    if (p->drafts_ && p->shown_ >= 2 && p->renderer_) {
        // The first pictures are up: the backdrops are drawn again, sharp, as they are next
        // drawn.
        p->drafts_ = false;
        p->renderer_->art().setDraftAbove(0);
    }
    if (p->later_ && p->shown_ >= 2) {
        auto job = std::move(p->later_);
        p->later_ = nullptr;
        job();
        p->clockReset_ = true;
    }
    if (p->watchStep_) {
        if (p->pollEvents() != Events::Run) return;
        p->watchStep_(p->frameSeconds());
        p->present();
        return;
    }
    if (frameStep(p->engine_, *p) != FrameResult::Stop) return;
    emscripten_cancel_main_loop();
    paperdoor_audio(0);
    paperdoor_show_ended();
    logInfo("web: the game has ended");
}

void WebPlatform::fitCanvas() {
    double cw, ch;
    cssSize(cw, ch);
    int w, h, now_w, now_h;
    canvasPixels(cw, ch, emscripten_get_device_pixel_ratio(), w, h);
    SDL_GetWindowSize(window_, &now_w, &now_h);
    if (w != now_w || h != now_h) SDL_SetWindowSize(window_, w, h);
}

void WebPlatform::handle(const SDL_Event& e) {
    if (!played_ && isPlayerInput(e)) {
        // Browsers let a page make sound only once the player has touched or pressed something.
        played_ = true;
        if (auto* audio = engine_.system<AudioSystem>()) audio->openDevice(*this);
    }
    if (watchEvents_) {
        int w, h;
        SDL_GetWindowSize(window_, &w, &h);
        watchEvents_(e, w, h);
    } else {
        input_.handle(e);
    }
}

Platform::Events WebPlatform::pollEvents() {
    for (int n = paperdoor_take_back(); n > 0; --n) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_AC_BACK;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    SDL_Event e;
    if (waitingForTap_ && !hidden_) {
        if (paperdoor_show_resume(0)) {
            waitingForTap_ = false;
            clockReset_ = true;
            logInfo("web: the game goes on");
        } else {
            // Frozen: what arrives meanwhile (the key that continues, a back step) is not
            // for the game.
            while (SDL_PollEvent(&e)) {
            }
            return Events::Skip;
        }
    }
    while (SDL_PollEvent(&e)) handle(e);
    if (hidden_ || waitingForTap_ || contextLost_ || !renderer_) return Events::Skip;

    fitCanvas();
    // A run watched plays on the screen it was recorded on (its pointers are that screen's).
    if (watchStep_) return Events::Run;
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    input_.setWindowSize(w, h, w, h);
    // The on-screen controls sit at the window's edges, whatever the picture's letterbox.
    pointers_.setViewport({0, 0, w, h});
    return Events::Run;
}

float WebPlatform::frameSeconds() {
    double now = emscripten_get_now();
    double ms = now - lastFrameMs_;
    lastFrameMs_ = now;
    if (clockReset_ || ms <= 0 || ms > kLongestFrameMs) {
        clockReset_ = false;
        return kNominalFrame;
    }
    return static_cast<float>(ms / 1000.0);
}

void WebPlatform::present() {
    SDL_RenderPresent(sdlRenderer_);
    paperdoor_frame_shown();
    if (shown_ < 2) ++shown_;
}

std::string WebPlatform::describeUi() const {
    double cw, ch;
    cssSize(cw, ch);
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    // Window pixels → the page's CSS pixels, where a finger lands.
    double sx = cw / std::max(w, 1), sy = ch / std::max(h, 1);
    std::vector<UiElement> elements;
    if (ui_) ui_->collectElements(elements);
    nlohmann::json out = nlohmann::json::array();
    for (const UiElement& e : elements) {
        if (!e.object) continue;
        nlohmann::json item = {{"name", e.object->name()},
                               {"x", e.rect.x * sx},
                               {"y", e.rect.y * sy},
                               {"w", e.rect.w * sx},
                               {"h", e.rect.h * sy}};
        // The point nearest the middle where a finger reaches this element's control.
        Vec2 c = e.rect.centre();
        for (int ring = 0; ring <= 4 && !item.contains("tap"); ++ring)
            for (int i = -ring; i <= ring && !item.contains("tap"); ++i)
                for (int j = -ring; j <= ring; ++j) {
                    Vec2 p{c.x + e.rect.w * 0.1f * static_cast<float>(i),
                           c.y + e.rect.h * 0.1f * static_cast<float>(j)};
                    Control* hit = ui_->hitTest(p);
                    if (hit && hit->object() == e.object->ref()) {
                        item["tap"] = {p.x * sx, p.y * sy};
                        break;
                    }
                }
        if (auto* label = e.object->get<Label>()) item["text"] = label->text;
        out.push_back(std::move(item));
    }
    nlohmann::json page = {{"canvas", {w, h}}, {"elements", out}};
    // Where the character and the paper are in the world, as a player sees them.
    for (const char* tag : {"player", "paper"})
        if (Ref o = engine_.world().findByTag(tag)) {
            Vec3 p = o->position();
            page[tag] = {p.x, p.y};
        }
    return page.dump();
}

std::unique_ptr<AudioBackend> WebPlatform::openAudioDevice(std::string& error) {
    return WebAudioDevice::open(error);
}

bool WebPlatform::openLink(const std::string& url) {
    std::string error;
    if (!linkAllowed(url, error)) {
        logError(error);
        return false;
    }
    paperdoor_open_tab(url.c_str());
    return true;
}

void webMark(const char* what) {
    paperdoor_mark(what);
}

Prefs::Storage webPrefsStorage(const std::string& key) {
    return {key,
            [](const std::string& k, std::string& text) {
                int n = paperdoor_storage_length(k.c_str());
                if (n == -2) return false;
                text.clear();
                if (n > 0) {
                    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
                    paperdoor_storage_copy(k.c_str(), buf.data(), n + 1);
                    text.assign(buf.c_str(), static_cast<std::size_t>(n));
                }
                return true;
            },
            [](const std::string& k, const std::string& text) {
                return paperdoor_storage_write(k.c_str(), text.c_str()) != 0;
            }};
}

}  // namespace eng

// What the page shows, for the browser test: every UI element on screen with its rectangle in
// CSS pixels, where a finger reaches its control ("tap", when it has one), label texts, and the
// world positions of the character and the paper.
extern "C" EMSCRIPTEN_KEEPALIVE const char* paperdoor_describe_ui() {
    static std::string text;
    text = eng::g_page ? eng::g_page->describeUi() : "{}";
    return text.c_str();
}

// The character's x in world units (NaN when there is none): cheap enough to poll every
// millisecond, so the browser test can time its touches by where the character is.
extern "C" EMSCRIPTEN_KEEPALIVE double paperdoor_player_x() {
    eng::Ref player = eng::g_page ? eng::g_page->engine().world().findByTag("player") : eng::Ref{};
    return player ? player->position().x : std::nan("");
}
