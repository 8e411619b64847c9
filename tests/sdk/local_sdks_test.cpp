// The local stand-ins for the ad networks and the game services.
#include "engine/sdk/local/local_sdks.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng::sdk {
namespace {

struct Stage {
    Engine engine;
    // Declared after engine because members are built in order and destroyed in reverse, so the UI
    // system exists only while its engine does.
    UiSystem ui{engine};
    LocalSdks* sdks;
    explicit Stage(const std::string& board = "") {
        auto owned = std::make_unique<LocalSdks>(engine.world(), engine.input(), board);
        // The raw pointer must be taken before the move, which leaves owned null.
        sdks = owned.get();
        engine.setSdks(std::move(owned));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
    }
    // Adding 0.5 rounds to the nearest frame instead of cutting down: 2.04 s gives 122.4, so 122
    // frames.
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    // A loaded interstitial that counts its events.
    struct Counts {
        int loaded = 0, failed = 0, opening = 0, closed = 0;
    };
    // The handlers hold c by reference, so c must outlive the ad's events. They are attached
    // before loadAd so that no answer can be missed.
    std::shared_ptr<InterstitialAd> interstitial(Counts& c) {
        auto ad = sdks->ads().createInterstitial("unit");
        ad->onAdLoaded += [&c] { ++c.loaded; };
        ad->onAdFailedToLoad += [&c](const std::string&) { ++c.failed; };
        ad->onAdOpening += [&c] { ++c.opening; };
        ad->onAdClosed += [&c] { ++c.closed; };
        ad->loadAd(AdRequest::Builder().build());
        return ad;
    }
};

TEST(LocalSdks, AnswersComeInALaterFrameAsTheModeSays) {
    struct Case {
        Answer answer;
        float delay;
        int loadedAfter;  // frames until the answer, -1: it fails
    };
    // The 2.04 s delay falls between two frames: 122 frames make about 2.033 s and 123 make 2.05
    // s. The answer is due in the 123rd, and float rounding cannot shift it.
    for (Case c : {Case{Answer::Succeed, 0, 1}, Case{Answer::Fail, 0, -1},
                   Case{Answer::Delay, 2.04f, 123}}) {
        Stage s;
        s.sdks->setAnswer(c.answer, c.delay);
        Stage::Counts n;
        auto ad = s.interstitial(n);
        EXPECT_EQ(n.loaded + n.failed, 0) << "never inside the call";
        // A failure has no frame count of its own (-1), so it is awaited for one frame like the
        // undelayed success.
        int frames = c.loadedAfter < 0 ? 1 : c.loadedAfter;
        // Stops one frame short of the answer, to show that it does not come early; the single
        // frame below must then bring it.
        s.frames(frames - 1);
        EXPECT_EQ(n.loaded + n.failed, 0);
        s.frames(1);
        EXPECT_EQ(n.loaded, c.loadedAfter < 0 ? 0 : 1);
        EXPECT_EQ(n.failed, c.loadedAfter < 0 ? 1 : 0);
        EXPECT_EQ(ad->isLoaded(), c.loadedAfter >= 0);
    }
}

// A long session makes requests without end; the stand-ins keep only the last ones.
TEST(LocalSdks, OnlyTheLastCallsAreKept) {
    Stage s;
    Stage::Counts n;
    const std::size_t loads = LocalSdks::kKeptCalls * 3;
    // Holding the pointers keeps the ads alive until the frame that answers them.
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    for (std::size_t i = 0; i < loads; ++i) ads.push_back(s.interstitial(n));
    s.frames(1);
    EXPECT_EQ(n.loaded, static_cast<int>(loads));
    EXPECT_EQ(s.sdks->calls().size(), LocalSdks::kKeptCalls);
    // The total goes on counting past the calls that were dropped. It is a lower bound because
    // calls other than loads may count too.
    EXPECT_GE(s.sdks->callsMade(), loads);
    EXPECT_EQ(s.sdks->calls().back(), "interstitial load");
}

TEST(LocalSdks, AShownAdIsAnOverlayThatTakesTheKeysAndClosesOnTheBackKey) {
    Stage s;
    Stage::Counts n;
    auto ad = s.interstitial(n);
    s.frames(1);
    ad->show();
    // The overlay is up as soon as show returns, while the opening event is checked only after a
    // frame.
    EXPECT_EQ(s.sdks->overlay(), "interstitial");
    EXPECT_FALSE(ad->isLoaded()) << "an interstitial shows once";
    s.frames(1);
    EXPECT_EQ(n.opening, 1);
    s.engine.input().setKey(Key::Escape, true);
    s.frames(1);
    EXPECT_FALSE(s.engine.input().backKeyDown()) << "the game must not hear the back key";
    EXPECT_EQ(s.sdks->overlay(), "");
    // The overlay is already gone after the frame that saw the key; the closed event is given one
    // more.
    s.frames(1);
    EXPECT_EQ(n.closed, 1);
    EXPECT_FALSE(s.engine.world().findByName("sdk.ad")) << "the overlay's objects are gone";
}

TEST(LocalSdks, TheCloseControlAnswersATapWhereItIsDrawn) {
    Stage s;
    Stage::Counts n;
    auto ad = s.interstitial(n);
    s.frames(1);
    ad->show();
    s.frames(1);
    Ref close = s.engine.world().findByName("sdk.ad.close");
    ASSERT_TRUE(close);
    // Taking the point from the drawn rect, in window pixels, ties the tap to what the player
    // sees.
    Vec2 at = screenRect(*close, s.ui.mapping()).centre();
    EXPECT_GT(at.x, 1000);  // top right
    // Window y grows downward, so a small y is near the top.
    EXPECT_LT(at.y, 150);
    s.ui.pointerDown(1, at);
    s.ui.pointerUp(1, at);
    s.frames(2);
    EXPECT_EQ(s.sdks->overlay(), "");
    EXPECT_EQ(n.closed, 1);
}

TEST(LocalSdks, APlacementEndsWithItsResultAndReadiesItsNextAd) {
    struct Case {
        std::optional<AdEnd> end;  // none: watched to the end and closed
        ShowResult result;
    };
    for (Case c : {Case{std::nullopt, ShowResult::Finished}, Case{AdEnd::Skip, ShowResult::Skipped},
                   Case{AdEnd::Fail, ShowResult::Failed}}) {
        Stage s;
        PlacementAds& p = s.sdks->placements();
        std::vector<ShowResult> results;
        ShowOptions options;
        options.resultCallback = [&](ShowResult r) { results.push_back(r); };
        p.show("reward", options);  // not initialised: nothing is ready
        s.frames(1);
        ASSERT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
        // Drops the early failure, so the list below holds only what the second show reports.
        results.clear();
        p.initialize("game", false);
        s.frames(1);
        ASSERT_TRUE(p.isReady("reward"));
        p.show("reward", options);
        EXPECT_TRUE(p.isShowing());
        EXPECT_FALSE(p.isReady("reward"));
        if (c.end) {
            s.sdks->endOverlay(*c.end);
        } else {
            // Runs about six frames beyond kRewardedSeconds before the back key, so the ad counts
            // as watched to its end.
            s.seconds(LocalSdks::kRewardedSeconds + 0.1f);
            s.engine.input().setKey(Key::Escape, true);
        }
        s.frames(2);
        EXPECT_FALSE(p.isShowing());
        // Comparing the whole list also catches a callback that runs twice.
        EXPECT_EQ(results, std::vector<ShowResult>{c.result});
        // The next ad is ready without the test asking for a load.
        EXPECT_TRUE(p.isReady("reward"));
    }
}

TEST(LocalSdks, TheBoardKeepsEachBestWithItsDayInItsOwnFile) {
    EXPECT_EQ(LocalSdks::leaderboardPathFor("/a/b/prefs.txt"), "/a/b/prefs-leaderboard.txt");
    EXPECT_EQ(LocalSdks::leaderboardPathFor(""), "");
    // The process id keeps test runs at the same time out of each other's directory.
    auto dir =
        std::filesystem::temp_directory_path() / ("paperdoor-sdk-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::string file = (dir / "board.txt").string();
    // Too large for 32 bits: cut to that width it would read 7, and the check on the reloaded best
    // would fail.
    const std::int64_t big = (std::int64_t{1} << 40) + 7;
    {
        Stage s(file);
        GameServices& g = s.sdks->gameServices();
        g.activate();
        EXPECT_EQ(socialPlatform(), &g);
        std::vector<bool> answers;
        // The best is neither the first nor the last score reported, so keeping either of those
        // would fail. The lower scores must still be answered with true.
        for (std::int64_t score : {std::int64_t{5}, std::int64_t{3}, big, std::int64_t{-2}})
            g.reportScore(score, "board", [&](bool ok) { answers.push_back(ok); });
        EXPECT_EQ(*s.sdks->lastScore(), -2);
        EXPECT_FALSE(s.sdks->best("board")) << "reports land later";
        s.frames(1);
        EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true}));
        s.sdks->setAnswer(Answer::Fail);
        // This would be the new best if a failed report were stored; the second Stage must still
        // read big.
        g.reportScore(big + 1, "board", [&](bool ok) { answers.push_back(ok); });
        s.frames(1);
        EXPECT_FALSE(answers.back());
    }
    EXPECT_EQ(socialPlatform(), nullptr) << "the hook goes with its platform";
    // A fresh Stage on the same path, so the best it knows can only have come from the file.
    Stage again(file);
    auto best = again.sdks->best("board");
    ASSERT_TRUE(best);
    EXPECT_EQ(best->first, big);
    EXPECT_GT(best->second, 20000101);
    std::filesystem::remove_all(dir);

    Stage memory;
    memory.sdks->gameServices().reportScore(9, "board", nullptr);
    memory.frames(1);
    EXPECT_EQ(memory.sdks->best("board")->first, 9);
}

