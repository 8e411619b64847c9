#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng::sdk {

/// A load request of the first ad network. The game adds nothing to it: every load gets a new,
/// empty one from the builder.
struct AdRequest {
    class Builder {
    public:
        AdRequest build() const { return {}; }
    };
};

/// A banner's size in the network's size units (density-independent pixels: 1, 2 or 3 screen
/// pixels each on phones, reference pixels of the canvas here).
struct AdSize {
    int width = 0, height = 0;
};

enum class AdPosition { Top, Bottom };

/// The handlers an SDK object calls on one of its events, in the order they were attached.
/// SDKs raise events on the main thread, never inside the call that caused them.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    AdEvent& operator+=(Handler h) {
        handlers_.push_back(std::move(h));
        return *this;
    }
    std::size_t handlerCount() const { return handlers_.size(); }
    /// For the SDK: calls every handler (a handler may attach more; they run from the next event).
    void raise(Args... args) const {
        std::vector<Handler> now = handlers_;
        for (const Handler& h : now)
            if (h) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

/// The reward of a rewarded video.
struct Reward {
    std::string type;
    double amount = 0;
};

/// A banner view: one ad unit, sized and placed once; shown and hidden from then on.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    AdEvent<> onAdLoaded;
    AdEvent<const std::string&> onAdFailedToLoad;
};

/// A full-screen ad of one ad unit. Each object loads and shows once; a new one is made for
/// the next ad.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    AdEvent<> onAdLoaded;
    AdEvent<> onAdOpening;
    AdEvent<const std::string&> onAdFailedToLoad;
    AdEvent<> onAdClosed;
};

/// The network's one shared rewarded-video object.
class RewardBasedVideoAd {
public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void loadAd(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    AdEvent<> onAdClosed;
    AdEvent<> onAdCompleted;
    AdEvent<const Reward&> onAdRewarded;
    AdEvent<const std::string&> onAdFailedToLoad;
};

/// The first ad network's SDK: banners, interstitials and the rewarded video.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual void initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
    virtual RewardBasedVideoAd& rewardBasedVideo() = 0;
};

}  // namespace eng::sdk
