#pragma once
#include <functional>
#include <string>

namespace eng::sdk {

/// How a shown placement ended.
enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
    /// Called on the main thread once the ad has ended (empty: nobody is told).
    std::function<void(ShowResult)> resultCallback;
};

/// The second ad network's SDK: named placements that are loaded, tested for readiness and
/// shown. Initialising readies the placements of the game's dashboard in the background; a
/// shown placement loads its next ad by itself.
class PlacementAds {
public:
    virtual ~PlacementAds() = default;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual void load(const std::string& placement) = 0;
    virtual bool isReady(const std::string& placement) const = 0;
    /// An ad of this network is on screen now.
    virtual bool isShowing() const = 0;
    /// Shows the default placement, without options.
    virtual void show() = 0;
    virtual void show(const std::string& placement, const ShowOptions& options) = 0;
};

}  // namespace eng::sdk