TEST(LocalSdks, TheBannerIsAStripAtTheBottomCentreScaledLikeTheControls) {
    struct Case {
        int w, h;
        float scale;
    };
    for (Case c :
         {Case{1280, 720, 1}, Case{2560, 1440, 2}, Case{3840, 2160, 3}, Case{1600, 720, 1}}) {
        Stage s;
        s.ui.setWindowSize(c.w, c.h);
        auto banner = s.sdks->ads().createBanner("unit", {250, 50}, AdPosition::Bottom);
        EXPECT_EQ(s.sdks->banner(), BannerState::Hidden);
        // Shown before it is loaded: the wish is remembered and takes effect once the load is
        // answered.
        banner->show();
        banner->loadAd(AdRequest::Builder().build());
        EXPECT_EQ(s.sdks->banner(), BannerState::Hidden) << "nothing to show before it loads";
        s.frames(1);
        EXPECT_EQ(s.sdks->banner(), BannerState::Shown);
        Ref strip = s.engine.world().findByName("sdk.banner.strip");
        ASSERT_TRUE(strip);
        Rect r = screenRect(*strip, s.ui.mapping());
        EXPECT_FLOAT_EQ(r.w, 250 * c.scale);
        EXPECT_FLOAT_EQ(r.h, 50 * c.scale);
        EXPECT_FLOAT_EQ(r.x + r.w / 2, c.w / 2.0f);
        EXPECT_FLOAT_EQ(r.y + r.h, static_cast<float>(c.h));
        banner->hide();
        EXPECT_EQ(s.sdks->banner(), BannerState::Hidden);
        // Letting go of the last pointer is what removes the banner; its state and objects are
        // checked after the next frame.
        banner.reset();
        s.frames(1);
        EXPECT_EQ(s.sdks->banner(), BannerState::None);
        EXPECT_FALSE(s.engine.world().findByName("sdk.banner"));
    }
}

