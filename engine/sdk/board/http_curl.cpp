// The desktop's HTTP: libcurl's easy interface, one exchange at a time on the calling worker.
#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/sdk/board/board_client.hpp"

namespace eng::board {

namespace {

// curl hands over the body in pieces without a closing zero, so the length comes from size * n.
// Returning fewer bytes than were given makes curl end the transfer with an error, and curlCall()
// then clears what had been collected.
std::size_t onBody(char* data, std::size_t size, std::size_t n, void* out) {
    auto* body = static_cast<std::string*>(out);
    // An answer far above anything the board sends is not read on.
    if (body->size() + size * n > (std::size_t{8} << 20)) return 0;
    body->append(data, size * n);
    return size * n;
}

// curl calls this with one header line at a time. "Retry-After: 120" gives 120, since strtol skips
// the blank after the 12 characters of the name. The date form gives no digits at that place, so
// end does not move and the value stays as it was. The name is lowered because header names ignore
// case.
std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* out) {
    auto* retryAfter = static_cast<long*>(out);
    std::string line(data, size * n);
    constexpr const char* kName = "retry-after:";
    if (line.size() > 12) {
        std::string head = line.substr(0, 12);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head == kName) {
            char* end = nullptr;
            long v = std::strtol(line.c_str() + 12, &end, 10);
            if (end != line.c_str() + 12 && v >= 0) *retryAfter = v;
        }
    }
    return size * n;
}

// A nonzero return makes curl abort the transfer; this is how a closing client ends an exchange
// early. Without a flag the transfer runs on.
int onProgress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* c = static_cast<const std::atomic<bool>*>(cancel);
    return c && c->load() ? 1 : 0;
}

// Blocks until the exchange is over. Both workers may come here at once, so the global setup goes
// through call_once and each call has a handle of its own. A method other than POST, PUT or DELETE
// goes out as curl's default, a GET.
HttpResponse curlCall(const HttpRequest& r) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpResponse a;
    CURL* c = curl_easy_init();
    if (!c) return a;
    curl_slist* headers = nullptr;
    std::string auth, type;
    if (!r.bearer.empty()) {
        auth = "Authorization: Bearer " + r.bearer;
        headers = curl_slist_append(headers, auth.c_str());
    }
    if (!r.contentType.empty()) {
        type = "Content-Type: " + r.contentType;
        headers = curl_slist_append(headers, type.c_str());
    }
    // A name with nothing after the colon removes a header curl would add itself; here that avoids
    // waiting for a "100 Continue" before a larger body is sent.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(c, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for timeouts, which do not go well with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, r.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(r.cancel));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &a.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &a.retryAfter);
    if (r.method == "POST" || r.method == "PUT" || r.method == "DELETE") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        if (r.method != "DELETE" || !r.body.empty()) {
            // curl does not copy the body, so r must outlive the transfer, as it does here. The
            // explicit size allows zero bytes in the body and makes an empty POST send a length of
            // 0.
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.body.data());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(r.body.size()));
        }
    }
    if (curl_easy_perform(c) == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        a.status = static_cast<int>(code);
    } else {
        // A transfer that broke off may have left part of a body; callers get none of it, and the
        // status keeps its default.
        a.body.clear();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return a;
}

}  // namespace

HttpCall defaultHttp() {
    return curlCall;
}

}  // namespace eng::board
