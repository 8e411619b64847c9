#pragma once
#include <string>
#include <vector>

#include "engine/ui/control.hpp"

namespace eng {

/// A button whose click runs its bound operations in order: `ops[i]` on `targets[i]`, each on
/// the first behaviour of that object whose class has the operation. A click is a pointer going
/// down on the button and coming up while still on it.
class Button : public Control {
    ENG_BEHAVIOUR(Button)
    std::vector<Ref> targets;
    std::vector<std::string> ops;

    /// Runs the bound operations now; a missing target or operation is logged and skipped.
    void click();
    /// Loading: each target must exist and have its operation.
    void prepare(std::vector<std::string>& problems) override;

    static void reflect(ClassBuilder<Button>& c) {
        c.base<Control>().field("targets", &Button::targets).field("ops", &Button::ops);
    }

protected:
    void tapped() override { click(); }
};

/// The behaviour on `target` that offers operation `op` (the first one), or nullptr.
Behaviour* findOperationOwner(const GameObject& target, const std::string& op);

}  // namespace eng
