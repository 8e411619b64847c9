/*
 * Plays two ad networks and a game service inside the process. A request is noted in the call log,
 * its outcome is settled from the current Answer, and the reply is queued in State;
 * LocalSdks::update() runs tick(), which moves the clock and delivers what has come due. The ads
 * of both networks and the leaderboard share one overlay slot, so a single screen is up at a time,
 * and an ad's end goes back to the ad that opened it. Best scores are kept in a Prefs store of
 * their own.
 */
#include "engine/sdk/local/local_sdks.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>

#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"
#include "engine/input/input.hpp"
#include "engine/object/world.hpp"
#include "engine/sdk/local/sdk_screens.hpp"
#include "engine/ui/label.hpp"

namespace eng::sdk {

namespace {

// Packs the local calendar day into one int, year first, so 7 March 2000 gives 20000307. The
// additions are needed because tm counts years from 1900 and months from 0.
int today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::string dayText(int yyyymmdd) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", yyyymmdd / 10000, yyyymmdd / 100 % 100,
                  yyyymmdd % 100);
    return buf;
}

}  // namespace

class LocalAdNetwork;
class LocalPlacements;
class LocalGameServices;

struct LocalSdks::State {
    // The SDKs outlive the world (the game's fronts hold SDK objects until their end), so
    // nothing here touches the world once it is going.
    State(World& w, Input& in, const std::string& boardPath)
        : world(w), input(in), board(boardPath) {}

    World& world;
    Input& input;
    // The leaderboard file: a store of its own, so erasing the player's data leaves it.
    Prefs board;
    Answer answer = Answer::Succeed;
    float delay = 0;
    double now = 0;  // unscaled seconds since start
    struct Due {
        double at;
        std::function<void()> fn;
    };
    // In the order asked for, not sorted by time; deliver() picks out what is due.
    std::vector<Due> due;
    std::deque<std::string> calls;  // the last kKeptCalls
    std::size_t callsMade = 0;
    std::optional<std::int64_t> lastScore;
    bool signedIn = false;

    // The game owns the view and this list only watches it: once the pointer has expired, tick()
    // takes the strip down.
    struct Banner {
        std::weak_ptr<class LocalBanner> view;
        Ref strip;
    };
    std::vector<Banner> banners;

    struct Overlay {
        std::string what;
        Ref root;
        Label* countdown = nullptr;
        float left = 0;
        // True where there is nothing to sit through, as on the leaderboard. openAd() sets it to
        // false, and tick() sets it back when the time is up.
        bool watched = true;
        std::function<void()> onWatched;
        std::function<void(AdEnd)> onEnd;
    };
    std::optional<Overlay> overlay;

    std::function<Ref(World&, std::function<void()>)> boardScreen;
    std::unique_ptr<LocalAdNetwork> ads;
    std::unique_ptr<LocalPlacements> placements;
    std::unique_ptr<LocalGameServices> games;

    bool succeeds() const { return answer != Answer::Fail; }
    /// Ads come only where the stand-ins show them (tests, `--ads test`); elsewhere every ad
    /// request fails as it would with no network, and nothing shows in the banner's place.
    bool adsShown = true;
    bool adFills() const { return adsShown && succeeds(); }
    /// Runs `fn` in a later frame; an answer to a request waits out the Delay setting first.
    void later(std::function<void()> fn, bool isAnswer) {
        // Only answers wait. With a Delay of 2 seconds, a request made at second 10 is due at 12,
        // while an event such as a close is due at once.
        double wait = isAnswer && answer == Answer::Delay ? delay : 0;
        due.push_back({now + wait, std::move(fn)});
    }
    // callsMade goes on counting when old entries fall out, so it can exceed the size of the list.
    void note(std::string s) {
        calls.push_back(std::move(s));
        ++callsMade;
        if (calls.size() > LocalSdks::kKeptCalls) calls.pop_front();
    }

