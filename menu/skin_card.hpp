#pragma once
#include "engine/reflect/reflect.hpp"
#include "engine/ui/label.hpp"

namespace game {

/// A skin card of the options screen: its mark shows while its label reads "Selected", so the
/// chosen card stands out however the choice was made (the labels are the game manager's).
class SkinCard : public eng::Behaviour {
    ENG_BEHAVIOUR(SkinCard)
    eng::Handle<eng::Label> label;
    eng::Ref mark;

    static void reflect(eng::ClassBuilder<SkinCard>& c) {
        c.field("label", &SkinCard::label).field("mark", &SkinCard::mark);
    }

    void onStart() override { onUpdate(); }
    void onUpdate() override;
};

}  // namespace game
