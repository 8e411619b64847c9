#include "engine/sdk/board/online_sdks.hpp"

#include <cstdio>
#include <optional>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/object/world.hpp"
#include "engine/sdk/local/sdk_screens.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"

namespace eng::board {

namespace {

constexpr Colour kInk{0.95f, 0.95f, 0.95f, 1};
constexpr Colour kDimInk{0.62f, 0.64f, 0.68f, 1};
constexpr Colour kYouInk{1.0f, 0.85f, 0.35f, 1};
constexpr Colour kVerifiedInk{0.55f, 0.85f, 0.6f, 1};
constexpr Colour kControlFill{0.25f, 0.27f, 0.32f, 1};
constexpr int kLevels = 29;  // boards of clear times: level 30 is the ending, never cleared
constexpr int kTriesBeforeOffer = 3;  // the hint offers the board's best run from this try on

// Turns a count of frames, 60 to the second, into minutes, seconds and hundredths. 3725 frames
// make 6208 hundredths, shown as 1:02.08; the division drops the remainder, and a negative count
// reads as 0:00.00.
std::string time(long frames) {
    long long h = static_cast<long long>(frames < 0 ? 0 : frames) * 100 / 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", h / 6000, h / 100 % 60, h % 100);
    return buf;
}

std::string boardName(int shown) {
    return shown == 0 ? "levels" : "level/" + std::to_string(shown);
}

}  // namespace

// Wraps the local game services and holds both them and the client by reference, so both must
// outlive it. The result a done callback gets is the local one alone; how the board fares is not
// told to the game.
class OnlineGameServices : public sdk::GameServices {
public:
    OnlineGameServices(sdk::GameServices& local, BoardClient& client)
        : local_(local), client_(client) {}
    ~OnlineGameServices() override {
        if (sdk::socialPlatform() == this) sdk::setSocialPlatform(nullptr);
    }
    void initialize(const sdk::ClientConfiguration& c) override { local_.initialize(c); }
    // The local services make themselves the social platform when activated, so this object has to
    // set itself after them, or calls through that pointer would bypass the board.
    void activate() override {
        local_.activate();
        sdk::setSocialPlatform(this);
    }
    void authenticate(std::function<void(bool)> done) override {
        client_.signIn();
        local_.authenticate(std::move(done));
    }
    void reportScore(std::int64_t score, const std::string& id,
                     std::function<void(bool)> done) override {
        local_.reportScore(score, id, std::move(done));
        // The board takes only scores from 1 to 30, so a report of 0 or 31 stays local. The range
        // also means the cast to int loses nothing.
        if (score >= 1 && score <= 30) client_.report(static_cast<int>(score));
    }
    void showLeaderboardUI() override;
    void hintShown(int level, int tries, const std::string& panel) override {
        if (onHint) onHint(level, tries, panel);
    }
    void hintClosed() override {
        if (onHintClosed) onHintClosed();
    }
    std::function<void(int, int, const std::string&)> onHint;
    std::function<void()> onHintClosed;

private:
    sdk::GameServices& local_;
    BoardClient& client_;
};

struct OnlineSdks::Impl {
    World& world;
    Input& input;
    sdk::LocalSdks& local;
    BoardClient& client;
    std::unique_ptr<OnlineGameServices> games;
    std::function<void(const std::string&, int)> watch;
    std::function<void(long, int)> watchSession;
    // 0 for the levels reached, 1 to 29 for a level. Closing the screen does not reset it, so the
    // next opening starts on the board last looked at.
    int shown = 0;
    Ref root, content;
    bool held[2] = {false, false};
    std::uint64_t generation = 0;  // of the screen: answers for an older one are dropped

    Impl(World& w, Input& in, sdk::LocalSdks& l, BoardClient& c)
        : world(w), input(in), local(l), client(c) {}

    // Called by LocalSdks when it opens the leaderboard; it keeps the returned root and destroys
    // it on close. leaderboardShown() turns true only after this has returned.
    Ref make(World& w, std::function<void()> onClose) {
        ++generation;
        root = sdk::canvas(w, "sdk.leaderboard", sdk::kOverlaySortOrder);
        sdk::backdrop(w, root);
        sdk::text(sdk::element(w, root, "sdk.leaderboard.title", {0.5f, 1}, {900, 80}, {0, -30}),
                  "Leaderboard", 56, kInk);
        sdk::closeControl(w, root, "Back", std::move(onClose));
        content = {};
        std::optional<BoardView> kept = client.cachedBoard(boardName(shown));
        draw(kept, true);
        fetch();
        return root;
    }

