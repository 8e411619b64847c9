#include "services/play_service.hpp"

#include <functional>

#include "common/engine_access.hpp"
#include "engine/base/sdk/game_services.hpp"

#ifndef PAPERDOOR_LEADERBOARD_ID
#define PAPERDOOR_LEADERBOARD_ID "paperdoorlevels001"
#endif

namespace game {

namespace {
// Made once and reused; nothing the game does depends on the answers.
const std::function<void(bool)>& signedIn() {
    static const std::function<void(bool)> done = [](bool) {};
    return done;
}
const std::function<void(bool)>& reported() {
    static const std::function<void(bool)> done = [](bool) {};
    return done;
}
}  // namespace

void PlayService::reflect(eng::ClassBuilder<PlayService>& c) {
    c.op("ShowLeaderBoardUI", &PlayService::ShowLeaderBoardUI);
}

const std::string& PlayService::leaderboardId() {
    static const std::string id = PAPERDOOR_LEADERBOARD_ID;
    return id;
}

void PlayService::onStart() {
    eng::sdk::GameServices& services = engine().sdks().gameServices();
    eng::sdk::ClientConfiguration config = eng::sdk::ClientConfiguration::Builder().build();
    services.initialize(config);
    services.activate();
    SignIn();
}

void PlayService::SignIn() {
    if (auto* social = eng::sdk::socialPlatform()) social->authenticate(signedIn());
}

// Both go through the social platform, not the signed-in state: a report is always attempted.
void PlayService::AddScoreToLeaderBoard(const std::string& leaderboardId, std::int64_t score) {
    if (auto* social = eng::sdk::socialPlatform())
        social->reportScore(score, leaderboardId, reported());
}

void PlayService::ShowLeaderBoardUI() {
    if (auto* social = eng::sdk::socialPlatform()) social->showLeaderboardUI();
}

}  // namespace game
