// The advertising front and the leaderboard front over the local SDK stand-ins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/engine.hpp"
#include "engine/sdk/local/local_sdks.hpp"
#include "game/game_manager.hpp"
#include "game/game_settings.hpp"
#include "game_harness.hpp"
#include "services/ad_manager.hpp"
#include "services/play_service.hpp"

namespace game {

// The private operations no code path of the game calls.
struct AdManagerProbe {
    static void loadRewardAd(AdManager& m) { m.loadRewardAd(); }
    // The pointer is read from the manager at each call and may be null or replaced later, so
    // tests fetch it again instead of keeping it.
    static const eng::sdk::RewardBasedVideoAd* rewarded(const AdManager& m) {
        return m.rewardVideo_Ad;
    }
};

namespace {

using eng::sdk::AdEnd;
using eng::sdk::Answer;
using eng::sdk::BannerState;

// A game like the harness's, but the stand-ins' answers are set before the menu starts, and
// the game services may be replaced by a spy.
struct ServicesGame {
    eng::Engine engine;

    // The order matters: replacement SDKs go in before the settings are applied, and the answer is
    // set before scene 0 loads, because the menu already asks for ads while it starts. The two
    // frames at the end let those first requests get their answers.
    explicit ServicesGame(Answer answer = Answer::Succeed,
                          std::unique_ptr<eng::sdk::Sdks> sdks = nullptr,
                          eng::EngineConfig config = test::harnessConfig())
        : engine(std::move(config)) {
        eng::makeStandardSystems(engine);
        if (sdks) engine.setSdks(std::move(sdks));
        applyGameSettings(engine);
        if (auto* l = local()) l->setAnswer(answer);
        // The log is one instance shared by the whole process. Without this, a line left by an
        // earlier test could satisfy a later contains() check.
        eng::Log::instance().clear();
        std::vector<std::string> errors;
        EXPECT_TRUE(engine.loadScene(0, errors)) << (errors.empty() ? "" : errors.front());
        frames(2);
    }
    eng::sdk::LocalSdks* local() { return dynamic_cast<eng::sdk::LocalSdks*>(&engine.sdks()); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
    }
    // Adding a half rounds to the nearest frame rather than down: 2.5 s gives 150.5, cut to 150,
    // and a product that lands just under a whole number still gets its last frame.
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    // The level travels through the stored "levels" value, so it has to be written before scene 1
    // is requested. The frames carry out the scene change and the start of the level.
    void enterLevel(int level) {
        engine.prefs().setInt("levels", level);
        engine.requestScene(1);
        frames(2);
    }
    // Compares whole entries and counts from the start of the program, so tests take a count
    // beforehand and look at the difference.
    int count(const std::string& call) {
        const auto& c = local()->calls();
        return static_cast<int>(std::count(c.begin(), c.end(), call));
    }
    AdManager& ads() { return *AdManager::Instance; }
    // False also when the scene has no HintText or no GameManager, as in the menu; otherwise the
    // panel and its parents must be active.
    bool hintShown() {
        eng::Ref hint = engine.world().findByName("HintText");
        return hint && GameManager::Instance &&
               GameManager::Instance->hintPanel->activeInHierarchy();
    }
};

TEST(AdManager, ACopyThatComesWithTheMenuAgainRemovesItselfAndStartsNothing) {
    ServicesGame g;
    eng::Ref first = g.ads().object();
    g.engine.requestScene(0);  // the menu again brings a second AdManager
    g.frames(3);
    EXPECT_EQ(g.ads().object(), first);
    int managers = 0;
    g.engine.world().visitActive([&](eng::GameObject& o) {
        // The comparison adds 1 for an object that carries an AdManager and 0 for any other.
        managers += o.get<AdManager>() != nullptr;
        return true;
    });
    EXPECT_EQ(managers, 1);
    // The call record covers both visits to the menu, so a total of one for each call proves that
    // the second copy neither created a banner nor initialized a network.
    EXPECT_EQ(g.count("banner create test-banner-unit"), 1);
    EXPECT_EQ(g.count("ads initialize test-app-id"), 1);
    EXPECT_EQ(g.count("placements initialize test-game-id"), 1);
    g.enterLevel(1);
    EXPECT_EQ(g.local()->banner(), BannerState::Shown);  // the first one's banner
}

TEST(AdManager, TheBannerShowsFromTheFirstLevelStart) {
    ServicesGame g;
    EXPECT_EQ(g.local()->banner(), BannerState::Hidden);
    g.enterLevel(1);
    EXPECT_EQ(g.local()->banner(), BannerState::Shown);
    EXPECT_EQ(g.engine.world().findByName("sdk.banner")->realm(), eng::Realm::Kept);
}

TEST(AdManager, OneShownInterstitialReloadsTwiceEachAskingForInterad) {
    ServicesGame g;
    g.frames(2);
    // Both counts are taken before the show, so the checks below measure only what showing,
    // opening and closing add: one load at the opening and one at the close, each paired with a
    // request for "interad".
    int loads = g.count("interstitial load"), interad = g.count("placement load interad");
    ASSERT_EQ(loads, 1);
    EXPECT_TRUE(eng::Log::instance().contains("Add Loaded"));
    g.ads().showInterstitail_Ad();
    EXPECT_EQ(g.local()->overlay(), "interstitial");
    EXPECT_EQ(g.count("interstitial load"), loads);  // showing does not reload by itself
    g.frames(2);
    EXPECT_EQ(g.count("interstitial load"), loads + 1);  // the opening
    ASSERT_TRUE(g.local()->endOverlay(AdEnd::Skip));
    g.frames(2);
    EXPECT_EQ(g.count("interstitial load"), loads + 2);  // the close of the one shown
    EXPECT_EQ(g.count("placement load interad"), interad + 2);
    EXPECT_EQ(g.local()->overlay(), "");
}

TEST(AdManager, NoInterstitialAndInteradNotReadyShowsNothingAndReloadsOnce) {
    ServicesGame g(Answer::Fail);
    int loads = g.count("interstitial load");
    g.ads().showInterstitail_Ad();
    // Checked before any frame runs, so the reload has to come from the show call itself and not
    // from a retry that was waiting.
    EXPECT_EQ(g.count("interstitial load"), loads + 1);
    EXPECT_EQ(g.count("placement show"), 0);
    g.frames(2);
    EXPECT_EQ(g.local()->overlay(), "");
}

TEST(AdManager, EachShowOperationPrefersItsOwnNetwork) {
    ServicesGame g;
    AdManagerProbe::loadRewardAd(g.ads());
    g.frames(2);
    // Both networks must be ready here. If only one were, the choice made below would say nothing
    // about preference.
    ASSERT_TRUE(AdManagerProbe::rewarded(g.ads())->isLoaded());
    ASSERT_TRUE(g.engine.sdks().placements().isReady("rewardvideo"));

    g.ads().ShowRewardVideo();
    EXPECT_EQ(g.local()->overlay(), "rewarded video");
    g.local()->endOverlay(AdEnd::Skip);
    g.frames(1);
    // Loads the first network's video again after its show, so that the second operation also
    // chooses between two networks that could both serve it.
    AdManagerProbe::loadRewardAd(g.ads());
    g.frames(2);
    g.ads().showRewardedVideo();
    EXPECT_EQ(g.local()->overlay(), "placement rewardvideo");
}

TEST(AdManager, ARewardedPlacementOpensTheHintOnlyWhenWatchedToTheEnd) {
    struct Case {
        AdEnd end;
        bool hint;
        const char* line;  // expected log line, or nullptr
    };
    for (Case c : {Case{AdEnd::Finish, true, nullptr},
                   Case{AdEnd::Skip, false, "The ad was skipped before reaching the end."},
                   Case{AdEnd::Fail, false, "The ad failed to be shown."}}) {
        // A new game for each case, so a hint opened by one ending cannot be mistaken for the
        // result of the next.
        ServicesGame g;
        g.enterLevel(5);
        ASSERT_FALSE(g.hintShown());
        g.ads().ShowRewardVideo();  // the first network's video never loaded: the second's
        ASSERT_EQ(g.local()->overlay(), "placement rewardvideo");
        g.local()->endOverlay(c.end);
        g.frames(2);
        EXPECT_EQ(g.hintShown(), c.hint) << static_cast<int>(c.end);
        if (c.line) {
            EXPECT_TRUE(eng::Log::instance().contains(c.line));
        }
    }
}

TEST(AdManager, ARewardedVideoPlayedOutOpensTheHint) {
    ServicesGame g;
    g.enterLevel(7);
    AdManagerProbe::loadRewardAd(g.ads());
    g.frames(2);
    g.ads().ShowRewardVideo();
    ASSERT_EQ(g.local()->overlay(), "rewarded video");
    g.seconds(eng::sdk::LocalSdks::kRewardedSeconds + 0.5f);
    EXPECT_TRUE(g.hintShown());
}

TEST(AdManager, WhileTheSecondNetworkShowsShowRewardedVideoDoesNothing) {
    ServicesGame g;
    AdManagerProbe::loadRewardAd(g.ads());
    g.frames(2);
    g.ads().showRewardedVideo();
    ASSERT_TRUE(g.engine.sdks().placements().isShowing());
    // The total number of calls is compared, not just the shows, so a load request or a fallback
    // to the first network's loaded video would be noticed too.
    std::size_t calls = g.local()->callsMade();
    g.ads()
        .showRewardedVideo();  // "rewardvideo" is on screen, so not ready; the first network's is
    EXPECT_EQ(g.local()->callsMade(), calls);
    EXPECT_EQ(g.local()->overlay(), "placement rewardvideo");
}

TEST(AdManager, RepeatedLoadFailuresReloadOncePerFailureAfterGrowingWaits) {
    ServicesGame g(Answer::Fail);
    g.engine.clock().timeScale = 0;  // level 18 stops game time; the retries go on
    AdManagerProbe::loadRewardAd(g.ads());
    std::vector<double> rewardLoads, interstitialLoads;
    // The loads already asked for are the starting point, so the lists below hold only the
    // reloads.
    int seenReward = g.count("rewarded load test-rewarded-unit");
    int seenInterstitial = g.count("interstitial load");
    for (int frame = 0; frame < 60 * 40; ++frame) {
        g.frames(1);
        double t = frame / 60.0;
        // Adds one time for each new call, even for several in one frame. A failure that reloaded
        // twice would therefore make the list too long.
        for (int n = g.count("rewarded load test-rewarded-unit"); seenReward < n; ++seenReward)
            rewardLoads.push_back(t);
        for (int n = g.count("interstitial load"); seenInterstitial < n; ++seenInterstitial)
            interstitialLoads.push_back(t);
    }
    // Waits of about 1, 2, 4, 8 and 16 s: five reloads in 40 s, for each kind.
    for (const auto* loads : {&rewardLoads, &interstitialLoads}) {
        ASSERT_EQ(loads->size(), 5u);
        // Reload i comes 2^i seconds after the one before: with i = 1 the gap is 2 s, with i = 4
        // it is 16 s. The reloads fall at about 1, 3, 7, 15 and 31 s, and the next would come at
        // 63 s, after the loop has ended.
        for (std::size_t i = 1; i < loads->size(); ++i)
            EXPECT_NEAR((*loads)[i] - (*loads)[i - 1], double(1 << i), 0.1) << i;
    }
    const auto& video = *AdManagerProbe::rewarded(g.ads());
    // Retries must not subscribe again. A second handler would run for the same event, and one
    // failure would then ask for two reloads.
    EXPECT_EQ(video.onAdClosed.handlerCount(), 1u);
    EXPECT_EQ(video.onAdCompleted.handlerCount(), 1u);
    EXPECT_EQ(video.onAdRewarded.handlerCount(), 1u);
    EXPECT_EQ(video.onAdFailedToLoad.handlerCount(), 1u);
}

TEST(AdManager, TheWaitStopsAtAMinuteAndStartsOverAfterASuccess) {
    ServicesGame g(Answer::Fail);
    // Unscaled seconds at which each new interstitial load was asked for, over `seconds`.
    auto loadTimes = [&](float seconds) {
        // Each call counts from the present total, so times are relative to the start of that call
        // and earlier loads are left out.
        std::vector<double> at;
        int seen = g.count("interstitial load");
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            g.frames(1);
            for (int n = g.count("interstitial load"); seen < n; ++seen) at.push_back(frame / 60.0);
        }
        return at;
    };
    std::vector<double> at = loadTimes(250);
    // The waits add up to 1, 3, 7, 15, 31, 63, 123, 183 and 243 s, and a tenth load would come at
    // 303 s, past the 250 s watched. Index 5 minus index 4 is 63 - 31 = 32.
    ASSERT_EQ(at.size(), 9u);  // after 1, 2, 4, 8, 16, 32, 60, 60 and 60 s
    EXPECT_NEAR(at[8] - at[7], 60, 0.2);
    EXPECT_NEAR(at[7] - at[6], 60, 0.2);
    EXPECT_NEAR(at[6] - at[5], 60, 0.2);
    EXPECT_NEAR(at[5] - at[4], 32, 0.2);