    // Remembers which generation and board the question was for. The answer is drawn only if both
    // still match and the overlay is up; otherwise a slow reply for level 3 could replace level 4
    // on screen.
    void fetch() {
        std::uint64_t g = generation;
        int board = shown;
        client.fetchBoard(boardName(board), [this, g, board](std::optional<BoardView> v) {
            if (g != generation || board != shown || !local.leaderboardShown()) return;
            draw(v, false);
        });
    }

    void step(int by) {
        // Wraps around the 30 boards, and the added kLevels + 1 keeps the sum from going negative.
        // From 0 a step of -1 gives 29 % 30 = 29; from 29 a step of 1 gives 60 % 30 = 0.
        shown = (shown + by + kLevels + 1) % (kLevels + 1);
        ++generation;
        draw(client.cachedBoard(boardName(shown)), true);
        fetch();
    }

    // The screen's body for `v` (the board as fetched, or the last one kept).
    void draw(const std::optional<BoardView>& v, bool asking) {
        if (!root.get()) return;
        // The arrow whose tap led here may belong to this very body, so the old one goes only at
        // the frame's end while the new one is built.
        if (content.get()) world.destroyAtFrameEnd(content);
        content = world.create("sdk.leaderboard.body", Realm::Kept, root);
        auto& rect = content->add<UiRect>();
        rect.stretch = true;
        Ref body = content;
        const std::string title = shown == 0 ? "Levels reached" : "Level " + std::to_string(shown);
        Ref head =
            sdk::element(world, body, "sdk.leaderboard.board", {0.5f, 1}, {900, 60}, {0, -115});
        sdk::text(head, title, 38, kInk);
        auto arrow = [&](const char* name, const char* caption, float x, int by) {
            Ref a = sdk::element(world, head, name, {0.5f, 0.5f}, {90, 60}, {x, 0});
            auto& img = a->add<Image>();
            img.colour = kControlFill;
            img.shape = ImageShape::Rounded;
            img.cornerRadius = 14;
            sdk::text(a, caption, 36, kInk);
            a->add<sdk::SdkButton>().onTap = [this, by] { step(by); };
        };
        arrow("sdk.leaderboard.prev", "<", -330, -1);
        arrow("sdk.leaderboard.next", ">", 330, 1);

        std::string you = client.playerId();
        float y = -190;
        // Adds one row at y and moves y down by 42, so rows stack in the order of the calls. The
        // Watch control needs a positive session and a watch callback that is already set when the
        // row is drawn.
        auto line = [&](const std::string& name, const std::string& a, const std::string& b,
                        const std::string& c, Colour ink, long session) {
            Ref l = sdk::element(world, body, name, {0.5f, 1}, {1000, 40}, {0, y});
            sdk::text(sdk::element(world, l, name + ".rank", {0, 0.5f}, {110, 40}), a, 26, ink,
                      HAlign::Left);
            sdk::text(sdk::element(world, l, name + ".name", {0, 0.5f}, {380, 40}, {110, 0}), b, 26,
                      ink, HAlign::Left);
            sdk::text(sdk::element(world, l, name + ".value", {0, 0.5f}, {330, 40}, {490, 0}), c,
                      26, ink, HAlign::Left);
            if (session > 0 && (watch || watchSession)) {
                Ref w = sdk::element(world, l, name + ".watch", {1, 0.5f}, {150, 36});
                auto& img = w->add<Image>();
                img.colour = kControlFill;
                img.shape = ImageShape::Rounded;
                img.cornerRadius = 10;
                sdk::text(w, "Watch", 24, kInk);
                w->add<sdk::SdkButton>().onTap = [this, session] { startWatch(session); };
            }
            y -= 42;
        };
        auto entry = [&](const std::string& name, const nlohmann::json& e) {
            if (!e.is_object()) return;
            long rank = e.value("rank", 0L);
            std::string who = e.value("name", std::string("Player"));
            // While the player has no id, you is empty and would equal the default of an entry
            // without a player, so the empty case marks nobody.
            bool mine = !you.empty() && e.value("player", std::string()) == you;
            if (mine) who += " (you)";
            long value = e.value("value", 0L);
            std::string shownValue;
            if (shown == 0) {
                shownValue = "level " + std::to_string(value);
                if (e.value("unverified", false))
                    shownValue += ", reported " + std::to_string(e.value("reported", 0L));
            } else {
                shownValue = time(value) + "  verified";
            }
            line(name, "#" + std::to_string(rank), who, shownValue,
                 mine ? kYouInk : (shown == 0 ? kInk : kVerifiedInk),
                 shown == 0 ? 0 : e.value("session", 0L));
        };
        if (!v) {
            sdk::text(
                sdk::element(world, body, "sdk.leaderboard.empty", {0.5f, 1}, {900, 50}, {0, y}),
                asking ? "Asking the board..." : "No board yet", 30, kDimInk);
            y -= 60;
        } else {
            const nlohmann::json& d = v->data;
            // The conditional yields a copy, and the const reference keeps it alive to the end of
            // the block. A board without top becomes an empty array and ends in the Nobody yet
            // row.
            const nlohmann::json& top = d.contains("top") ? d["top"] : nlohmann::json::array();
            int i = 0;
            for (const auto& e : top) entry("sdk.leaderboard.top" + std::to_string(i++), e);
            if (i == 0) line("sdk.leaderboard.none", "", "Nobody yet", "", kDimInk, 0);
            y -= 10;
            const nlohmann::json& me = d.contains("you") ? d["you"] : nlohmann::json();
            if (me.is_object()) {
                const nlohmann::json best = top.empty() ? nlohmann::json() : top[0];
                if (shown > 0 && best.is_object())
                    line("sdk.leaderboard.best", "", "Your best " + time(me.value("value", 0L)),
                         "World best " + time(best.value("value", 0L)), kYouInk, 0);
                int k = 0;
                if (d.contains("around") && d["around"].is_array())
                    for (const auto& e : d["around"]) {
                        // With 10 entries in top, a neighbour ranked 9 is already listed above and
                        // is left out, while rank 11 gets a row. An entry without a rank counts as
                        // 0 and is left out too.
                        if (e.value("rank", 0L) <= static_cast<long>(top.size())) continue;
                        entry("sdk.leaderboard.around" + std::to_string(k++), e);
                    }
            }
            if (!v->fresh && !v->fetched.empty())
                line("sdk.leaderboard.date", "", "Board of " + v->fetched, "", kDimInk, 0);
        }
        if (int q = client.queued(); q > 0)
            line("sdk.leaderboard.pending", "",
                 std::to_string(q) + (q == 1 ? " run pending" : " runs pending"),
                 "(not on the board yet)", kDimInk, 0);
    }

