/*
 * Serves a leaderboard as JSON over HTTP: players register, rename themselves, report levels and
 * upload recordings, and anyone may read the boards and sessions. The constructor sets up the
 * server and its routes; the owner then calls listen, or binds first and calls serveBound.
 * Handlers share a few helper lambdas for credentials, rate limits and bodies; a helper that
 * refuses has already written the response, so the handler just returns. Lasting data goes through
 * the Store. Handlers run on several threads at once, so the rate limiter guards its buckets with
 * a mutex.
 */
#include "server/api.hpp"

#include <httplib.h>

#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "server/crypto.hpp"

namespace board {

using nlohmann::json;

// A token bucket per key: tokens come back at rate per second up to burst, and an allowed request
// takes one. Returns 0 when allowed, otherwise the whole seconds to wait. With rate 0.5 and burst
// 2, two requests at the same instant pass and a third is told ceil(1 / 0.5) = 2.
int RateLimiter::take(const std::string& key, double rate, double burst) {
    // No rate means no limit; this also keeps the division at the end away from zero.
    if (rate <= 0) return 0;
    // A steady clock, so setting the system time neither fills nor empties a bucket.
    auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    // The sweep walks the whole map while holding the lock, so it waits until there are very many
    // keys.
    if (buckets_.size() > 200000) {
        // Forget the buckets that have filled up again: they hold nothing.
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            double t = it->second.tokens +
                       std::chrono::duration<double>(now - it->second.at).count() * rate;
            // erase gives the next iterator, because the erased one can no longer be advanced.
            it = t >= burst ? buckets_.erase(it) : std::next(it);
        }
    }
    // A new key starts with a full burst; for a known key try_emplace changes nothing and fresh is
    // false.
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst, now});
    Bucket& b = it->second;
    if (!fresh) {
        // No timer fills the buckets: the time since the last call is turned into tokens here, and
        // min stops a long absence from saving up more than burst. The time must be moved on as
        // well, or the same seconds would count twice.
        b.tokens =
            std::min(burst, b.tokens + std::chrono::duration<double>(now - b.at).count() * rate);
        b.at = now;
    }
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    // The time until the missing part of a token is back, rounded up: with 0.25 tokens at rate
    // 0.5, 0.75 / 0.5 = 1.5 gives 2. It is at least 1, since 0 would read as allowed.
    return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / rate)));
}

namespace {

constexpr std::size_t kSmallBody = 1024;  // names and reports
// The boards route refuses larger numbers; it does not cut them down to these.
constexpr int kMaxTop = 100, kMaxAround = 10;

long nowSeconds() {
    return static_cast<long>(std::time(nullptr));
}

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void error(httplib::Response& res, int status, const std::string& code,
           const std::string& message) {
    answer(res, status, json{{"error", code}, {"message", message}});
}

json entryJson(const Entry& e) {
    json j{{"rank", e.rank},
           {"player", e.player},
           {"name", e.name},
           {"value", e.value},
           {"day", dayOf(e.at)}};
    // Parsed with exceptions off: malformed text gives a value that is not an object, and the
    // entry goes out without extras. A detail key with the name of a field above replaces that
    // field.
    json detail = json::parse(e.detail, nullptr, false);
    if (detail.is_object())
        for (auto& [k, v] : detail.items()) j[k] = v;
    return j;
}

}  // namespace

Api::Api(Store& store, BuildInfo build, ApiConfig config)
    : store_(store),
      build_(std::move(build)),
      config_(config),
      http_(std::make_unique<httplib::Server>()) {
    // This cap has to fit an upload; the routes for names and reports apply the much smaller
    // kSmallBody themselves.
    http_->set_payload_max_length(Limits::kMaxUploadBytes);
    http_->set_keep_alive_max_count(1000);
    http_->set_tcp_nodelay(true);
    // A thread serves one kept-alive connection at a time: enough of them that connections
    // beyond the count do not wait for one to close.
    http_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    // A client that stalls gives its thread back after ten seconds, so it cannot hold a place in
    // the pool for good.
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    routes();
}

// Defined where httplib.h is included, because deleting the server through http_ needs its full
// type.
Api::~Api() = default;