    bool openAd(const std::string& what, const std::string& title, const std::string& detail,
                float seconds, std::function<void()> onWatched, std::function<void(AdEnd)> onEnd);
    void openLeaderboard();
    void close(AdEnd how);
    void tick(float dt);
    void deliver();
    void showCountdown();

    std::optional<std::pair<std::int64_t, int>> best(const std::string& id) const;
    void record(const std::string& id, std::int64_t score);
};

// ---- first network -------------------------------------------------------------------------

class LocalBanner : public BannerView, public std::enable_shared_from_this<LocalBanner> {
public:
    LocalBanner(LocalSdks::State& s, Ref strip) : s_(s), strip_(strip) {}
    // The outcome is fixed when the load is asked for, so a later setAnswer() does not change it.
    // The queue holds only a weak pointer, and a banner the game has dropped by then hears
    // nothing.
    void loadAd(const AdRequest&) override {
        s_.note("banner load");
        std::weak_ptr<LocalBanner> self = weak_from_this();
        bool ok = s_.adFills();
        s_.later(
            [self, ok] {
                auto b = self.lock();
                if (!b) return;
                // A failed reload leaves an earlier ad in place. The strip is brought up to date
                // before the event, so handlers find it in its new state.
                b->loaded_ = b->loaded_ || ok;
                b->refresh();
                if (ok)
                    b->onAdLoaded.raise();
                else
                    b->onAdFailedToLoad.raise("no ad to show (test: loads fail)");
            },
            true);
    }
    void show() override {
        s_.note("banner show");
        shown_ = true;
        refresh();
    }
    void hide() override {
        s_.note("banner hide");
        shown_ = false;
        refresh();
    }
    // Loading and showing may come in either order; the strip appears once both have happened.
    bool onScreen() const { return loaded_ && shown_; }

private:
    void refresh() {
        if (GameObject* o = strip_.get()) o->setActive(onScreen());
    }
    LocalSdks::State& s_;
    Ref strip_;
    bool loaded_ = false, shown_ = false;
};

// Good for one showing: once it has opened, used_ stays true and isLoaded() stays false, whatever
// is loaded later. It has to be owned by a shared_ptr, as loadAd() and show() take pointers to it
// from enable_shared_from_this.
class LocalInterstitial : public InterstitialAd,
                          public std::enable_shared_from_this<LocalInterstitial> {
public:
    explicit LocalInterstitial(LocalSdks::State& s) : s_(s) {}
    void loadAd(const AdRequest&) override {
        s_.note("interstitial load");
        std::weak_ptr<LocalInterstitial> self = weak_from_this();
        bool ok = s_.adFills();
        s_.later(
            [self, ok] {
                auto ad = self.lock();
                if (!ad) return;  // dropped by the game: nobody hears of it
                ad->loaded_ = ad->loaded_ || ok;
                if (ok)
                    ad->onAdLoaded.raise();
                else
                    ad->onAdFailedToLoad.raise("no ad to show (test: loads fail)");
            },
            true);
    }
    bool isLoaded() const override { return loaded_ && !used_; }
    void show() override {
        s_.note("interstitial show");
        if (!isLoaded()) return;
        // The ad on screen keeps its object alive until it has told of its close.
        auto self = shared_from_this();
        LocalSdks::State& s = s_;
        bool opened = s_.openAd(
            "interstitial", "Test ad", "Interstitial", LocalSdks::kInterstitialSeconds, nullptr,
            [self, &s](AdEnd) { s.later([self] { self->onAdClosed.raise(); }, false); });
        // With another overlay up the ad is not spent and can still be shown afterwards.
        if (!opened) return;
        used_ = true;
        // Queued now, and so ahead of onAdClosed, which is queued only when the overlay ends.
        s_.later([self] { self->onAdOpening.raise(); }, false);
    }

private:
    LocalSdks::State& s_;
    bool loaded_ = false, used_ = false;
};

