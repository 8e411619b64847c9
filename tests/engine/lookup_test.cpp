/*
 * Checks which object a search by name, tag or behaviour returns while the object tree changes.
 * The rules tested are depth-first scene order, kept objects before scene ones, and no results
 * from templates or inactive subtrees. The tests build the tree through the CoreTest helpers or
 * from JSON and compare Refs, which equal nullptr once their object is gone. The last test looks
 * at removal itself, when destroy handlers ask for it again.
 */
#include <gtest/gtest.h>

#include "core_fixture.hpp"

namespace coretest {
namespace {

using eng::Realm;
using eng::Ref;

class LookupTest : public CoreTest {};

TEST_F(LookupTest, FindsTheFirstActiveObjectInSceneOrderDepthFirst) {
    ASSERT_TRUE(load(R"({"objects": [
        {"name": "A", "tag": "t", "active": false},
        {"name": "B", "children": [{"name": "C", "tag": "t"}]},
        {"name": "D", "tag": "t"},
        {"name": "C", "tag": "u"}
    ]})"));
    // A is inactive; B's child C comes before the later root D.
    EXPECT_EQ(world().findByTag("t")->name(), "C");
    // Two objects are called C; the tag t shows that the active child of B was found, not the
    // later root with tag u.
    EXPECT_EQ(world().findByName("C")->tag(), "t");
    std::vector<Ref> all;
    world().findAllByTag("t", all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name(), "C");
    EXPECT_EQ(all[1]->name(), "D");
}

TEST_F(LookupTest, ChildrenOfAnInactiveParentAreNotFound) {
    ASSERT_TRUE(load(R"({"objects": [
        {"name": "Parent", "active": false, "children": [{"name": "Kid", "tag": "k"}]}
    ]})"));
    EXPECT_EQ(find("Kid"), nullptr);
    EXPECT_EQ(world().findByTag("k"), nullptr);
    EXPECT_EQ(find("Parent"), nullptr);
    // Activating the parent makes the subtree visible.
    world().roots(Realm::Scene)[0]->setActive(true);
    EXPECT_EQ(find("Kid")->tag(), "k");
}

TEST_F(LookupTest, KeptObjectsComeBeforeSceneOnesAndTemplatesAreNeverFound) {
    Ref kept = world().create("Same", Realm::Kept);
    kept->setTag("x");
    Ref tmpl = world().create("Only template", Realm::Template);
    tmpl->setTag("y");
    Ref scene = world().create("Same");
    scene->setTag("x");
    EXPECT_EQ(find("Same"), kept);
    EXPECT_EQ(world().findByTag("x"), kept);
    EXPECT_EQ(find("Only template"), nullptr);
    EXPECT_EQ(world().findByTag("y"), nullptr);
    // Active itself, but never active in the scene: rules that test "is it shown" skip templates.
    EXPECT_TRUE(tmpl->activeSelf());
    EXPECT_FALSE(tmpl->activeInHierarchy());
    // With the kept object gone, the scene object of the same name, hidden behind it so far, must
    // come up.
    world().destroyNow(kept);
    EXPECT_EQ(find("Same"), scene);
}

TEST_F(LookupTest, LookupsFollowEveryChangeOfTheTree) {
    // Each step changes the tree right after a lookup, so a stale view would show.
    Ref a = world().create("A");
    Ref b = world().create("B");
    b->setTag("t");
    EXPECT_EQ(world().findByTag("t"), b);
    Ref c = world().create("C", Realm::Scene, a);
    c->setTag("t");
    EXPECT_EQ(world().findByTag("t"), c) << "a new child of an earlier root";
    a->setActive(false);
    EXPECT_EQ(world().findByTag("t"), b);
    a->setActive(true);
    c->setParent(b);
    EXPECT_EQ(world().findByTag("t"), b) << "B itself comes before its new child";
    b->setTag("u");
    EXPECT_EQ(world().findByTag("t"), c);
    world().destroyNow(b);
    EXPECT_EQ(world().findByTag("t"), nullptr);
    // The copy starts without the tag, as A has none, so tagging it must make it findable at once.
    Ref copy = world().instantiate(a, {0, 0});
    copy->setTag("t");
    EXPECT_EQ(world().findByTag("t"), copy);
    // Moves the copy to the kept objects, which puts it before Late and lets it outlive the scene
    // load below.
    world().keep(copy);
    Ref late = world().create("Late");
    late->setTag("t");
    EXPECT_EQ(world().findByTag("t"), copy);
    ASSERT_TRUE(load(R"({"objects": [{"name": "New", "tag": "t"}]})"));
    EXPECT_EQ(world().findByTag("t"), copy);
    world().destroyNow(copy);
    // Late had the tag t too; New being the first match shows that the load removed the old scene.
    EXPECT_EQ(find("New"), world().findByTag("t"));
}

TEST_F(LookupTest, AnUnusedTagOrNameFindsNone) {
    world().create("A");
    EXPECT_EQ(world().findByTag("never used"), nullptr);
    EXPECT_EQ(find("B"), nullptr);
    // Starts with an entry so that the test shows findAllByTag emptying the list, not just adding
    // nothing.
    std::vector<Ref> out{world().create("stale")};
    world().findAllByTag("never used", out);
    EXPECT_TRUE(out.empty());
}

TEST_F(LookupTest, AnObjectRemovedAtFrameEndIsStillFoundInThatFrame) {
    Probe& remover = probe("Remover");
    Probe& later = probe("Later");
    Ref victim = world().create("Victim");
    victim->setTag("v");
    bool seenByLaterHandler = false;
    remover.updated = [&](Probe&) { world().destroyAtFrameEnd(victim); };
    // The test relies on this handler running after the one of remover, which was created earlier.
    later.updated = [&](Probe&) { seenByLaterHandler = find("Victim") == victim; };
    frame();
    EXPECT_TRUE(seenByLaterHandler);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(world().findByTag("v"), nullptr);
}

TEST_F(LookupTest, FindBehaviourSkipsDisabledOnes) {
    Probe& off = probe("Off");
    off.setEnabled(false);
    probe("On");
    ASSERT_NE(world().findBehaviour<Probe>(), nullptr);
    EXPECT_EQ(world().findBehaviour<Probe>()->gameObject().name(), "On");
}

// Removes its own object (or another one) again from its destroy handler.
class RemovesAgain : public eng::Behaviour {
    ENG_BEHAVIOUR(RemovesAgain)
    static void reflect(eng::ClassBuilder<RemovesAgain>&) {}
    eng::Ref victim;
    // Calls destroyNow while a removal is already under way, so the world has to cope with the
    // nested call for an object it is just destroying.
    void onDestroy() override { gameObject().world().destroyNow(victim); }
};

TEST_F(LookupTest, RemovingAnObjectFromItsOwnDestroyHandlerRemovesItOnce) {
    Ref a = world().create("A");
    Ref child = world().create("Child", Realm::Scene, a);
    auto& self = a->add<RemovesAgain>();
    self.victim = a;
    auto& up = child->add<RemovesAgain>();
    up.victim = a;  // a child removing its parent while the parent is being removed
    std::size_t before = world().liveCount();
    world().destroyNow(a);
    // The object and its child count once each, although both handlers asked for the removal
    // again.
    EXPECT_EQ(world().liveCount(), before - 2);
    EXPECT_EQ(a, nullptr);
    Ref b = world().create("B");  // the freed slots are handed out once each
    Ref c = world().create("C");
    EXPECT_NE(b.index(), c.index());
}

}  // namespace
}  // namespace coretest
