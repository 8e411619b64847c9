/*
 * Runs banner, interstitial and rewarded ads over two networks through one manager that is kept
 * across scene loads. Creation settles which instance stays; the scene start then initialises both
 * networks and requests the banner and the first interstitial. After that the ad callbacks drive
 * the flow: a failed load records a due time in a Retry, and the frame update takes the due times
 * and loads again. The show operations fall back from one network to the other, and a finished
 * rewarded video on either one ends in onRewardFinished.
 */
#include "services/ad_manager.hpp"

#include <algorithm>

#include "common/engine_access.hpp"

#ifndef PAPERDOOR_AD_APP_ID
// The guard lets the build define its own value; this one applies only when it does not. The other
// identifiers below work the same way.
#define PAPERDOOR_AD_APP_ID "test-app-id"
#endif
#ifndef PAPERDOOR_ADS_GAME_ID
#define PAPERDOOR_ADS_GAME_ID "test-game-id"
#endif
#ifndef PAPERDOOR_AD_INTERSTITIAL_ID
#define PAPERDOOR_AD_INTERSTITIAL_ID "test-interstitial-unit"
#endif
#ifndef PAPERDOOR_AD_BANNER_ID
#define PAPERDOOR_AD_BANNER_ID "test-banner-unit"
#endif
#ifndef PAPERDOOR_AD_REWARD_VIDEO_ID
#define PAPERDOOR_AD_REWARD_VIDEO_ID "test-rewarded-unit"
#endif