// One object serves every rewarded video: each opening uses up loaded_, and the next needs another
// loadAd(). Success raises no event, so the game learns of it from isLoaded(). The queued calls
// can hold a plain this because State owns both this object and the queue.
class LocalRewarded : public RewardBasedVideoAd {
public:
    explicit LocalRewarded(LocalSdks::State& s) : s_(s) {}
    void loadAd(const AdRequest&, const std::string& unitId) override {
        s_.note("rewarded load " + unitId);
        bool ok = s_.adFills();
        s_.later(
            [this, ok] {
                loaded_ = loaded_ || ok;
                if (!ok) onAdFailedToLoad.raise("no ad to show (test: loads fail)");
            },
            true);
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        s_.note("rewarded show");
        if (!loaded_) return;
        LocalSdks::State& s = s_;
        bool opened = s_.openAd(
            "rewarded video", "Test ad", "Rewarded video", LocalSdks::kRewardedSeconds,
            [this, &s] {
                // onWatched runs before onEnd, at the end of the countdown or in close(), so
                // completion and reward are queued ahead of onAdClosed. A skipped video gets only
                // the close.
                s.later(
                    [this] {
                        onAdCompleted.raise();
                        onAdRewarded.raise(Reward{"hint", 1});
                    },
                    false);
            },
            [this, &s](AdEnd) { s.later([this] { onAdClosed.raise(); }, false); });
        if (opened) loaded_ = false;
    }

private:
    LocalSdks::State& s_;
    bool loaded_ = false;
};

class LocalAdNetwork : public AdNetwork {
public:
    explicit LocalAdNetwork(LocalSdks::State& s) : s_(s), rewarded_(s) {}
    void initialize(const std::string& appId) override { s_.note("ads initialize " + appId); }
    std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                             AdPosition position) override {
        s_.note("banner create " + unitId);
        // Only the bottom of the screen is drawn; no scene of the game asks for the top.
        (void)position;
        Ref strip = makeBannerStrip(s_.world, size);
        auto view = std::make_shared<LocalBanner>(s_, strip);
        // Listed so that banner() can report on the view and tick() can remove the strip when the
        // game lets go of it.
        s_.banners.push_back({view, strip});
        return view;
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override {
        s_.note("interstitial create " + unitId);
        return std::make_shared<LocalInterstitial>(s_);
    }
    RewardBasedVideoAd& rewardBasedVideo() override { return rewarded_; }

private:
    LocalSdks::State& s_;
    LocalRewarded rewarded_;
};

// ---- second network ------------------------------------------------------------------------

class LocalPlacements : public PlacementAds {
public:
    explicit LocalPlacements(LocalSdks::State& s) : s_(s) {}
    void initialize(const std::string& gameId, bool testMode) override {
        s_.note("placements initialize " + gameId + (testMode ? " test" : ""));
        // Under Answer::Fail, or with ads turned off, nothing is queued and the call makes no
        // placement ready.
        if (s_.adFills()) s_.later([this] { initialised_ = true; }, true);
    }
    void load(const std::string& placement) override {
        s_.note("placement load " + placement);
        fetch(placement);
    }
    bool isReady(const std::string& placement) const override {
        // A placement without an entry follows initialised_, so it can be shown without a load.
        // Its first showing gives it an entry of its own, which stays false until fetch() fills it
        // again.
        auto it = ready_.find(placement);
        return it != ready_.end() ? it->second : initialised_;
    }
    bool isShowing() const override { return showing_; }
    void show() override {
        s_.note("placement show");
        play(LocalSdks::kDefaultPlacement, {});
    }
    void show(const std::string& placement, const ShowOptions& options) override {
        s_.note("placement show " + placement);
        play(placement, options);
    }

private:
    void fetch(const std::string& placement) {
        if (s_.adFills()) s_.later([this, placement] { ready_[placement] = true; }, true);
    }
    void play(const std::string& placement, const ShowOptions& options) {
        // Copies the callback, since options may be gone when the ad ends, and queues it so that
        // the game is not called from inside show() or close().
        auto tell = [this, cb = options.resultCallback](ShowResult r) {
            if (cb) s_.later([cb, r] { cb(r); }, false);
        };
        float seconds =
            options.resultCallback ? LocalSdks::kRewardedSeconds : LocalSdks::kInterstitialSeconds;
        bool opened = isReady(placement) &&
                      s_.openAd("placement " + placement, "Test ad", "Placement " + placement,
                                seconds, nullptr, [this, placement, tell](AdEnd how) {
                                    showing_ = false;
                                    tell(how == AdEnd::Finish ? ShowResult::Finished
                                         : how == AdEnd::Skip ? ShowResult::Skipped
                                                              : ShowResult::Failed);
                                    fetch(placement);  // the network readies the next ad itself
                                });
        // A placement that is not ready and a screen already taken look the same to the caller:
        // both give Failed, by the queued callback.
        if (!opened) return tell(ShowResult::Failed);
        ready_[placement] = false;
        showing_ = true;
    }

