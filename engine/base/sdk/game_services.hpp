#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace eng::sdk {

/// Client configuration of the game services.
struct ClientConfiguration {
    class Builder {
    public:
        ClientConfiguration build() const { return {}; }
    };
};

/// The platform's game-services SDK: sign-in, leaderboards and the leaderboard screen. Every
/// completion callback runs later, on the main thread.
class GameServices {
public:
    virtual ~GameServices() = default;
    virtual void initialize(const ClientConfiguration& config) = 0;
    /// Makes this the social platform (see socialPlatform()).
    virtual void activate() = 0;
    virtual void authenticate(std::function<void(bool)> done) = 0;
    virtual void reportScore(std::int64_t score, const std::string& leaderboardId,
                             std::function<void(bool)> done) = 0;
    /// Shows the leaderboard screen with every board of the game.
    virtual void showLeaderboardUI() = 0;
    /// Ours, beside the platform's calls: the hint of `level` is up, in the panel named `panel`,
    /// after `tries` tries of the level. An online board may offer its best run of the level
    /// inside that panel, which takes every pointer meant for the game beneath it, so a tap on
    /// the offer does to the game what it does without one: nothing. Nothing by default.
    virtual void hintShown(int level, int tries, const std::string& panel) {
        (void)level;
        (void)tries;
        (void)panel;
    }
    /// The hint is gone (closed, skipped, the scene left): what hintShown offered goes with it.
    virtual void hintClosed() {}
};

/// The activated social platform, or nullptr. A process-wide hook because the game's
/// leaderboard operations are static: they have no object through which to reach an engine.
GameServices* socialPlatform();
/// For implementations: activate() sets it, and a platform going away clears it.
void setSocialPlatform(GameServices* platform);

}  // namespace eng::sdk
