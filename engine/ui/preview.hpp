#pragma once
#include "engine/reflect/reflect.hpp"

namespace eng {

/// Shows an object tree (a template, usually: a skin's character) inside the element's
/// rectangle, drawn as the world draws it, scaled to fit and centred, so a preview always looks
/// like what it stands for.
class Preview : public Behaviour {
    ENG_BEHAVIOUR(Preview)
    Ref of;               // what is shown; the scene names a template with {"template": NAME}
    float margin = 0.1f;  // share of the rectangle left free around it

    static void reflect(ClassBuilder<Preview>& c) {
        c.field("of", &Preview::of).field("margin", &Preview::margin);
    }
};

}  // namespace eng
