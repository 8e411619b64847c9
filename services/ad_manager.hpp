#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/engine_access.hpp"
#include "engine/base/sdk/ad_network.hpp"
#include "engine/base/sdk/placement_ads.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// The advertising front to both ad networks: one lives on across scene loads; the level start
/// shows its banner, and the scenes may bind its interstitial and rewarded-video operations.
class AdManager : public GameBehaviour {
    ENG_BEHAVIOUR(AdManager)
    static void reflect(eng::ClassBuilder<AdManager>& c);

    /// The identifiers start from the build settings; the scene data may set others.
    AdManager();

    static eng::Handle<AdManager> Instance;
    std::string app_Id;
    std::string adsGameId;

private:
    std::shared_ptr<eng::sdk::InterstitialAd> interstital_Ad;

public:
    std::string interstitial_Id;

private:
    std::shared_ptr<eng::sdk::BannerView> banner_Ad;

public:
    std::string banner_Id;

private:
    eng::sdk::RewardBasedVideoAd* rewardVideo_Ad = nullptr;

public:
    std::string rewardVideo_Id;
    /// What a finished rewarded video gives (the game manager sets it: the hint it unlocks).
    std::function<void()> onRewardFinished;

    void onCreate() override;
    void onDestroy() override;
    void onStart() override;
    void onUpdate() override;

    void showInterstitail_Ad();
    void ShowRewardVideo();
    void showRewardedVideo();
    void showBanner();
    void hidebanner();

private:
    friend struct AdManagerProbe;  // tests reach the private operations

    void loadBannerAd();
    void loadInsterstitial_Ad();
    void loadRewardAd();
    eng::sdk::AdRequest adreq();
    void HandleShowResult(eng::sdk::ShowResult result);

    void Interstital_Ad_OnAdLoaded();
    void Interstital_Ad_OnAdOpening();
    void Interstital_Ad_OnAdFailedToLoad(const std::string& message);
    void Interstital_Ad_OnAdClosed();
    void RewardVideo_Ad_OnAdClosed();
    void RewardVideo_Ad_OnAdCompleted();
    void RewardVideo_Ad_OnAdRewarded(const eng::sdk::Reward& reward);
    void RewardVideo_Ad_OnAdFailedToLoad(const std::string& message);

    // Without a network every load fails at once; reloading straight away would spin (and
    // recurse with an SDK that answers inside the call). So a failed load is retried after a
    // wait that doubles up to a minute, in unscaled time, and starts over after a success.
    struct Retry {
        float wait = kFirstRetry;
        std::vector<double> due;  // one reload per failure, at these unscaled times
        void failed(double now);
        void succeeded() { wait = kFirstRetry; }
        int takeDue(double now);
    };
    static constexpr float kFirstRetry = 1, kLongestRetry = 60;
    Retry interstitialRetry_, rewardRetry_;
    double unscaledNow_ = 0;
    bool rewardHandlers_ = false;  // attached to the shared rewarded video
    bool removingItself_ = false;  // a copy that came with a scene loaded again
};

}  // namespace game
