#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/sdk/sdks.hpp"
#include "engine/object/ref.hpp"

namespace eng {
class World;
class Input;
}  // namespace eng

namespace eng::sdk {

/// How the stand-ins answer loads, sign-ins and score reports.
enum class Answer { Succeed, Fail, Delay };
/// How the ad on screen ends when a script ends it.
enum class AdEnd { Finish, Skip, Fail };
/// The banner as a player sees it: no banner view, a view not on screen, or the strip shown.
enum class BannerState { None, Hidden, Shown };

/// Local stand-ins for the two ad networks and the game services, for builds where the real
/// SDKs cannot go (the desktop, the runner, tests). There is no network, but what they show is
/// real: the banner is a neutral 250 × 50 strip drawn where the network would put it, a shown
/// ad is a full-screen overlay with a countdown and a close control (closing early skips; the
/// back key closes too), and the leaderboard screen lists the best score of each board with
/// the day it was reached, kept in a file of its own under the preference store's rules.
/// While an overlay is up it takes the keys and pointers, as the SDK's own screen would.
///
/// Answers (load results, sign-in, reports) come in a later frame, never inside the call;
/// with Answer::Delay they succeed after that many seconds of unscaled time.
class LocalSdks : public Sdks {
public:
    /// Draws into `world` (kept UI objects) and reads `input` while an overlay is up.
    /// `leaderboardPath`: the board's file; empty keeps the board in memory.
    LocalSdks(World& world, Input& input, const std::string& leaderboardPath);
    LocalSdks(const LocalSdks&) = delete;
    ~LocalSdks() override;

    AdNetwork& ads() override;
    PlacementAds& placements() override;
    GameServices& gameServices() override;
    void update(float unscaledDt) override;

    /// False: no ad network is configured, so every ad request fails from now on, quietly, as
    /// with no network (the banner's place stays free); the game services go on. True (the
    /// default): the visible stand-in ads of tests and `--ads test`.
    void setAdsShown(bool shown);
    /// From now on every stand-in answers this way (`seconds` for Answer::Delay).
    void setAnswer(Answer answer, float seconds = 0);
    BannerState banner() const;
    /// What the overlay on screen shows: "" for none, "interstitial", "rewarded video",
    /// "placement NAME" or "leaderboard".
    std::string overlay() const;
    /// Ends the ad on screen now as `how` (the leaderboard screen just closes). False when
    /// nothing is on screen.
    bool endOverlay(AdEnd how);
    /// The score of the last report asked for, whether or not it went through.
    std::optional<std::int64_t> lastScore() const;
    /// The last kKeptCalls requests the game made, oldest first ("interstitial load",
    /// "placement show rewardvideo", "report 12 BOARD", ...), for tests and the replay's
    /// account. Older ones are dropped, so a long session does not grow by them.
    const std::deque<std::string>& calls() const;
    /// How many requests the game has made in all (kept or dropped).
    std::size_t callsMade() const;
    /// Each request made since `seen` (a callsMade() of before) that is still kept, oldest
    /// first; gives back callsMade() for the next time.
    template <class Each>
    std::size_t eachCallSince(std::size_t seen, Each&& each) const {
        const auto& kept = calls();
        const std::size_t made = callsMade();
        for (; seen < made; ++seen)
            if (const std::size_t back = made - seen; back <= kept.size())
                each(kept[kept.size() - back]);
        return made;
    }
    static constexpr std::size_t kKeptCalls = 1000;
    /// The board's best score and the day it was reached (yyyymmdd), if any.
    std::optional<std::pair<std::int64_t, int>> best(const std::string& leaderboardId) const;

    /// The leaderboard screen is built by `make` from now on (empty: the local board's own).
    void setLeaderboardScreen(std::function<Ref(World&, std::function<void()>)> make);
    /// Whether the leaderboard screen is up.
    bool leaderboardShown() const;

    /// The board's file for a preference file: beside it, `<name>-leaderboard<ext>`; empty for
    /// an in-memory store.
    static std::string leaderboardPathFor(const std::string& prefsPath);

    /// Seconds an interstitial / a rewarded ad counts down before it counts as watched.
    static constexpr float kInterstitialSeconds = 5, kRewardedSeconds = 10;
    /// The placement the second network shows when none is named.
    static constexpr const char* kDefaultPlacement = "video";

    struct State;

private:
    std::shared_ptr<State> s_;
};

}  // namespace eng::sdk