namespace game {

namespace {
constexpr eng::sdk::AdSize kBannerSize{250, 50};
constexpr const char* kInterstitialPlacement = "interad";
constexpr const char* kRewardedPlacement = "rewardvideo";
constexpr bool kTestMode = false;

eng::sdk::AdNetwork& ads(const eng::Behaviour& b) {
    return b.engine().sdks().ads();
}
eng::sdk::PlacementAds& placements(const eng::Behaviour& b) {
    return b.engine().sdks().placements();
}
}  // namespace

eng::Handle<AdManager> AdManager::Instance;

// Scene data and bindings refer to these members by the quoted names, so a name changed here, even
// in its spelling, no longer matches them.
void AdManager::reflect(eng::ClassBuilder<AdManager>& c) {
    c.staticField("Instance", &Instance)
        .field("app_Id", &AdManager::app_Id)
        .field("adsGameId", &AdManager::adsGameId)
        .field("interstitial_Id", &AdManager::interstitial_Id)
        .field("banner_Id", &AdManager::banner_Id)
        .field("rewardVideo_Id", &AdManager::rewardVideo_Id);
    c.op("showInterstitail_Ad", &AdManager::showInterstitail_Ad)
        .op("ShowRewardVideo", &AdManager::ShowRewardVideo)
        .op("showRewardedVideo", &AdManager::showRewardedVideo)
        .op("showBanner", &AdManager::showBanner)
        .op("hidebanner", &AdManager::hidebanner);
}

AdManager::AdManager()
    : app_Id(PAPERDOOR_AD_APP_ID),
      adsGameId(PAPERDOOR_ADS_GAME_ID),
      interstitial_Id(PAPERDOOR_AD_INTERSTITIAL_ID),
      banner_Id(PAPERDOOR_AD_BANNER_ID),
      rewardVideo_Id(PAPERDOOR_AD_REWARD_VIDEO_ID) {}

// The first manager claims Instance and is kept across scene loads. When a scene brings another
// one, Instance already points elsewhere, so the newcomer marks itself and leaves at the end of
// the frame. The mark matters because its other callbacks may still run before then.
void AdManager::onCreate() {
    if (Instance && Instance.get() != this) {
        removingItself_ = true;
        world().destroyAtFrameEnd(object());
        return;
    }
    Instance = this;
    world().keep(object());
}

void AdManager::onDestroy() {
    // A departing copy must not clear the handle, which still points at the manager that stays.
    if (Instance.get() == this) Instance = nullptr;
}

void AdManager::onStart() {
    // A copy on its way out must not start the networks again or make a second banner.
    if (removingItself_) return;
    // Both networks are initialised before anything is created or loaded on them. The identifiers
    // are read here rather than in the constructor, so values set by the scene data count.
    placements(*this).initialize(adsGameId, kTestMode);
    ads(*this).initialize(app_Id);
    rewardVideo_Ad = &ads(*this).rewardBasedVideo();
    loadBannerAd();
    loadInsterstitial_Ad();
}

void AdManager::onUpdate() {
    // Unscaled time keeps running when the time scale is 0, so retries still come due while the
    // game is paused.
    unscaledNow_ += clock().unscaledDeltaTime();
    // No loaded handler is attached to the rewarded video, so its success is polled here to bring
    // the wait back to its first value.
    if (rewardVideo_Ad && rewardVideo_Ad->isLoaded()) rewardRetry_.succeeded();
    // takeDue runs once, before the loads. A load that fails inside the call books a time at least
    // a second ahead, so it cannot extend this loop within the frame.
    for (int n = interstitialRetry_.takeDue(unscaledNow_); n > 0; --n) loadInsterstitial_Ad();
    for (int n = rewardRetry_.takeDue(unscaledNow_); n > 0; --n) loadRewardAd();
}

eng::sdk::AdRequest AdManager::adreq() {
    return eng::sdk::AdRequest::Builder().build();
}

void AdManager::loadBannerAd() {
    banner_Ad = ads(*this).createBanner(banner_Id, kBannerSize, eng::sdk::AdPosition::Bottom);
    banner_Ad->loadAd(adreq());
}

// Each call makes a new interstitial, so the handlers are attached every time, and before loadAd
// because the answer may come inside that call. The same request also loads the second network's
// placement, which is the fallback when showing.
void AdManager::loadInsterstitial_Ad() {
    interstital_Ad = ads(*this).createInterstitial(interstitial_Id);
    // The callbacks capture a handle instead of this; once the manager is destroyed it gives null
    // and they do nothing.
    eng::Handle<AdManager> self(this);
    interstital_Ad->onAdLoaded += [self] {
        if (AdManager* m = self.get()) m->Interstital_Ad_OnAdLoaded();
    };
    interstital_Ad->onAdOpening += [self] {
        if (AdManager* m = self.get()) m->Interstital_Ad_OnAdOpening();
    };
    interstital_Ad->onAdFailedToLoad += [self](const std::string& message) {
        if (AdManager* m = self.get()) m->Interstital_Ad_OnAdFailedToLoad(message);
    };
    interstital_Ad->onAdClosed += [self] {
        if (AdManager* m = self.get()) m->Interstital_Ad_OnAdClosed();
    };
    interstital_Ad->loadAd(adreq());
    placements(*this).load(kInterstitialPlacement);
}

void AdManager::loadRewardAd() {
    if (!rewardVideo_Ad) throw eng::MissingObject("no rewarded video before the scene start");
    // The rewarded video is the network's one shared object: its handlers go on once.
    if (!rewardHandlers_) {
        // Attaching the handlers again on a retry would run each of them more than once per event,
        // and a completed video would then give its reward several times.
        rewardHandlers_ = true;
        eng::Handle<AdManager> self(this);
        rewardVideo_Ad->onAdClosed += [self] {
            if (AdManager* m = self.get()) m->RewardVideo_Ad_OnAdClosed();
        };
        rewardVideo_Ad->onAdCompleted += [self] {
            if (AdManager* m = self.get()) m->RewardVideo_Ad_OnAdCompleted();
        };
        rewardVideo_Ad->onAdRewarded += [self](const eng::sdk::Reward& reward) {
            if (AdManager* m = self.get()) m->RewardVideo_Ad_OnAdRewarded(reward);
        };
        rewardVideo_Ad->onAdFailedToLoad += [self](const std::string& message) {
            if (AdManager* m = self.get()) m->RewardVideo_Ad_OnAdFailedToLoad(message);
        };
    }
    rewardVideo_Ad->loadAd(adreq(), rewardVideo_Id);
}

void AdManager::Interstital_Ad_OnAdLoaded() {
    interstitialRetry_.succeeded();
    logInfo("Add Loaded");
}

void AdManager::Interstital_Ad_OnAdOpening() {
    loadInsterstitial_Ad();
}

void AdManager::Interstital_Ad_OnAdFailedToLoad(const std::string&) {
    // Only notes the time; the reload itself happens in a later onUpdate, which keeps a failure
    // from recursing into another load.
    interstitialRetry_.failed(unscaledNow_);
}

void AdManager::Interstital_Ad_OnAdClosed() {
    loadInsterstitial_Ad();
}

void AdManager::RewardVideo_Ad_OnAdClosed() {}

void AdManager::RewardVideo_Ad_OnAdCompleted() {
    // The reward is given on completion, and the rewarded handler above the failure one stays
    // empty, so one viewing does not pay twice. An empty std::function throws when called, hence
    // the check.
    if (onRewardFinished) onRewardFinished();
}

void AdManager::RewardVideo_Ad_OnAdRewarded(const eng::sdk::Reward&) {}

void AdManager::RewardVideo_Ad_OnAdFailedToLoad(const std::string&) {
    rewardRetry_.failed(unscaledNow_);
}

void AdManager::showInterstitail_Ad() {
    if (interstital_Ad && interstital_Ad->isLoaded()) {
        interstital_Ad->show();  // its opening reloads
        return;
    }
    if (placements(*this).isReady(kInterstitialPlacement)) placements(*this).show();
    // Reached whenever the first network had nothing loaded, whether or not the placement was
    // shown, so a new request is under way for the next call.
    loadInsterstitial_Ad();
}

// Prefers the first network's video and otherwise hands over to the placement network.
void AdManager::ShowRewardVideo() {
    if (rewardVideo_Ad && rewardVideo_Ad->isLoaded())
        rewardVideo_Ad->show();
    else
        showRewardedVideo();
}

// Tries the placement network first. The first network is checked again at the end because this
// operation can also be called directly, without going through ShowRewardVideo.
void AdManager::showRewardedVideo() {
    eng::sdk::PlacementAds& second = placements(*this);
    if (second.isReady(kRewardedPlacement)) {
        eng::sdk::ShowOptions options;
        eng::Handle<AdManager> self(this);
        options.resultCallback = [self](eng::sdk::ShowResult result) {
            if (AdManager* m = self.get()) m->HandleShowResult(result);
        };
        second.show(kRewardedPlacement, options);
        return;
    }
    // A placement ad already on screen must not get a second video started over it.
    if (second.isShowing()) return;
    // Nothing ready: return at once rather than wait on the frame loop.
    if (rewardVideo_Ad && rewardVideo_Ad->isLoaded()) rewardVideo_Ad->show();
}

// Only a video watched to its end gives the reward; a skipped or failed one just leaves a log
// line.
void AdManager::HandleShowResult(eng::sdk::ShowResult result) {
    switch (result) {
        case eng::sdk::ShowResult::Failed: eng::logError("The ad failed to be shown."); break;
        case eng::sdk::ShowResult::Skipped:
            logInfo("The ad was skipped before reaching the end.");
            break;
        case eng::sdk::ShowResult::Finished:
            if (onRewardFinished) onRewardFinished();
            break;
        default: break;
    }
}

// Before its scene start there is no banner yet: nothing to show or hide.
void AdManager::showBanner() {
    if (banner_Ad) banner_Ad->show();
}

void AdManager::hidebanner() {
    if (banner_Ad) banner_Ad->hide();
}

// Books one reload and doubles the wait for the next failure. Failures in a row wait 1, 2, 4, 8,
// 16, 32 and then 60 seconds, since 64 is cut to the limit.
void AdManager::Retry::failed(double now) {
    due.push_back(now + wait);
    wait = std::min(wait * 2, kLongestRetry);
}

// Moves the times still ahead to the front, then counts and removes the rest. With due times 11
// and 13 at now 12, 13 stays and 1 is returned. A time equal to now counts as due, and the order
// of those kept does not matter.
int AdManager::Retry::takeDue(double now) {
    auto past = std::partition(due.begin(), due.end(), [now](double t) { return t > now; });
    int n = static_cast<int>(due.end() - past);
    due.erase(past, due.end());
    return n;
}

}  // namespace game
