/*
 * Shows and flips a stored on/off choice, and passes it, or a request to be forgotten, to the
 * callbacks the engine's services hold. The stored value is the single source of truth: the label
 * text is rebuilt from it after a flip, and both controls tell the player what happened through
 * the same note.
 */
#include "menu/online_switch.hpp"

#include "engine/ui/label.hpp"
#include "menu/audio_manager.hpp"

namespace game {

void OnlineSwitch::onStart() {
    refresh();
    say(kPrivacy);
}

void OnlineSwitch::refresh() {
    if (auto* l = label.get() ? label->get<eng::Label>() : nullptr)
        l->text =
            std::string("Online leaderboard: ") + (prefs().getInt(kKey, 0) == 1 ? "On" : "Off");
}

void OnlineSwitch::say(const std::string& text) {
    if (auto* l = note.get() ? note->get<eng::Label>() : nullptr) l->text = text;
}

void OnlineSwitch::toggleOnline() {
    if (AudioManager* a = AudioManager::Instance.get()) a->playerSound("uiclick", 1.0f);
    // A missing key reads as 0, so the first press stores 1.
    const bool on = prefs().getInt(kKey, 0) != 1;
    prefs().setInt(kKey, on ? 1 : 0);
    refresh();
    say(kPrivacy);
    if (engine().services().onlineBoard) engine().services().onlineBoard(on);
}

void OnlineSwitch::forgetMe() {
    if (AudioManager* a = AudioManager::Instance.get()) a->playerSound("uiclick", 1.0f);
    if (!engine().services().forgetBoard) {
        say("Nothing to forget: the online leaderboard is not on.");
        return;
    }
    say("Asking the board to forget you...");
    eng::Ref self = gameObject().ref();
    // The answer can come after this object is gone, so the lambda carries a Ref beside the raw
    // this and tests it before say touches a member.
    engine().services().forgetBoard([self, this](bool done) {
        if (!self.get()) return;  // the page has gone meanwhile
        say(done ? "The board has forgotten you." : "The board could not be reached: try later.");
    });
}

}  // namespace game
