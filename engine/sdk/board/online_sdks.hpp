#pragma once
// The game services with the online board: the local stand-ins as ever (ads, the local board,
// the leaderboard screen's overlay), and beside them the board client: sign-in registers the
// player, each level report also goes to the board, and the leaderboard screen shows the online
// boards (the levels reached, each level's best times) instead of the local one.
#include <functional>
#include <memory>
#include <string>

#include "engine/sdk/board/board_client.hpp"
#include "engine/sdk/local/local_sdks.hpp"

namespace eng::board {

class OnlineSdks : public sdk::Sdks {
public:
    OnlineSdks(World& world, Input& input, const std::string& leaderboardPath, BoardConfig config);
    ~OnlineSdks() override;

    sdk::AdNetwork& ads() override;
    sdk::PlacementAds& placements() override;
    sdk::GameServices& gameServices() override;
    void update(float unscaledDt) override;

    BoardClient& client() { return *client_; }
    sdk::LocalSdks& local() { return *local_; }
    /// What the board screen's Watch control does with a verified session's recording (and the
    /// level of the entry, 0 on the levels board).
    void setWatch(std::function<void(const std::string& recording, int level)> watch);
    /// Or, where the run is fetched by what watches it: the session and the level of its entry.
    void setWatchSession(std::function<void(long session, int level)> watch);
    /// The board the screen shows: 0 the levels reached, L a level's times.
    int shownBoard() const;

    struct Impl;

private:
    std::unique_ptr<sdk::LocalSdks> local_;
    std::unique_ptr<BoardClient> client_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::board