// Binds and serves in one call, and blocks the calling thread until stop.
bool Api::listen(const std::string& host, int port) {
    return http_->listen(host.c_str(), port);
}
// Returns the port the system chose, so the caller can learn it before serveBound starts
// answering.
int Api::bindAny(const std::string& host) {
    return http_->bind_to_any_port(host.c_str());
}
bool Api::bindTo(const std::string& host, int port) {
    return http_->bind_to_port(host.c_str(), port);
}
// Needs a successful bindAny or bindTo first, and blocks until stop, which therefore has to come
// from another thread.
void Api::serveBound() {
    http_->listen_after_bind();
}
bool Api::serving() const {
    return http_->is_running();
}
void Api::stop() {
    http_->stop();
}

// The handlers outlive this call, so they capture the helper lambdas by value; references to them
// would dangle.
void Api::routes() {
    // Any client can send X-Real-IP, and the address is part of the rate-limit keys, so the header
    // counts only when the configuration says a proxy is in front.
    auto address = [this](const httplib::Request& req) {
        if (config_.behindProxy && req.has_header("X-Real-IP"))
            return req.get_header_value("X-Real-IP");
        return req.remote_addr;
    };
    // 0 when allowed; otherwise the 429 is written.
    auto limited = [this](httplib::Response& res, const std::string& key, double rate,
                          double burst) {
        // Keys start with the kind of request, so one player's writes and uploads draw on separate
        // buckets, as do one address's reads and registrations.
        int wait = limiter_.take(key, rate, burst);
        if (wait == 0) return false;
        res.set_header("Retry-After", std::to_string(wait));
        error(res, 429, "rate-limited",
              "too many requests: try again in " + std::to_string(wait) + " s");
        return true;
    };
    // The player named by "Authorization: Bearer ID.SECRET", or "" after writing the 401.
    auto player = [this](const httplib::Request& req, httplib::Response& res) -> std::string {
        const std::string h = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        auto dot = h.find('.');
        if (h.rfind(prefix, 0) != 0 || dot == std::string::npos || dot < prefix.size()) {
            error(res, 401, "unauthorised", "this needs 'Authorization: Bearer PLAYER.SECRET'");
            return "";
        }
        // The prefix has 7 characters, so with a 16-character id the dot is at 23: the id is
        // substr(7, 16), and the secret starts at 24.
        std::string id = h.substr(prefix.size(), dot - prefix.size());
        // Registration stores only the hash of the secret, so the given one is hashed before the
        // comparison.
        std::string given = sha256Hex(h.substr(dot + 1));
        // Registered ids have 16 characters; another length skips the store and counts as an
        // unknown player.
        auto stored = id.size() == 16 ? store_.secretHash(id) : std::nullopt;
        // An unknown player is compared too, so the answer takes as long.
        bool ok = sameSecret(stored ? *stored : std::string(64, '0'), given) && stored;
        if (!ok) {
            error(res, 401, "unauthorised", "unknown player or wrong secret");
            return "";
        }
        return id;
    };
    auto jsonBody = [](const httplib::Request& req, httplib::Response& res) -> std::optional<json> {
        // Tested before parsing, as the server's own cap would let a body as large as an upload
        // through.
        if (req.body.size() > kSmallBody) {
            error(res, 413, "too-large",
                  "the body is larger than " + std::to_string(kSmallBody) + " bytes");
            return std::nullopt;
        }
        // With exceptions off, bad text fails the object test and gets a 400; a thrown error would
        // end as the 500 of the exception handler.
        json j = json::parse(req.body, nullptr, false);
        if (!j.is_object()) {
            error(res, 400, "bad-request", "the body is not a JSON object");
            return std::nullopt;
        }
        return j;
    };
    auto& s = *http_;
    // Browsers: the configured pages' scripts may call the API (their preflights answered here),
    // any other page's may not; non-browser clients send no Origin and are not concerned.
    auto allowed = [this](const httplib::Request& req) -> std::string {
        // An empty answer means that no cross-origin headers are sent, whether the Origin is
        // missing or not configured.
        if (!req.has_header("Origin")) return "";
        const std::string origin = req.get_header_value("Origin");
        for (const std::string& o : config_.corsOrigins)
            if (o == "*" || o == origin) return o == "*" ? "*" : origin;
        return "";
    };
    // Runs after the route handlers, so refusals carry the headers too and a page's script can
    // read a 429.
    s.set_post_routing_handler([allowed](const httplib::Request& req, httplib::Response& res) {
        std::string origin = allowed(req);
        if (origin.empty()) return;
        res.set_header("Access-Control-Allow-Origin", origin);
        // Browsers hide these two headers from scripts unless they are named here.
        res.set_header("Access-Control-Expose-Headers", "Retry-After, Location");
        // A configured origin is echoed, so the response depends on the request; Vary keeps a
        // cache from giving it to another origin.
        if (origin != "*") res.set_header("Vary", "Origin");
    });
    // The preflight gets a 204 either way; without the headers below, the browser does not send
    // the real request. The post-routing handler adds the allowed origin itself.
    s.Options(R"(/v1/.*)", [allowed](const httplib::Request& req, httplib::Response& res) {
        res.status = 204;
        if (allowed(req).empty()) return;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
    });
    s.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            // The text is fixed, so nothing from the exception reaches the client.
            error(res, 500, "server", "the board could not answer; try again later");
        });
    // Gives a client the version, assets and size limits before it uploads; checkUpload is handed
    // the same build_.
    s.Get("/v1/build",
          [this, address, limited](const httplib::Request& req, httplib::Response& res) {
              if (limited(res, "read " + address(req), config_.readRate, config_.readBurst)) return;
              answer(res, 200,
                     json{{"version", build_.version},
                          {"assets", build_.assets},
                          {"max_upload_bytes", Limits::kMaxUploadBytes},
                          {"max_frames", Limits::kMaxFrames}});
          });
    s.Post("/v1/players", [this, address, limited](const httplib::Request& req,
                                                   httplib::Response& res) {
        // There is no player yet, so the address is the only key to limit by.
        if (limited(res, "register " + address(req), config_.registerRate, config_.registerBurst))
            return;
        if (req.body.size() > kSmallBody) {
            error(res, 413, "too-large", "the body is larger than 1024 bytes");
            return;
        }
        // randomHex counts bytes: 8 of them make the 16 digits that the routes and the credential
        // check expect. The secret leaves only in this response, and as the store gets just its
        // hash, a lost one cannot be looked up.
        std::string id = randomHex(8), secret = randomHex(32);
        store_.createPlayer(id, sha256Hex(secret), nowSeconds());
        answer(res, 201, json{{"player", id}, {"secret", secret}, {"name", "Player"}});
    });
    // The pattern takes exactly 16 lowercase hex digits, so any other id gets a 404 without a
    // store lookup.
    s.Get(R"(/v1/players/([0-9a-f]{16}))",
          [this, address, limited](const httplib::Request& req, httplib::Response& res) {
              if (limited(res, "read " + address(req), config_.readRate, config_.readBurst)) return;
              auto p = store_.player(req.matches[1]);
              if (!p) return error(res, 404, "not-found", "no such player");
              answer(res, 200,
                     json{{"player", p->id},
                          {"name", p->name},
                          {"level", p->reached},
                          {"reported", p->reported},
                          {"since", dayOf(p->created)}});
          });
    s.Put("/v1/players/me/name",
          [this, player, limited, jsonBody](const httplib::Request& req, httplib::Response& res) {
              // Credentials come before the limit here, because the id they prove is the limit's
              // key.
              std::string id = player(req, res);
              if (id.empty()) return;
              if (limited(res, "write " + id, config_.writeRate, config_.writeBurst)) return;
              auto body = jsonBody(req, res);
              if (!body) return;
              auto name = body->find("name");
              // The order matters: the field must exist before its type is tested, and get throws
              // if the value is not a string.
              if (name == body->end() || !name->is_string() || !validName(name->get<std::string>()))
                  return error(res, 400, "bad-name",
                               "a name is 1 to 20 printable ASCII characters, not only spaces");
              store_.setName(id, name->get<std::string>());
              answer(res, 200, json{{"player", id}, {"name", name->get<std::string>()}});
          });
    s.Delete("/v1/players/me",
             [this, player, limited](const httplib::Request& req, httplib::Response& res) {
                 // The id comes from the credentials and not from the path, so players can have
                 // only themselves forgotten.
                 std::string id = player(req, res);
                 if (id.empty()) return;
                 if (limited(res, "write " + id, config_.writeRate, config_.writeBurst)) return;
                 store_.forget(id);
                 answer(res, 200, json{{"player", id}, {"forgotten", true}});
             });
    s.Post("/v1/reports",
           [this, player, limited, jsonBody](const httplib::Request& req, httplib::Response& res) {
               std::string id = player(req, res);
               if (id.empty()) return;
               if (limited(res, "write " + id, config_.writeRate, config_.writeBurst)) return;
               auto body = jsonBody(req, res);
               if (!body) return;
               auto level = body->find("level");
               // The range is tested on the JSON number before get<int> narrows it, so a huge
               // value is refused and cannot wrap into 1 to 30.
               if (level == body->end() || !level->is_number_integer() || *level < 1 || *level > 30)
                   return error(res, 400, "bad-level", "'level' is the level started, 1 to 30");
               store_.report(id, level->get<int>(), nowSeconds());
               answer(res, 200, json{{"player", id}, {"level", level->get<int>()}});
           });
    s.Post("/v1/sessions", [this, player, limited, address](const httplib::Request& req,
                                                            httplib::Response& res) {
        std::string id = player(req, res);
        if (id.empty()) return;
        // Two limits: one per player, and one four times as large per address, so several players
        // can share an address but registering more of them does not raise its total. With a burst
        // of 5 the address gets 20. An upload refused by the first takes nothing from the second.
        if (limited(res, "upload " + id, config_.uploadRate, config_.uploadBurst) ||
            limited(res, "upload " + address(req), config_.uploadRate * 4, config_.uploadBurst * 4))
            return;
        UploadCheck check = checkUpload(req.body, build_);
        if (!check.ok)
            return answer(
                res, check.reason == "too-large" ? 413 : 422,
                json{{"error", "refused"}, {"reason", check.reason}, {"message", check.message}});
        // Storing comes before onUpload, so whoever is told finds the session there. The 202 says
        // that it is accepted but not yet judged; the client follows Location to see the outcome.
        long session = store_.addSession(id, req.body, nowSeconds());
        if (onUpload) onUpload();
        res.set_header("Location", "/v1/sessions/" + std::to_string(session));
        answer(res, 202, json{{"session", session}, {"state", "pending"}});
    });
    // At most 18 digits, so the id stays under 10^18 and std::stol cannot overflow a 64-bit long.
    s.Get(R"(/v1/sessions/([0-9]{1,18}))", [this, address, limited](const httplib::Request& req,
                                                                    httplib::Response& res) {
        if (limited(res, "read " + address(req), config_.readRate, config_.readBurst)) return;
        auto session = store_.session(std::stol(req.matches[1]));
        if (!session) return error(res, 404, "not-found", "no such session");
        json j{{"session", session->id},
               {"player", session->player},
               {"state", session->state},
               {"uploaded", dayOf(session->uploaded)},
               {"frames", session->frames}};
        if (session->state == "refused") {
            j["reason"] = session->reason;
            j["message"] = session->message;
        }
        if (session->state == "verified") {
            // The account is stored as text and parsed on each read. If it does not parse, the
            // answer still has "proved", with empty lists and a highest of 0.
            auto a = Account::parse(session->account);
            json started = json::array(), clears = json::array(), skips = json::array();
            int highest = 0;
            if (a) {
                // The lists keep the account's order, and a level started twice appears twice.
                for (const auto& i : a->items) {
                    if (i.kind == Account::Item::Start)
                        started.push_back(i.level), highest = std::max(highest, i.level);
                    // Mind the names: the answer's "frames" is the item's time, and "timer_frames"
                    // is the item's frames. "clear 5 300 900 310" gives frames 310 and
                    // timer_frames 300.
                    if (i.kind == Account::Item::Clear)
                        clears.push_back(json{
                            {"level", i.level}, {"frames", i.time}, {"timer_frames", i.frames}});
                    if (i.kind == Account::Item::Skip) skips.push_back(i.level);
                }
            }
            j["proved"] = json{
                {"started", started}, {"highest", highest}, {"clears", clears}, {"skips", skips}};
            // A progress of 1 counts for progress and 0 for times alone; any other value reads as
            // still waiting.
            j["counted"] = session->progress == 1   ? "progress"
                           : session->progress == 0 ? "times"
                                                    : "waiting";
        }
        answer(res, 200, j);
    });
    s.Get(R"(/v1/sessions/([0-9]{1,18})/recording)",
          [this, address, limited](const httplib::Request& req, httplib::Response& res) {
              if (limited(res, "read " + address(req), config_.readRate, config_.readBurst)) return;
              long id = std::stol(req.matches[1]);
              auto session = store_.session(id);
              // A pending or refused session gets the same 404 as a missing one, so only verified
              // recordings are handed out.
              if (!session || session->state != "verified")
                  return error(res, 404, "not-found", "no verified session with that id");
              auto text = store_.recording(id);
              // This is a second lookup, and the recording may have gone since the first.
              if (!text) return error(res, 404, "not-found", "no verified session with that id");
              res.set_header("Content-Disposition",
                             "attachment; filename=\"session-" + std::to_string(id) + ".rec\"");
              res.set_content(*text, "text/plain; charset=us-ascii");
          });
    // Group 1 is the whole board name; group 2 holds the digits of a level board only.
    s.Get(R"(/v1/boards/(levels|cleared|full|level/([0-9]{1,2})))",
          [this, address, limited](const httplib::Request& req, httplib::Response& res) {
              if (limited(res, "read " + address(req), config_.readRate, config_.readBurst)) return;
              std::string name = req.matches[1];
              if (name.rfind("level/", 0) == 0) {
                  int level = std::stoi(req.matches[2]);
                  if (level < 1 || level > 29)
                      return error(res, 404, "not-found", "levels 1 to 29 have clear times");
                  // Rebuilt from the number, so level/07 reads the same board as level/7.
                  name = "level/" + std::to_string(level);
              }
              // Gives def when the parameter is missing and -1 for anything but a number from 0 to
              // max. Digits only, and at most three, so stoi neither throws nor overflows: for
              // top, 100 passes, while 101 and "-5" give -1.
              auto number = [&](const char* key, int def, int max) {
                  if (!req.has_param(key)) return def;
                  const std::string v = req.get_param_value(key);
                  if (v.empty() || v.size() > 3 ||
                      v.find_first_not_of("0123456789") != std::string::npos)
                      return -1;
                  int n = std::stoi(v);
                  return n > max ? -1 : n;
              };
              int top = number("top", 10, kMaxTop), around = number("around", 2, kMaxAround);
              if (top < 0 || around < 0)
                  return error(res, 400, "bad-request", "top is 0 to 100, around 0 to 10");
              // The player is a plain parameter here, with no credentials, so anyone can ask for
              // the entries around anyone.
              std::string who = req.has_param("player") ? req.get_param_value("player") : "";
              if (who.size() > 16) return error(res, 400, "bad-request", "no such player id");
              BoardAnswer b = store_.board(name, top, who, around);
              json j{{"board", name},
                     {"total", b.total},
                     {"top", json::array()},
                     {"around", json::array()},
                     {"you", nullptr}};
              auto fill = [&](const Entry& e) {
                  json x = entryJson(e);
                  // Only the levels board shows a report, and only one above the proved value:
                  // with value 12, a reported 15 is added and marked unverified, while a reported
                  // 12 adds nothing.
                  if (name == "levels" && e.reported > e.value)
                      x["reported"] = e.reported, x["unverified"] = true;
                  return x;
              };
              for (const auto& e : b.top) j["top"].push_back(fill(e));
              for (const auto& e : b.around) j["around"].push_back(fill(e));
              // Without an entry for the player, "you" stays null, so the field is present either
              // way.
              if (b.you) j["you"] = fill(*b.you);
              answer(res, 200, j);
          });
}

}  // namespace board
