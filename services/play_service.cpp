#include "services/play_service.hpp"

#include "engine/sdk/game_services.hpp"

namespace game {

#ifndef PAPERDOOR_LEADERBOARD_ID
#define PAPERDOOR_LEADERBOARD_ID "CgkIpaperdoorlvl01"
#endif

const std::string& PlayService::leaderboardId() {
    static const std::string id = PAPERDOOR_LEADERBOARD_ID;
    return id;
}

void PlayService::onStart() {
    auto& sdk = eng::sdk::GameServices::instance();
    sdk.initialize(eng::sdk::GameServicesConfig{});
    sdk.activate();
    SignIn();
}

void PlayService::SignIn() {
    eng::sdk::GameServices::instance().authenticate([](bool) {});
}

void PlayService::AddScoreToLeaderBoard(const std::string& leaderboardId, std::int64_t score) {
    eng::sdk::GameServices::instance().reportScore(score, leaderboardId, [](bool) {});
}

void PlayService::ShowLeaderBoardUI() { eng::sdk::GameServices::instance().showLeaderboardUI(); }

}  // namespace game
