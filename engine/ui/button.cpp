/*
 * Runs a button's bound operations on a click and checks the same bindings at load. Both paths
 * pair `targets[i]` with `ops[i]` and look the operation up through findOperationOwner, so what
 * prepare() accepts is what click() will find as long as the objects stay as they were.
 */
#include "engine/ui/button.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/object/world.hpp"

namespace eng {

// Behaviours are searched in the object's own order; if two classes offer `op`, the earlier one
// gets the call and the later one is never reached.
Behaviour* findOperationOwner(const GameObject& target, const std::string& op) {
    for (auto& b : target.behaviours())
        if (b->classInfo().op(op)) return b.get();
    return nullptr;
}

void Button::click() {
    // An operation may remove this button, so work from copies.
    const std::vector<Ref> boundTargets = targets;
    const std::vector<std::string> boundOps = ops;
    const std::string name = gameObject().name();
    World& world = gameObject().world();
    std::size_t n = std::min(boundTargets.size(), boundOps.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Looked up only when its turn comes, so a target destroyed by an earlier operation of
        // this click is logged and the rest still run.
        GameObject* t = boundTargets[i].get();
        if (!t) {
            logError("Button " + name + ": the target of '" + boundOps[i] + "' is gone");
            continue;
        }
        Behaviour* b = findOperationOwner(*t, boundOps[i]);
        if (!b) {
            logError("Button " + name + ": no operation '" + boundOps[i] + "' on object '" +
                     t->name() + "'");
            continue;
        }
        const OpInfo* op = b->classInfo().op(boundOps[i]);
        world.invoke(*b, op->name.c_str(), [op, b] { op->call(*b); });
    }
}

void Button::prepare(std::vector<std::string>& problems) {
    if (targets.size() != ops.size())
        problems.push_back("/ops: " + std::to_string(ops.size()) + " operations for " +
                           std::to_string(targets.size()) + " targets");
    // A count mismatch is reported once above; the complete pairs are still checked, so one load
    // lists every problem.
    std::size_t n = std::min(targets.size(), ops.size());
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* t = targets[i].get();
        if (!t)
            problems.push_back("/targets/" + std::to_string(i) + ": no target object for '" +
                               ops[i] + "'");
        else if (!findOperationOwner(*t, ops[i]))
            problems.push_back("/ops/" + std::to_string(i) + ": no operation '" + ops[i] +
                               "' on object '" + t->name() + "'");
    }
}

}  // namespace eng
