#pragma once
// The board's HTTP API (docs/board-api.md), on cpp-httplib.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store.hpp"
#include "server/upload_check.hpp"

namespace httplib {
class Server;
}

namespace board {

/// Token buckets per key ("upload ip 10.0.0.1", "upload player ab12..."): `rate` a second,
/// up to `burst` at once.
class RateLimiter {
public:
    /// 0 when allowed; otherwise the seconds to wait (for Retry-After).
    int take(const std::string& key, double rate, double burst);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    std::mutex mutex_;
    std::map<std::string, Bucket> buckets_;
};

struct ApiConfig {
    double readRate = 200, readBurst = 400;         // board and session reads, per address
    double uploadRate = 0.5, uploadBurst = 20;      // per player (and 4x that per address)
    double writeRate = 2, writeBurst = 20;          // names and reports, per player
    double registerRate = 0.2, registerBurst = 10;  // per address
    bool behindProxy = false;                       // the address is the proxy's X-Real-IP header
    /// Pages (scheme://host[:port]) whose scripts may call the API from a browser; "*" any.
    std::vector<std::string> corsOrigins;
};

class Api {
public:
    Api(Store& store, BuildInfo build, ApiConfig config);
    ~Api();
    /// Serves until stop(); false when the address cannot be bound.
    bool listen(const std::string& host, int port);
    /// Binds to a free port on `host`; the port, or -1.
    int bindAny(const std::string& host);
    bool bindTo(const std::string& host, int port);
    void serveBound();
    void stop();
    bool serving() const;
    /// Called after each accepted upload (wakes the verifiers).
    std::function<void()> onUpload;

private:
    void routes();
    Store& store_;
    BuildInfo build_;
    ApiConfig config_;
    RateLimiter limiter_;
    std::unique_ptr<httplib::Server> http_;
};

}  // namespace board
