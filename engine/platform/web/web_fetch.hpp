#pragma once
// The page's HTTP: the browser's fetch, started at once and answered from its event loop.
#include <functional>
#include <string>

namespace eng {

/// One exchange through the page's fetch.
struct WebExchange {
    std::string method = "GET", url, body, contentType;
    std::string bearer;  // "Authorization: Bearer ..." when not empty
    long timeoutSeconds = 20;
    bool keepalive = false;  // the browser finishes it after the page has gone (small bodies only)
};

/// Sends `e`; `done(status, retryAfter, body)` runs once it is over, between frames (status 0:
/// no answer, refused by the browser or timed out; retryAfter -1 when the answer had none).
void webFetch(const WebExchange& e, std::function<void(int, long, std::string)> done);

/// Removes `key` from the page's local storage (where the storage can be used).
void webStorageRemove(const std::string& key);

/// Runs `fn` when the page is being hidden or closed (the page may be gone after it).
void webOnHidden(std::function<void()> fn);

}  // namespace eng