    LocalSdks::State& s_;
    std::map<std::string, bool, std::less<>> ready_;
    bool initialised_ = false, showing_ = false;
};

// ---- game services -------------------------------------------------------------------------

class LocalGameServices : public GameServices {
public:
    explicit LocalGameServices(LocalSdks::State& s) : s_(s) {}
    // Another platform may have been set in the meantime, as a wrapper around this object does,
    // and it is left alone.
    ~LocalGameServices() override {
        if (socialPlatform() == this) setSocialPlatform(nullptr);
    }
    void initialize(const ClientConfiguration&) override { s_.note("games initialize"); }
    void activate() override {
        s_.note("games activate");
        setSocialPlatform(this);
    }
    void authenticate(std::function<void(bool)> done) override {
        s_.note("games authenticate");
        bool ok = s_.succeeds();
        s_.later(
            [this, ok, done = std::move(done)] {
                s_.signedIn = ok;
                if (done) done(ok);
            },
            true);
    }
    void reportScore(std::int64_t score, const std::string& id,
                     std::function<void(bool)> done) override {
        s_.note("report " + std::to_string(score) + " " + id);
        // Kept at once and whatever the answer, while the board takes the score only on success,
        // and before done runs.
        s_.lastScore = score;
        bool ok = s_.succeeds();
        s_.later(
            [this, ok, score, id, done = std::move(done)] {
                if (ok) s_.record(id, score);
                if (done) done(ok);
            },
            true);
    }
    void showLeaderboardUI() override {
        s_.note("games leaderboard");
        if (s_.succeeds()) s_.later([this] { s_.openLeaderboard(); }, true);
    }

private:
    LocalSdks::State& s_;
};

// ---- shared state --------------------------------------------------------------------------

bool LocalSdks::State::openAd(const std::string& what, const std::string& title,
                              const std::string& detail, float seconds,
                              std::function<void()> onWatched, std::function<void(AdEnd)> onEnd) {
    // False tells the caller that no screen opened and that neither of its callbacks will run, so
    // it must not mark its ad as used.
    if (overlay) return false;
    Overlay o;
    o.what = what;
    // The close control means Finish once the countdown is over and Skip before that. The test on
    // overlay covers a call that comes when the screen has been closed but its objects still
    // exist.
    AdScreen screen = makeAdScreen(world, title, detail, [this] {
        if (overlay) close(overlay->watched ? AdEnd::Finish : AdEnd::Skip);
    });
    o.root = screen.root;
    o.countdown = screen.countdown;
    o.left = seconds;
    o.watched = false;
    o.onWatched = std::move(onWatched);
    o.onEnd = std::move(onEnd);
    overlay = std::move(o);
    showCountdown();
    return true;
}

void LocalSdks::State::openLeaderboard() {
    if (overlay) return;
    std::vector<BoardRow> rows;
    for (const auto& [key, value] : board.values()) {
        // record() writes one .day key for each board, so the search finds every board once:
        // coins.day gives the id coins. A key that is only .day has no id and is passed over.
        constexpr std::string_view kDay = ".day";
        if (key.size() <= kDay.size() ||
            key.compare(key.size() - kDay.size(), kDay.size(), kDay) != 0)
            continue;
        std::string id = key.substr(0, key.size() - kDay.size());
        if (auto b = best(id)) rows.push_back({id, std::to_string(b->first), dayText(b->second)});
    }
    Overlay o;
    o.what = "leaderboard";
    auto onClose = [this] {
        if (overlay) close(AdEnd::Skip);
    };
    o.root = boardScreen ? boardScreen(world, onClose)
                         : makeLeaderboardScreen(world, rows, signedIn, onClose);
    overlay = std::move(o);
}