    // The hint of a level tried a few times offers the board's best run of it, inside the hint
    // panel (which keeps every pointer from the game beneath: a replay without a board, where
    // no offer is made, sees the same tap come to nothing).
    std::uint64_t hintGeneration = 0;
    Ref offer;

    // Offers a run from the third try on, for levels 1 to 29, and only if something is set to play
    // it. hintClosed() removes the last offer and moves hintGeneration on, so g has to be read
    // after that call.
    void hintShown(int level, int tries, const std::string& panelName) {
        hintClosed();
        if (tries < kTriesBeforeOffer || level < 1 || level > kLevels || !(watch || watchSession))
            return;
        const std::uint64_t g = hintGeneration;
        // Serves both the kept board and the fetched one. The first with a usable session makes
        // the offer, and offer.get() stops a second; if the kept board has none, the fetched one
        // still can.
        auto show = [this, g, level, panelName](const std::optional<BoardView>& v) {
            if (g != hintGeneration || offer.get() || !v || !v->data.contains("top")) return;
            const nlohmann::json& top = v->data["top"];
            if (!top.is_array() || top.empty() || !top[0].is_object()) return;
            const long session = top[0].value("session", 0L);
            Ref panel = world.findByName(panelName);
            if (session <= 0 || !panel.get() || !panel->activeInHierarchy()) return;
            offer = world.create("sdk.hint.watch", Realm::Scene, panel);
            auto& r = offer->add<UiRect>();
            r.anchor = r.pivot = {0, 0};
            r.size = {300, 96};
            offer->setLocalPosition({16, 16, 0});
            auto& img = offer->add<Image>();
            img.colour = kControlFill;
            img.shape = ImageShape::Rounded;
            img.cornerRadius = 16;
            sdk::text(offer, "Watch the best run", 28, kInk);
            offer->add<sdk::SdkButton>().onTap = [this, session, level] {
                watchBest(session, level);
            };
        };
        if (auto kept = client.cachedBoard(boardName(level))) show(kept);
        client.fetchBoard(boardName(level), show);
    }