    g.local()->setAnswer(Answer::Succeed);
    // The pending wait can be as long as 60 s, so 61 s is enough for one more load to be asked
    // for, this time with success.
    loadTimes(61);
    ASSERT_TRUE(g.ads().object());
    ASSERT_TRUE(eng::Log::instance().contains("Add Loaded"));
    g.local()->setAnswer(Answer::Fail);
    g.ads().showInterstitail_Ad();  // shows the loaded one; the reload on its opening fails
    ASSERT_EQ(g.local()->overlay(), "interstitial");
    at = loadTimes(2.5f);
    // One load comes with the opening and one about a second later. The following wait is 2 s,
    // which ends at about 3 s, after the 2.5 s watched.
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[1] - at[0], 1, 0.1);  // the first wait again
}

// The game services of a ServicesGame replaced by one that notes what the game looks like at
// each report, and answers as told.
struct Spy : eng::sdk::GameServices {
    // Both pointers are borrowed and set by SpiedSdks. They must be in place before the first
    // report, since reportScore() uses them unchecked.
    eng::World* world = nullptr;
    eng::sdk::LocalSdks* ads = nullptr;
    bool answer = true;
    struct Report {
        std::int64_t score;
        std::string board;
        bool playerThere;
        int bannerShows;
    };
    std::vector<Report> reports;
    int signIns = 0;
    void initialize(const eng::sdk::ClientConfiguration&) override {}
    void activate() override { eng::sdk::setSocialPlatform(this); }
    // Answers before returning, so the game's callback runs inside its own sign-in call.
    void authenticate(std::function<void(bool)> done) override {
        ++signIns;
        done(answer);
    }
    void reportScore(std::int64_t score, const std::string& board,
                     std::function<void(bool)> done) override {
        // The state is noted before done() runs, so nothing the game does in its callback can
        // change what the report recorded.
        const auto& calls = ads->calls();
        int shows = static_cast<int>(std::count(calls.begin(), calls.end(), "banner show"));
        reports.push_back({score, board, bool(world->findByTag("player")), shows});
        done(answer);
    }
    void showLeaderboardUI() override {}
    ~Spy() override {
        // Clears the global pointer only if it still names this spy. That leaves no dangling
        // pointer behind and does not unregister a platform set since.
        if (eng::sdk::socialPlatform() == this) eng::sdk::setSocialPlatform(nullptr);
    }
};

