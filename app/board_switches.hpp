#pragma once
// The Options page's board controls, on the desktop and in the page alike: the switch turned off
// stops the uploads and deletes the waiting ones; "Forget me" asks the board.
#include <functional>

#include "engine/engine.hpp"
#include "engine/sdk/board/board_client.hpp"

namespace app {

inline void plugBoardSwitches(eng::Engine& engine, eng::board::BoardClient& board) {
    eng::board::BoardClient* client = &board;
    engine.services().onlineBoard = [client](bool on) {
        client->setEnabled(on);
        if (!on) client->dropQueue();
    };
    engine.services().forgetBoard = [client](std::function<void(bool)> done) {
        client->forget(std::move(done));
    };
}

}  // namespace app
