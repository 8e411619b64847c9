#pragma once
#include <cstdint>
#include <string>

#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// Front to the game services: sign-in, the level leaderboard and its screen.
class PlayService : public GameBehaviour {
    ENG_BEHAVIOUR(PlayService)
    static void reflect(eng::ClassBuilder<PlayService>& c);

    void onStart() override;
    static void AddScoreToLeaderBoard(const std::string& leaderboardId, std::int64_t score);
    static void ShowLeaderBoardUI();
    /// The leaderboard identifier, a build setting.
    static const std::string& leaderboardId();

private:
    void SignIn();
};

}  // namespace game
