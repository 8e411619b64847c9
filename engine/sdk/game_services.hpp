#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng::sdk {

/// Client configuration of the game services (no options are used yet).
struct GameServicesConfig {};

/// Stand-in for the platform's game services: no network here, so sign-in fails quietly and
/// reports are recorded (tests read them) and answered with failure.
class GameServices {
public:
    /// One for the program, as the platform service it stands in for is.
    static GameServices& instance();
    void initialize(const GameServicesConfig&) { initialized_ = true; }
    void activate() { active_ = true; }
    void authenticate(const std::function<void(bool)>& done);
    void reportScore(std::int64_t score, const std::string& board, const std::function<void(bool)>& done);
    void showLeaderboardUI() { ++leaderboardShown_; }

    struct Report {
        std::int64_t score;
        std::string board;
    };
    const std::vector<Report>& reports() const { return reports_; }
    int leaderboardShown() const { return leaderboardShown_; }
    void reset() { *this = GameServices{}; }

private:
    bool initialized_ = false, active_ = false;
    std::vector<Report> reports_;
    int leaderboardShown_ = 0;
};

}  // namespace eng::sdk
