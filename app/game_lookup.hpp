#pragma once
// The current game manager and its level, found through reflection as a script finds them.
#include "engine/reflect/reflect.hpp"

namespace app {

/// `GameManager.Instance`, or nullptr when there is none.
inline eng::Behaviour* currentManager() {
    const eng::ClassInfo* info = eng::Registry::instance().find("GameManager");
    const eng::FieldInfo* f = info ? info->staticField("Instance") : nullptr;
    if (!f || f->type != eng::FieldType::BehaviourRef) return nullptr;
    eng::Behaviour* b = static_cast<eng::HandleBase*>(f->addr(nullptr))->raw();
    return b && b->classInfo().name == "GameManager" ? b : nullptr;
}

/// The current manager's `CurrentLevel`, or nullptr.
inline const int* currentLevel() {
    eng::Behaviour* b = currentManager();
    const eng::FieldInfo* f = b ? b->classInfo().field("CurrentLevel") : nullptr;
    return f && f->type == eng::FieldType::Int ? static_cast<const int*>(f->addr(b)) : nullptr;
}

}  // namespace app
