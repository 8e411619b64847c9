/*
 * Answers sign-ins and score reports with failure inside the call itself, after adding a report to
 * the end of reports_; an empty callback is skipped.
 */
#include "engine/sdk/game_services.hpp"

namespace eng::sdk {

GameServices& GameServices::instance() {
    static GameServices s;
    return s;
}

void GameServices::authenticate(const std::function<void(bool)>& done) {
    if (done) done(false);
}

void GameServices::reportScore(std::int64_t score, const std::string& board,
                               const std::function<void(bool)>& done) {
    reports_.push_back({score, board});
    if (done) done(false);
}

}  // namespace eng::sdk
