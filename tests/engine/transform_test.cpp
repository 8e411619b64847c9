/*
 * Checks how local and world transforms relate when objects are nested, moved and given new
 * parents. Going from local to world applies the parent's scale, then its turn, then its position;
 * writing a world position undoes these in reverse. Most cases share one scaled and turned parent,
 * so that a mistake in that order shows up in the numbers. The remaining tests cover what a change
 * of parent does to lookup order, realms and the version counters.
 */
#include <gtest/gtest.h>

#include "core_fixture.hpp"

namespace coretest {
namespace {

using eng::Realm;
using eng::Ref;
using eng::Vec2;
using eng::Vec3;

// Rounding in turned and scaled positions rules out exact equality, so each component may be off
// by 1e-4.
void expectNear(Vec3 got, Vec3 want, const char* what = "") {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

class TransformTest : public CoreTest {
public:
    /// A parent at (10, 0, 2), scale 2, turned 90° counter-clockwise.
    Ref turnedParent() {
        Ref p = world().create("Parent");
        p->setLocalPosition({10, 0, 2});
        p->setLocalScale({2, 2, 1});
        p->setLocalRotation(90);
        return p;
    }
};

TEST_F(TransformTest, WorldPositionUnderAScaledTurnedParent) {
    Ref p = turnedParent();
    Ref c = world().create("Child", Realm::Scene, p);
    c->setLocalPosition({1, 0, -1});
    expectNear(c->position(), {10, 2, 1});  // (1, 0) → scaled (2, 0) → turned (0, 2)
    EXPECT_FLOAT_EQ(c->rotation(), 90);
    EXPECT_EQ(c->lossyScale(), (Vec2{2, 2}));

    c->setPosition(
        Vec3{6, 0, 0});  // 4 left of the parent: local (0, 2) after undoing turn and scale
    // Depth is only shifted here, as the parent's z scale is 1: world 0 minus the parent's 2 gives
    // -2.
    expectNear(c->localPosition(), {0, 2, -2});
    expectNear(c->position(), {6, 0, 0});
    c->setPosition(Vec2{10, -3});  // z kept
    expectNear(c->position(), {10, -3, 0});
}

TEST_F(TransformTest, ReadAndWriteRoundTripThroughTwoLevels) {
    Ref p = turnedParent();
    Ref mid = world().create("Mid", Realm::Scene, p);
    mid->setLocalPosition({1, 1, 0});
    // With unequal x and y scales, scaling and turning can't be swapped without changing the
    // result.
    mid->setLocalScale({0.5f, 3, 1});
    mid->setLocalRotation(-30);
    Ref leaf = world().create("Leaf", Realm::Scene, mid);
    for (Vec3 target : {Vec3{0, 0, 0}, Vec3{-7.5f, 3.25f, 0}, Vec3{100, -40, 5}}) {
        leaf->setPosition(target);
        expectNear(leaf->position(), target);
        // The leaf's own origin must map to its world position, whatever its parents do.
        Vec2 back = leaf->transformPoint({0, 0});
        EXPECT_NEAR(back.x, target.x, 1e-3);
        EXPECT_NEAR(back.y, target.y, 1e-3);
        // Mid is the leaf's parent, so the target seen from Mid's space is the leaf's local
        // position.
        Vec2 local = mid->inverseTransformPoint(target.xy());
        EXPECT_NEAR(local.x, leaf->localPosition().x, 1e-3);
        EXPECT_NEAR(local.y, leaf->localPosition().y, 1e-3);
    }
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPlaceTurnAndSize) {
    Ref obj = world().create("Obj");
    obj->setLocalPosition({3, 4, 0.5f});
    obj->setLocalRotation(10);
    obj->setLocalScale({4, 4, 1});
    Ref p = turnedParent();
    obj->setParent(p);
    EXPECT_EQ(obj->parent(), p);
    expectNear(obj->position(), {3, 4, 0.5f});
    EXPECT_NEAR(obj->rotation(), 10, 1e-4);
    EXPECT_NEAR(obj->lossyScale().x, 4, 1e-5);
    // The parent's share is taken out of the local values: 10 - 90 = -80 degrees, and 4 / 2 = 2
    // for the scale.
    EXPECT_NEAR(obj->localRotation(), -80, 1e-4);
    EXPECT_NEAR(obj->localScale().x, 2, 1e-5);
    // And back out to the root.
    obj->setParent({});
    EXPECT_EQ(obj->parent(), nullptr);
    expectNear(obj->localPosition(), {3, 4, 0.5f});
    EXPECT_NEAR(obj->localRotation(), 10, 1e-4);
}

TEST_F(TransformTest, ReparentingWithoutKeepingTheWorldPlaceKeepsTheLocalValues) {
    Ref obj = world().create("Obj");
    obj->setLocalPosition({1, 0, 0});
    Ref p = turnedParent();
    obj->setParent(p, false);
    expectNear(obj->localPosition(), {1, 0, 0});
    // The unchanged local (1, 0) is scaled to (2, 0), turned to (0, 2) and shifted by (10, 0); the
    // depth is 0 + 2.
    expectNear(obj->position(), {10, 2, 2});
}

TEST_F(TransformTest, ReparentingRefusesCycles) {
    Ref a = world().create("A");
    Ref b = world().create("B", Realm::Scene, a);
    Ref c = world().create("C", Realm::Scene, b);
    // C is below A, so this would close a loop. The refused call leaves the parents as they were,
    // and A stays the only root.
    a->setParent(c);
    a->setParent(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(c->parent(), b);
    EXPECT_EQ(world().roots(Realm::Scene).size(), 1u);
}

TEST_F(TransformTest, ReparentingMovesChildOrderAndLookups) {
    Ref a = world().create("A");
    Ref b = world().create("B");
    Ref x = world().create("X", Realm::Scene, a);
    x->setTag("x");
    Ref y = world().create("Y");
    y->setTag("x");
    // Lookup follows the hierarchy: X under the first root comes before Y. Under B it still does,
    // because B also precedes Y.
    EXPECT_EQ(world().findByTag("x"), x);
    x->setParent(b);
    EXPECT_EQ(a->childCount(), 0u);
    ASSERT_EQ(b->childCount(), 1u);
    EXPECT_EQ(b->child(0), x);
    // An index past the last child gives a null Ref.
    EXPECT_EQ(b->child(1), nullptr);
    EXPECT_EQ(world().findByTag("x"), x);
    x->setParent({});
    EXPECT_EQ(world().roots(Realm::Scene).back(), x);
    EXPECT_EQ(world().findByTag("x"), y) << "a root added last comes after Y";
}

TEST_F(TransformTest, MovingASubtreeUnderAKeptObjectKeepsAllOfIt) {
    Probe& keeper = probe("Keeper");
    world().keep(keeper.object());
    Probe& moved = probe("Moved");
    Probe& kid = probe("Kid", moved.object());
    Ref movedRef = moved.object(), kidRef = kid.object();
    movedRef->setParent(keeper.object());
    EXPECT_EQ(movedRef->realm(), Realm::Kept);
    EXPECT_EQ(kidRef->realm(), Realm::Kept);
    EXPECT_TRUE(world().roots(Realm::Scene).empty());
    frame();
    // The journal must hold the updates of a single frame, or the exact list below would not
    // match.
    journal().clear();
    frame();
    // A parent updates before its children, so the moved subtree follows its new parent.
    EXPECT_EQ(calls("update"),
              (std::vector<std::string>{"Keeper.update", "Moved.update", "Kid.update"}));
    // Loading even an empty scene removes the objects of the scene realm; these two survive
    // because they changed realm with their new parent.
    ASSERT_TRUE(load(R"({"objects": []})"));
    EXPECT_NE(movedRef, nullptr);
    EXPECT_NE(kidRef, nullptr);
    // Taken back out to the root, the subtree lives in the kept realm.
    kidRef->setParent({});
    EXPECT_EQ(world().roots(Realm::Kept).back(), kidRef);
}

TEST_F(TransformTest, EveryTransformWriteBumpsTheVersion) {
    Ref o = world().create("O");
    auto v = o->transformVersion();
    auto epoch = world().transformEpoch();
    o->setLocalPosition({1, 0, 0});
    o->setLocalRotation(5);
    o->setLocalScale({2, 2, 1});
    o->setPosition(Vec2{0, 0});
    EXPECT_EQ(o->transformVersion(), v + 4);
    // The epoch belongs to the whole world, so it may rise by more than this object's four writes.
    EXPECT_GE(world().transformEpoch(), epoch + 4);
    Ref p = world().create("P");
    auto before = o->transformVersion();
    o->setParent(p);
    // Only a rise is required, since one change of parent may count as several writes.
    EXPECT_GT(o->transformVersion(), before);
}

}  // namespace
}  // namespace coretest