void LocalSdks::State::close(AdEnd how) {
    if (!overlay) return;
    // Moved out, and the slot cleared, before the callbacks run, so they find no overlay up and
    // can open the next one.
    Overlay o = std::move(*overlay);
    overlay.reset();
    // A control of the overlay may be what closes it, so the objects go at the frame's end.
    world.destroyAtFrameEnd(o.root);
    // A Finish before the countdown is over counts as a full watch and runs onWatched here. After
    // the countdown watched is true, which keeps it from running twice.
    if (how == AdEnd::Finish && !o.watched && o.onWatched) o.onWatched();
    if (o.onEnd) o.onEnd(how);
}

void LocalSdks::State::showCountdown() {
    if (!overlay || !overlay->countdown) return;
    // Rounds up, so 2.1 seconds show as 3 and 0.4 still as 1; Finished appears at 0 or below.
    int left = static_cast<int>(std::ceil(overlay->left));
    overlay->countdown->text = left > 0 ? "Ends in " + std::to_string(left) : "Finished";
}

void LocalSdks::State::deliver() {
    std::vector<Due> now_due;
    // Swapped out because a callback may add to the queue while it is being walked. What it adds
    // lands in the emptied due and waits for the next tick.
    now_due.swap(due);
    std::vector<Due> waiting;
    for (Due& d : now_due) {
        if (d.at > now) {
            waiting.push_back(std::move(d));
            continue;
        }
        // A callback that throws a std::exception is logged and dropped, and those after it still
        // run.
        try {
            d.fn();
        } catch (const std::exception& e) {
            logError(std::string("sdk callback: ") + e.what());
        }
    }
    // Whatever the callbacks asked for comes after what was already waiting.
    waiting.insert(waiting.end(), std::make_move_iterator(due.begin()),
                   std::make_move_iterator(due.end()));
    due = std::move(waiting);
}

void LocalSdks::State::tick(float dt) {
    // The order matters: the clock moves first, then the overlay takes its input, then answers go
    // out. A close by the back key therefore queues its events before deliver(), which hands them
    // over in this same tick.
    now += dt;
    if (overlay) {
        // The SDK's screen has the keys: the back key closes it, and the game hears nothing.
        if (input.keyHeld(Key::Escape)) close(overlay->watched ? AdEnd::Finish : AdEnd::Skip);
        input.releaseAll();
    }
    deliver();
    if (overlay && !overlay->watched) {
        overlay->left -= dt;
        if (overlay->left <= 0) {
            // Set before onWatched, so that it runs once. The screen stays up until something
            // closes it, and from here on the back key or the close control means Finish.
            overlay->watched = true;
            if (overlay->onWatched) overlay->onWatched();
        }
        showCountdown();
    }
    std::erase_if(banners, [&](const Banner& b) {
        if (!b.view.expired()) return false;
        world.destroyAtFrameEnd(b.strip);
        return true;
    });
}

std::optional<std::pair<std::int64_t, int>> LocalSdks::State::best(const std::string& id) const {
    // The day key marks that a score was recorded, so a board without one gives nullopt and not a
    // score of 0.
    if (!board.hasKey(id + ".day")) return std::nullopt;
    // Two stored ints make up the 64-bit score: 4294967301 is kept as hi 1 and lo 5. The step
    // through uint32_t stops a negative lo, such as 3000000000 leaves, from spreading its sign
    // into the upper half.
    auto hi = static_cast<std::uint64_t>(static_cast<std::uint32_t>(board.getInt(id + ".best.hi")));
    auto lo = static_cast<std::uint64_t>(static_cast<std::uint32_t>(board.getInt(id + ".best.lo")));
    return std::pair{static_cast<std::int64_t>(hi << 32 | lo), board.getInt(id + ".day")};
}