    void hintClosed() {
        // Moving the count on makes answers still under way fail their comparison with g, so they
        // cannot put an offer into a later hint.
        ++hintGeneration;
        if (offer.get()) world.destroyAtFrameEnd(offer);
        offer = {};
    }

    // watchSession wins when both callbacks are set, and then nothing is fetched here. Otherwise
    // the recording plays when it arrives, even if the hint has closed by then; only the change of
    // label needs the same hint and a living offer.
    void watchBest(long session, int level) {
        if (watchSession) {
            watchSession(session, level);
            return;
        }
        const std::uint64_t g = hintGeneration;
        client.fetchRecording(session, [this, g, level](std::optional<std::string> text) {
            if (!text || !watch) return;
            watch(*text, level);
            if (g != hintGeneration || !offer.get()) return;
            if (auto* label = offer->get<Label>()) label->text = "It plays in its own window";
        });
    }

    void startWatch(long session) {
        if (watchSession) {
            watchSession(session, shown);
            return;
        }
        std::uint64_t g = generation;
        // The level is copied at the tap, because shown may have moved on when the recording
        // arrives. The run plays even then, but the notice goes only onto the body that is still
        // of the same generation.
        client.fetchRecording(session, [this, g, level = shown](std::optional<std::string> text) {
            if (!text || !watch) return;
            watch(*text, level);
            if (g != generation || !root.get() || !content.get()) return;
            sdk::text(sdk::element(world, content, "sdk.leaderboard.opened", {0.5f, 0}, {900, 44},
                                   {0, 30}),
                      "The run plays in its own window", 26, kDimInk);
        });
    }

    // The arrow keys page through the boards while the screen is up (the screen has the keys).
    void keys() {
        if (!local.leaderboardShown()) {
            held[0] = held[1] = false;
            return;
        }
        bool left = input.keyHeld(Key::Left) || input.keyHeld(Key::A);
        bool right = input.keyHeld(Key::Right) || input.keyHeld(Key::D);
        // Pages on the change from up to down: the first frame of a press finds held false and
        // steps, the next finds it true and does not.
        if (left && !held[0]) step(-1);
        if (right && !held[1]) step(1);
        held[0] = left;
        held[1] = right;
    }
};

void OnlineGameServices::showLeaderboardUI() {
    local_.showLeaderboardUI();
}

// local_ and client_ are declared before impl_, so Impl receives references to finished objects
// and is itself destroyed before them.
OnlineSdks::OnlineSdks(World& world, Input& input, const std::string& leaderboardPath,
                       BoardConfig config)
    : local_(std::make_unique<sdk::LocalSdks>(world, input, leaderboardPath)),
      client_(std::make_unique<BoardClient>(std::move(config))),
      impl_(std::make_unique<Impl>(world, input, *local_, *client_)) {
    impl_->games = std::make_unique<OnlineGameServices>(local_->gameServices(), *client_);
    Impl* impl = impl_.get();
    impl_->games->onHint = [impl](int level, int tries, const std::string& panel) {
        impl->hintShown(level, tries, panel);
    };
    impl_->games->onHintClosed = [impl] { impl->hintClosed(); };
    local_->setLeaderboardScreen(
        [impl](World& w, std::function<void()> onClose) { return impl->make(w, onClose); });
}

OnlineSdks::~OnlineSdks() {
    // The screen function holds a raw pointer to Impl, which is destroyed before local_, so it is
    // taken out first.
    local_->setLeaderboardScreen(nullptr);
}

sdk::AdNetwork& OnlineSdks::ads() {
    return local_->ads();
}
sdk::PlacementAds& OnlineSdks::placements() {
    return local_->placements();
}
sdk::GameServices& OnlineSdks::gameServices() {
    return *impl_->games;
}
void OnlineSdks::update(float unscaledDt) {
    // The keys are read first because local_->update() releases all input while an overlay is up.
    impl_->keys();
    local_->update(unscaledDt);
    client_->poll();
}
void OnlineSdks::setWatch(std::function<void(const std::string&, int)> watch) {
    impl_->watch = std::move(watch);
}
void OnlineSdks::setWatchSession(std::function<void(long, int)> watch) {
    // Takes precedence over the callback of setWatch(). Rows already drawn gain no control from it
    // until the next draw.
    impl_->watchSession = std::move(watch);
}
int OnlineSdks::shownBoard() const {
    return impl_->shown;
}

}  // namespace eng::board
