#pragma once
#include <string>

#include "common/engine_access.hpp"
#include "engine/object/ref.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// The Options page's "Online leaderboard" switch (off until the player turns it on; the page
/// says beside it what is sent) and its "Forget me" control. The switch is kept in the store;
/// turning it off stops the uploads and deletes the ones waiting, "Forget me" asks the board to
/// delete the player's entries and recordings.
class OnlineSwitch : public GameBehaviour {
    ENG_BEHAVIOUR(OnlineSwitch)

    eng::Ref label, note;

    static void reflect(eng::ClassBuilder<OnlineSwitch>& c) {
        c.field("label", &OnlineSwitch::label)
            .field("note", &OnlineSwitch::note)
            .op("toggleOnline", &OnlineSwitch::toggleOnline)
            .op("forgetMe", &OnlineSwitch::forgetMe);
    }

    static constexpr const char* kKey = "online_board";
    static constexpr const char* kPrivacy =
        "Sent to the board: your display name and the recordings of your play, nothing else.";

    void onStart() override;
    void toggleOnline();
    void forgetMe();

private:
    void refresh();
    void say(const std::string& text);
};

}  // namespace game
