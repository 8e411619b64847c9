#include "app/web_board.hpp"

#include <emscripten.h>

#include <cstdio>
#include <random>

#include "app/board_switches.hpp"
#include "app/web_watch.hpp"
#include "engine/base/log.hpp"
#include "engine/engine.hpp"
#include "engine/platform/web/web_fetch.hpp"
#include "engine/platform/web/web_platform.hpp"
#include "engine/sdk/board/online_sdks.hpp"

#ifndef PAPERDOOR_BOARD_URL
#define PAPERDOOR_BOARD_URL ""
#endif

// clang-format off
// `?board=URL` is for a page served from this machine (tests, a board of one's own): a page on
// the web plays on the board it was built for, whatever a link to it says.
EM_JS(void, paperdoor_page_board, (char* out, int size), {
    var h = window.location.hostname, url = "";
    if (h === "127.0.0.1" || h === "localhost" || h === "[::1]") url = new URLSearchParams(window.location.search).get("board") || "";
    stringToUTF8(url, out, size);
});
// clang-format on

namespace app {

namespace {

constexpr const char* kStorage = "paperdoor.board";           // the page's storage keys begin so
constexpr const char* kRecordingFile = "/board-session.rec";  // in the page's memory
// The page's storage holds a few megabytes in all, the store beside it.
constexpr std::size_t kQueueCapBytes = std::size_t{2} << 20;

}  // namespace

std::string WebBoard::address() {
    char buf[1024];
    paperdoor_page_board(buf, sizeof buf);
    std::string given = buf;
    bool ok = given.rfind("http://", 0) == 0 || given.rfind("https://", 0) == 0;
    for (char c : given) ok = ok && c > ' ' && c < 127;
    return ok ? given : PAPERDOOR_BOARD_URL;
}

namespace {

// The keys of one board: a player's id and secret go to the board that issued them only.
std::string storageFor(const std::string& url) {
    return std::string(kStorage) + " " + url;
}

}  // namespace

std::unique_ptr<WebBoard> WebBoard::open(eng::Engine& engine) {
    const std::string url = address();
    if (url.empty()) return nullptr;
    if (engine.prefs().getInt(kBoardSwitchKey, 0) == 1)
        return std::make_unique<WebBoard>(engine, url);
    const std::string queue = storageFor(url) + " queue";
    engine.services().onlineBoard = [queue](bool on) {
        if (!on) eng::webStorageRemove(queue);
    };
    return nullptr;
}

WebBoard::WebBoard(eng::Engine& engine, const std::string& url) : engine_(engine) {
    eng::board::BoardConfig config;
    config.url = url;
    config.folder = storageFor(url);
    config.queueCapBytes = kQueueCapBytes;
    config.send = [](const eng::board::HttpRequest& r, eng::board::BoardConfig::HttpDone done) {
        eng::WebExchange e{r.method,         r.url,      r.body, r.contentType, r.bearer,
                           r.timeoutSeconds, r.keepalive};
        eng::webFetch(e, [done = std::move(done)](int status, long retryAfter, std::string body) {
            done({status, std::move(body), retryAfter});
        });
    };
    eng::Prefs::Storage storage = eng::webPrefsStorage(config.folder);
    config.read = storage.read;
    config.write = [write = storage.write](const std::string& key, const std::string& text) {
        if (!text.empty()) return write(key, text);
        eng::webStorageRemove(key);
        return true;
    };
    auto sdks = std::make_unique<eng::board::OnlineSdks>(engine.world(), engine.input(), "",
                                                         std::move(config));
    sdks_ = sdks.get();
    // Watch opens the page again to play the run (app/web_watch.hpp).
    sdks->setWatchSession([](long session, int level) { webOpenWatch(session, level); });
    // No ad network is configured in this build (see web_main.cpp).
    sdks_->local().setAdsShown(false);
    engine.setSdks(std::move(sdks));
    plugBoardSwitches(engine, sdks_->client());
    std::random_device rd;
    char tag[24];
    std::snprintf(tag, sizeof tag, "%08x%08x", rd(), rd());
    session_ = tag;
    eng::webOnHidden([this] {
        queueNow();
        sdks_->client().flush();
    });
}

void WebBoard::start(std::uint32_t seed, Recorder* given) {
    recorder_ = given;
    if (!recorder_) {
        own_ = std::make_unique<Recorder>(engine_, kRecordingFile, seed);
        recorder_ = own_.get();
    }
    recorder_->afterFrame = [this] {
        if (clears_.cleared()) queueNow();
    };
}

void WebBoard::recorderGone() {
    if (recorder_ && recorder_ != own_.get()) recorder_ = nullptr;
}

void WebBoard::queueNow() {
    // A page being hidden says so twice (hidden, then gone): one copy of the same frames.
    if (!recorder_ || recorder_->frames() == 0 || recorder_->frames() == queuedFrames_) return;
    queuedFrames_ = recorder_->frames();
    std::string text = recorder_->snapshot();
    if (!text.empty()) sdks_->client().queueSession(session_, std::move(text));
}

}  // namespace app