TEST(LocalSdks, WithoutAdsShownEveryAdFailsAsWithNoNetworkAndTheBoardStillServes) {
    Stage s;
    s.sdks->setAdsShown(false);
    auto banner = s.sdks->ads().createBanner("unit", {250, 50}, AdPosition::Bottom);
    int bannerFailed = 0;
    banner->onAdFailedToLoad += [&](const std::string&) { ++bannerFailed; };
    banner->show();
    banner->loadAd(AdRequest::Builder().build());
    auto ad = s.sdks->ads().createInterstitial("unit");
    ad->loadAd(AdRequest::Builder().build());
    s.sdks->placements().initialize("game", false);
    s.sdks->placements().load("rewardvideo");
    s.frames(2);
    EXPECT_EQ(bannerFailed, 1);
    EXPECT_NE(s.sdks->banner(), BannerState::Shown);
    // Passes whether the strip was never made or exists but is inactive.
    EXPECT_FALSE(s.engine.world().findByName("sdk.banner.strip") &&
                 s.engine.world().findByName("sdk.banner.strip")->activeInHierarchy());
    EXPECT_FALSE(ad->isLoaded());
    // Showing an ad that never loaded must open nothing; the overlay check below covers this call
    // and the placement's.
    ad->show();
    EXPECT_FALSE(s.sdks->placements().isReady("rewardvideo"));
    s.sdks->placements().show("rewardvideo", {});
    s.frames(1);
    EXPECT_EQ(s.sdks->overlay(), "");
    // The leaderboard is no ad: it keeps working.
    s.sdks->gameServices().reportScore(7, "board", nullptr);
    s.frames(1);
    EXPECT_EQ(s.sdks->best("board")->first, 7);
}

}  // namespace
}  // namespace eng::sdk