struct SpiedSdks : eng::sdk::Sdks {
    eng::sdk::LocalSdks local;
    Spy spy;
    SpiedSdks(eng::World& w, eng::Input& in) : local(w, in, "") {
        spy.world = &w;
        spy.ads = &local;
    }
    eng::sdk::AdNetwork& ads() override { return local.ads(); }
    eng::sdk::PlacementAds& placements() override { return local.placements(); }
    eng::sdk::GameServices& gameServices() override { return spy; }
    void update(float dt) override { local.update(dt); }
};

TEST(PlayService, EveryLevelStartReportsItsLevelBeforeTheBannerAndTheCharacter) {
    for (bool signInWorks : {true, false}) {
        eng::EngineConfig config = test::harnessConfig();
        eng::Engine engine(config);
        eng::makeStandardSystems(engine);
        // The spy needs the engine's world and input, which exist only once the engine does. That
        // is why this test builds its game by hand instead of handing the SDKs to ServicesGame.
        auto owned = std::make_unique<SpiedSdks>(engine.world(), engine.input());
        // Taken before the move. Moving the unique_ptr hands over ownership but leaves the object
        // in place, so the reference stays valid as long as the engine keeps these SDKs.
        Spy& spy = owned->spy;
        spy.answer = signInWorks;
        engine.setSdks(std::move(owned));
        applyGameSettings(engine);
        std::vector<std::string> errors;
        ASSERT_TRUE(engine.loadScene(0, errors));
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
        };
        frames(2);
        EXPECT_EQ(spy.signIns, 1);
        // A fresh store: Play starts level 1.
        GameManager::Instance->LoadLevel();
        frames(2);
        engine.prefs().setInt("levels", 30);
        engine.requestScene(1);
        frames(2);
        GameManager::Instance->RestartLevel();
        frames(2);
        ASSERT_EQ(spy.reports.size(), 3u) << signInWorks;
        // One report for each start: Play on level 1, the scene entered with 30 stored, and the
        // restart of level 30.
        std::int64_t expected[] = {1, 30, 30};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(spy.reports[i].score, expected[i]);
            EXPECT_EQ(spy.reports[i].board, PlayService::leaderboardId());
            EXPECT_FALSE(spy.reports[i].playerThere);
            // Report i must see just the i banner shows of earlier starts: none at the first, one
            // at the second. If the banner came before the report, the first would already see
            // one.
            EXPECT_EQ(spy.reports[i].bannerShows, static_cast<int>(i));
        }
        // Whatever the services answered, the level started the same.
        EXPECT_EQ(engine.world().findByName("GameLevelText")->get<eng::Label>()->text,
                  "Happy Ending");
        EXPECT_TRUE(engine.world().findByTag("player"));
        EXPECT_EQ(dynamic_cast<SpiedSdks&>(engine.sdks()).local.banner(), BannerState::Shown);
    }
}