void LocalSdks::State::record(const std::string& id, std::int64_t score) {
    auto old = best(id);
    if (old && old->first >= score) return;  // the day a best was first reached stays
    auto bits = static_cast<std::uint64_t>(score);
    board.setInt(id + ".best.hi", static_cast<int>(static_cast<std::uint32_t>(bits >> 32)));
    board.setInt(id + ".best.lo", static_cast<int>(static_cast<std::uint32_t>(bits)));
    board.setInt(id + ".day", today());
}

// ---- front ---------------------------------------------------------------------------------

LocalSdks::LocalSdks(World& world, Input& input, const std::string& leaderboardPath)
    : s_(std::make_shared<State>(world, input, leaderboardPath)) {
    s_->ads = std::make_unique<LocalAdNetwork>(*s_);
    s_->placements = std::make_unique<LocalPlacements>(*s_);
    s_->games = std::make_unique<LocalGameServices>(*s_);
}

LocalSdks::~LocalSdks() = default;

AdNetwork& LocalSdks::ads() {
    return *s_->ads;
}
PlacementAds& LocalSdks::placements() {
    return *s_->placements;
}
GameServices& LocalSdks::gameServices() {
    return *s_->games;
}
void LocalSdks::update(float unscaledDt) {
    s_->tick(unscaledDt);
}

// Applies to requests made from now on: replies already queued keep their outcome, and a banner on
// screen stays.
void LocalSdks::setAdsShown(bool shown) {
    s_->adsShown = shown;
}

void LocalSdks::setAnswer(Answer answer, float seconds) {
    s_->answer = answer;
    // Negative seconds become 0. Entries already in the queue keep their due time.
    s_->delay = answer == Answer::Delay ? std::max(seconds, 0.0f) : 0;
}

// A single view on screen is enough for Shown. Hidden means there are live views but none on
// screen, and None that there is no live view; views already dropped but still listed are passed
// over.
BannerState LocalSdks::banner() const {
    BannerState state = BannerState::None;
    for (const auto& b : s_->banners) {
        auto view = b.view.lock();
        if (!view) continue;
        if (view->onScreen()) return BannerState::Shown;
        state = BannerState::Hidden;
    }
    return state;
}

std::string LocalSdks::overlay() const {
    return s_->overlay ? s_->overlay->what : std::string();
}

// Ends the screen as its close control would, but with the end chosen by the caller: Finish brings
// a rewarded video's reward even before the countdown is over.
bool LocalSdks::endOverlay(AdEnd how) {
    if (!s_->overlay) return false;
    s_->close(how);
    return true;
}

std::optional<std::int64_t> LocalSdks::lastScore() const {
    return s_->lastScore;
}
const std::deque<std::string>& LocalSdks::calls() const {
    return s_->calls;
}

std::size_t LocalSdks::callsMade() const {
    return s_->callsMade;
}

std::optional<std::pair<std::int64_t, int>> LocalSdks::best(const std::string& id) const {
    return s_->best(id);
}

// An empty function brings the built-in screen back at the next opening; a screen already up is
// not rebuilt.
void LocalSdks::setLeaderboardScreen(std::function<Ref(World&, std::function<void()>)> make) {
    s_->boardScreen = std::move(make);
}

bool LocalSdks::leaderboardShown() const {
    return s_->overlay && s_->overlay->what == "leaderboard";
}

// Puts -leaderboard between stem and extension and keeps the folder: save/player.ini gives
// save/player-leaderboard.ini. An empty path stays empty.
std::string LocalSdks::leaderboardPathFor(const std::string& prefsPath) {
    if (prefsPath.empty()) return {};
    std::filesystem::path p(prefsPath);
    p.replace_filename(p.stem().string() + "-leaderboard" + p.extension().string());
    return p.string();
}

}  // namespace eng::sdk
