#pragma once
#include "engine/base/sdk/ad_network.hpp"
#include "engine/base/sdk/game_services.hpp"
#include "engine/base/sdk/placement_ads.hpp"

namespace eng::sdk {

/// The platform SDKs the game reaches: both ad networks and the game services. A platform
/// build plugs in the real ones; everywhere else the local stand-ins serve (local_sdks.hpp).
class Sdks {
public:
    virtual ~Sdks() = default;
    virtual AdNetwork& ads() = 0;
    virtual PlacementAds& placements() = 0;
    virtual GameServices& gameServices() = 0;
    /// Once at the start of every frame, on the main thread, with the unscaled frame time in
    /// seconds: SDK answers and events due by now are delivered here.
    virtual void update(float unscaledDt) = 0;
};

}  // namespace eng::sdk