TEST(PlayService, TheLeaderboardKeepsTheBestLevelBesideThePreferencesAndSurvivesErasing) {
    // The process id keeps test programs running at the same time apart, and the directory is
    // emptied first in case an earlier process with the same id left files there.
    auto dir =
        std::filesystem::temp_directory_path() / ("paperdoor-board-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    eng::EngineConfig config = test::harnessConfig();
    config.prefsPath = (dir / "prefs.txt").string();
    {
        // The block ends this game before the file is checked and a second game opens the same
        // store.
        ServicesGame g(Answer::Succeed, nullptr, config);
        g.enterLevel(12);
        g.frames(2);
        g.enterLevel(4);  // lower: the best stays
        g.frames(2);
        auto best = g.local()->best(PlayService::leaderboardId());
        ASSERT_TRUE(best);
        EXPECT_EQ(best->first, 12);
        g.engine.requestScene(0);
        g.frames(2);
        // Erasing resets the stored level to 0, while the leaderboard shown next must still have
        // 12 in its top row.
        GameManager::Instance->eraseData();
        EXPECT_EQ(g.engine.prefs().getInt("levels"), 0);
        PlayService::ShowLeaderBoardUI();
        g.frames(2);
        EXPECT_EQ(g.local()->overlay(), "leaderboard");
        EXPECT_EQ(
            g.engine.world().findByName("sdk.leaderboard.row0.score")->get<eng::Label>()->text,
            "12");
    }
    // The board's file sits beside the preferences and takes its name from them: prefs.txt gives
    // prefs-leaderboard.txt.
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs-leaderboard.txt"));
    {
        // Only the menu is started here and no level is entered, so the 12 can only have come from
        // the file.
        ServicesGame g(Answer::Succeed, nullptr, config);
        auto best = g.local()->best(PlayService::leaderboardId());
        ASSERT_TRUE(best);
        EXPECT_EQ(best->first, 12);  // erasing the player's data left the board
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace game
