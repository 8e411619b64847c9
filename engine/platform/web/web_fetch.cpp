/*
 * Joins C++ callers to the browser's fetch, local storage and page-hiding events. webFetch files
 * the callback under a new id and starts the request; when it ends, the script leaves the text in
 * a Module slot and calls paperdoor_fetch_done, which copies the text out and runs the callback.
 */
#include "engine/platform/web/web_fetch.hpp"

#include <emscripten.h>

#include <map>
#include <utility>

// The JavaScript keeps its own layout (the C++ formatter would break "===").
// clang-format off
// Every name a browser gives is quoted: the page's script is minified whole.
EM_JS(void, paperdoor_fetch, (int id, const char* method, const char* url, const char* body, const char* type, const char* bearer, int timeoutMs, int keepalive), {
    var text = UTF8ToString(body), headers = {}, t = UTF8ToString(type), b = UTF8ToString(bearer);
    if (t) headers['Content-Type'] = t;
    if (b) headers['Authorization'] = "Bearer " + b;
    var ctl = new AbortController();
    var timer = setTimeout(function() { ctl['abort'](); }, timeoutMs);
    function over(status, retry, got) {
        // The timer runs until the body has been read too, so a slow body can also be aborted,
        // ending as status 0.
        clearTimeout(timer);
        // One slot serves all exchanges: it is filled and emptied within the same synchronous
        // call, so answers can't mix.
        Module['paperdoorFetched'] = got;
        Module['_paperdoor_fetch_done'](id, status, retry, lengthBytesUTF8(got));
    }
    var init = {'method': UTF8ToString(method), 'headers': headers, 'signal': ctl['signal'], 'credentials': "omit", 'cache': "no-store",
                'keepalive': !!keepalive && text.length < 60000};
    if (text) init['body'] = text;
    fetch(UTF8ToString(url), init).then(function(r) {
        return r['text']().then(function(got) {
            var ra = r['headers']['get']("Retry-After");
            // Only a numeric Retry-After is passed on: "120" gives 120, a date is not a number and
            // gives -1.
            return [r['status'], ra === null || isNaN(+ra) ? -1 : +ra, got];
        });
    }).then(function(a) { over(a[0], a[1], a[2]); }, function() { over(0, -1, ""); });
});
EM_JS(void, paperdoor_fetched, (char* out, int size), {
    stringToUTF8(Module['paperdoorFetched'] || "", out, size);
    Module['paperdoorFetched'] = "";
});
EM_JS(void, paperdoor_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});
// "visibilitychange" to hidden comes when the tab goes to the background and when it is closed;
// "pagehide" where a browser leaves the first one out.
EM_JS(void, paperdoor_on_hidden, (), {
    function gone() { Module['_paperdoor_page_hidden'](); }
    document.addEventListener("visibilitychange", function() { if (document.visibilityState === "hidden") gone(); });
    window.addEventListener("pagehide", gone);
});
// clang-format on

namespace {

std::map<int, std::function<void(int, long, std::string)>> g_exchanges;
std::function<void()> g_hidden;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void paperdoor_fetch_done(int id, int status, int retryAfter,
                                                          int length) {
    auto it = g_exchanges.find(id);
    // One byte extra for the terminator stringToUTF8 writes: a length of 5 needs 6 bytes, cut back
    // to 5 below.
    std::string body(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    paperdoor_fetched(body.data(), length + 1);
    body.resize(body.size() - 1);
    if (it == g_exchanges.end()) return;
    auto done = std::move(it->second);
    // The entry goes before the callback runs, so the callback can start another webFetch with its
    // own exchange already off the map.
    g_exchanges.erase(it);
    done(status, retryAfter, std::move(body));
}

extern "C" EMSCRIPTEN_KEEPALIVE void paperdoor_page_hidden() {
    if (g_hidden) g_hidden();
}

namespace eng {

void webFetch(const WebExchange& e, std::function<void(int, long, std::string)> done) {
    static int last = 0;
    const int id = ++last;
    g_exchanges[id] = std::move(done);
    // The script copies the strings before this returns, so `e` need not outlive the call.
    paperdoor_fetch(id, e.method.c_str(), e.url.c_str(), e.body.c_str(), e.contentType.c_str(),
                    e.bearer.c_str(), static_cast<int>(e.timeoutSeconds * 1000), e.keepalive);
}

void webStorageRemove(const std::string& key) {
    paperdoor_storage_remove(key.c_str());
}

// A later function replaces the one set, without adding the listeners again. Closing the page can
// raise both events, so `fn` must bear running twice.
void webOnHidden(std::function<void()> fn) {
    if (!g_hidden) paperdoor_on_hidden();
    g_hidden = std::move(fn);
}

}  // namespace eng
