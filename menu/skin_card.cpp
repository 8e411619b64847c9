/*
 * Compares the mark with the label on each update and switches it only on a difference; without a
 * label the mark is hidden.
 */
#include "menu/skin_card.hpp"

#include "engine/ui/label.hpp"

namespace game {

void SkinCard::onUpdate() {
    eng::GameObject* m = mark.get();
    if (!m) return;
    const eng::Label* l = label.get();
    bool chosen = l && l->text == "Selected";
    if (m->activeSelf() != chosen) m->setActive(chosen);
}

}  // namespace game
