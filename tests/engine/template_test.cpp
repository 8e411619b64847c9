/*
 * Makes templates, in code or from asset files, instantiates them and compares the copies with
 * their source. Templates live in a realm of their own, where they run no handlers and name
 * lookups pass them by. A copy takes over the values, subtree and active state the template has at
 * that moment and is independent from then on. References within the template's subtree are
 * redirected to the copied objects, while references to outside objects stay as they are.
 */
#include <gtest/gtest.h>

#include "core_fixture.hpp"

namespace coretest {
namespace {

using eng::Realm;
using eng::Ref;

eng::EngineConfig withFixtures() {
    eng::EngineConfig c;
    c.assets = std::string(PAPERDOOR_TEST_DATA) + "/core";
    return c;
}

class TemplateTest : public CoreTest {
public:
    // The fixture's asset folder supplies the "crate" and "sleeper" templates that the file-based
    // tests load by name.
    TemplateTest() : CoreTest(withFixtures()) {}

    /// A template "Tmpl" with a Probe (value 5) and a child "Part" with a Probe.
    Ref makeTemplate() {
        Ref t = world().create("Tmpl", Realm::Template);
        t->setTag("tmpl");
        t->setLocalScale({3, 3, 1});
        Probe& root = t->add<Probe>();
        root.value = 5;
        // The child is given the template realm as well as its parent, so that the whole subtree
        // is a template.
        Ref part = world().create("Part", Realm::Template, t);
        part->setLocalPosition({1, 0, 0});
        part->add<Probe>().value = 6;
        // A link from the root to its own child: a copy has to point to the copied child instead.
        root.other = part;
        return t;
    }
};

TEST_F(TemplateTest, ACopyCarriesItsSubtreeBehavioursAndValues) {
    Ref t = makeTemplate();
    Ref copy = world().instantiate(t, {4, 5});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->realm(), Realm::Scene);
    EXPECT_EQ(copy->name(), "Tmpl");
    EXPECT_TRUE(copy->compareTag("tmpl"));
    EXPECT_EQ(copy->position(), (eng::Vec3{4, 5, 0}));
    EXPECT_EQ(copy->localScale(), (eng::Vec3{3, 3, 1}));
    ASSERT_EQ(copy->childCount(), 1u);
    Ref part = copy->child(0);
    EXPECT_EQ(part->name(), "Part");
    EXPECT_EQ(part->get<Probe>()->value, 6);
    EXPECT_EQ(part->position().xy(), (eng::Vec2{7, 5}));  // (1, 0) scaled by 3 from (4, 5)
    EXPECT_EQ(copy->get<Probe>()->value, 5);
    // Creation handlers ran on the copies, never on the template.
    EXPECT_EQ(calls("create"), (std::vector<std::string>{"Tmpl.create", "Part.create"}));
}

TEST_F(TemplateTest, ReferencesInsideACopyPointToTheCopies) {
    Ref t = makeTemplate();
    Ref outside = world().create("Outside");
    // This replaces the child's reference with one that leaves the subtree, to set against the
    // root's inner one.
    t->child(0)->get<Probe>()->other = outside;
    Ref copy = world().instantiate(t, {0, 0});
    EXPECT_EQ(copy->get<Probe>()->other, copy->child(0));
    EXPECT_EQ(t->get<Probe>()->other, t->child(0)) << "the template keeps its own";
    EXPECT_EQ(copy->child(0)->get<Probe>()->other, outside);
}

TEST_F(TemplateTest, ActivatingTheTemplateLeavesItsCopiesAlone) {
    Ref t = makeTemplate();
    t->setActive(false);
    Ref before = world().instantiate(t, {0, 0});
    EXPECT_FALSE(before->activeSelf()) << "a copy is made as the template is";
    // The copy is inactive, so its creation handlers are held back.
    EXPECT_TRUE(calls("create").empty());
    t->setActive(true);
    EXPECT_FALSE(before->activeSelf());
    EXPECT_TRUE(calls("create").empty());
    // The template is active and the first copy is not, yet both bear this name: the lookup finds
    // neither.
    EXPECT_EQ(find("Tmpl"), nullptr);
    Ref after = world().instantiate(t, {0, 0});
    EXPECT_TRUE(after->activeSelf());
    t->setActive(false);
    EXPECT_TRUE(after->activeSelf());
    EXPECT_EQ(find("Tmpl"), after);
    // The inactive copy wakes when it is switched on, and only then.
    journal().clear();
    before->setActive(true);
    EXPECT_EQ(calls("create"), (std::vector<std::string>{"Tmpl.create", "Part.create"}));
}

TEST_F(TemplateTest, TemplatesRunNoHandlers) {
    Ref t = makeTemplate();
    for (int i = 0; i < 5; ++i) frame(0.05f);
    EXPECT_TRUE(journal().empty());
    world().destroyNow(t);
    EXPECT_TRUE(journal().empty()) << "a template never created, so it has nothing to destroy";
}

TEST_F(TemplateTest, ACopyFromAFileCarriesEditorValuesAndItsOwnReferences) {
    ASSERT_TRUE(load(R"({"objects": [
        {"copy": "crate", "name": "Crate A", "position": [1, 2]},
        {"name": "Spawner", "components": [{"class": "Probe", "other": {"template": "crate"}}]}
    ]})"));
    // The scene entry sets only the name and position; the tag, turn, scale, children and probe
    // values checked below come from the crate template.
    Ref a = find("Crate A");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->compareTag("crate"));
    EXPECT_EQ(a->localRotation(), 30);
    EXPECT_EQ(a->localScale(), (eng::Vec3{2, 2, 1}));
    EXPECT_EQ(a->localPosition(), (eng::Vec3{1, 2, 0}));
    ASSERT_EQ(a->childCount(), 2u);
    Ref lid = a->child(0);
    EXPECT_EQ(lid->localPosition(), (eng::Vec3{0, 1, -1}));
    EXPECT_FALSE(a->child(1)->activeSelf());
    Probe& rootProbe = *a->get<Probe>();
    Probe& lidProbe = *lid->get<Probe>();
    EXPECT_EQ(rootProbe.value, 7);
    EXPECT_EQ(lidProbe.value, 8);
    EXPECT_FALSE(lidProbe.enabled());
    // Root and lid refer to each other, so redirection has to work both down and up the subtree.
    EXPECT_EQ(rootProbe.other, lid);
    EXPECT_EQ(lidProbe.other, a);

    // A field holds the template itself; copies made from it at run time are independent.
    Ref tmpl = find("Spawner")->get<Probe>()->other;
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(tmpl->isTemplate());
    Ref b = world().instantiate(tmpl, {9, 9});
    EXPECT_EQ(b->get<Probe>()->other, b->child(0));
    EXPECT_EQ(b->child(0)->get<Probe>()->other, b);
    // A write to one copy must reach neither the other copy nor the template, which both keep 7.
    b->get<Probe>()->value = 70;
    EXPECT_EQ(rootProbe.value, 7);
    EXPECT_EQ(tmpl->get<Probe>()->value, 7);
    std::vector<Ref> crates;
    world().findAllByTag("crate", crates);
    // The two are Crate A and the run-time copy; the template is not counted.
    EXPECT_EQ(crates.size(), 2u);
}

TEST_F(TemplateTest, NoCreationHandlerRunsBeforeTheWholeSceneIsRead) {
    // The copy is switched on by the scene; its creation handler must still wait for the
    // objects after it (and their references) to exist.
    std::vector<bool> sawLater;
    // The hook has to be in place before the load, since creation handlers run during it.
    ProbeHooks::onCreate = [&](Probe& p) {
        sawLater.push_back(p.gameObject().world().findByName("Later") != nullptr);
    };
    ASSERT_TRUE(load(R"({"objects": [
        {"copy": "sleeper", "active": true},
        {"name": "Later"}
    ]})"));
    // Exactly one entry: the handler ran once, and by then the object listed after the copy could
    // be found.
    EXPECT_EQ(sawLater, std::vector<bool>{true});
}

TEST_F(TemplateTest, TheSameTemplateIsReadOnce) {
    Ref a = engine.resources().load("crate");
    Ref b = engine.resources().load("crate");
    EXPECT_NE(a, nullptr);
    // Equal handles mean that the second load returned the same template object and did not build
    // another.
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->isTemplate());
}

}  // namespace
}  // namespace coretest
