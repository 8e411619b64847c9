/*
 * Checks a reflection layer end to end: a component type lists its fields by name, a JSON scene
 * sets them, and the same field records then print each value as text and compare it with a text
 * token. The fixture registers the component types, loads a small scene around the JSON members a
 * test supplies, and hands back the component that holds them. Tests then read the C++ members
 * directly, or go through the name lookup helpers, which turn a field name into a record and an
 * address inside the object. Other cases cover refused input, removed reference targets, private
 * and static fields, and inheritance.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core_fixture.hpp"

namespace coretest {
namespace {

using eng::FieldInfo;
using eng::Ref;

/// One field of every kind the loader knows.
enum class Mode { Off, Dim, Bright };

}  // namespace
}  // namespace coretest

// The test namespaces are closed above and reopened below because a specialisation of an eng
// template cannot be declared inside coretest. Words stand in enumerator order, so "dim" at index
// 1 pairs with Mode::Dim; a new enumerator needs its word at the same position.
template <>
struct eng::EnumWords<coretest::Mode> {
    static constexpr const char* words[] = {"off", "dim", "bright"};
};

namespace coretest {
namespace {

struct AllFields : eng::Behaviour {
    ENG_BEHAVIOUR(AllFields)
    static void reflect(eng::ClassBuilder<AllFields>& c) {
        // The strings are both the JSON keys and the names used for lookup. Their order need not
        // follow the member declarations: mode is the second member but the fifteenth entry here.
        c.field("count", &AllFields::count)
            .field("speed", &AllFields::speed)
            .field("armed", &AllFields::armed)
            .field("label", &AllFields::label)
            .field("offset", &AllFields::offset)
            .field("pivot", &AllFields::pivot)
            .field("tint", &AllFields::tint)
            .field("target", &AllFields::target)
            .field("probe", &AllFields::probe)
            .field("targets", &AllFields::targets)
            .field("levels", &AllFields::levels)
            .field("times", &AllFields::times)
            .field("words", &AllFields::words)
            .field("data", &AllFields::data)
            .field("mode", &AllFields::mode)
            .field("secret", &AllFields::secret, eng::Private)
            .staticField("total", &total)
            .op("Reset", &AllFields::Reset);
    }
    int count = 0;
    Mode mode = Mode::Off;
    float speed = 0;
    bool armed = false;
    std::string label;
    eng::Vec2 offset;
    eng::Vec3 pivot;
    eng::Colour tint;
    Ref target;
    eng::Handle<Probe> probe;
    std::vector<Ref> targets;
    std::vector<int> levels;
    std::vector<float> times;
    std::vector<std::string> words;
    eng::JsonData data;
    int secret = 0;
    // One value shared by all instances, so what a test writes here outlasts that test's scene.
    static inline int total = 0;
    void Reset() { count = 0; }
};

/// Takes over AllFields' fields and operations and adds its own.
struct MoreFields : AllFields {
    ENG_BEHAVIOUR(MoreFields)
    static void reflect(eng::ClassBuilder<MoreFields>& c) {
        // Without the base call only "extra" would be listed here; the inheritance test needs
        // "count" and "Reset" to be reachable through this class as well.
        c.base<AllFields>().field("extra", &MoreFields::extra);
    }
    int extra = 0;
};

class ReflectTest : public CoreTest {
public:
    // GoogleTest builds a new fixture for each test, so both classes are added before every test
    // body, the base ahead of the derived one.
    ReflectTest() {
        eng::Registry::instance().add<AllFields>();
        eng::Registry::instance().add<MoreFields>();
    }
    // Splices the given members in after "class" and a comma, so the argument must hold at least
    // one member and no outer braces; an empty string would leave a trailing comma. Targets "t"
    // (with a Probe) and "u" (without) come with every scene. A test that loads twice finishes
    // with the first reference before the second load.
    AllFields& loaded(const std::string& fields, const char* cls = "AllFields") {
        testing::AssertionResult ok = load(R"({"objects": [
            {"id": "t", "name": "Target", "components": [{"class": "Probe"}]},
            {"id": "u", "name": "Other"},
            {"name": "Holder", "components": [{"class": ")" +
                                           std::string(cls) + "\", " + fields + "}]}]}");
        // The ASSERT macros return void and cannot be used in a function that returns a reference,
        // so a failed load leaves by exception.
        if (!ok)
            throw std::runtime_error(
                ok.message());  // the test fails; its next line has nothing to read
        return *find("Holder")->get<AllFields>();
    }
    static const FieldInfo& field(const eng::Behaviour& b, const char* name) {
        const FieldInfo* f = b.classInfo().field(name);
        // Throwing on an unknown name keeps the helpers below from dereferencing null. Static
        // fields count as unknown here, since they have a lookup of their own.
        if (!f) throw std::runtime_error(std::string("no field ") + name);
        return *f;
    }
    static std::string text(eng::Behaviour& b, const char* name) {
        const FieldInfo& f = field(b, name);
        // The record belongs to the class, not the object, so addr is what picks out this
        // instance's member.
        return eng::fieldText(f, f.addr(&b));
    }
    static bool matches(eng::Behaviour& b, const char* name, std::string_view token) {
        const FieldInfo& f = field(b, name);
        return eng::fieldMatches(f, f.addr(&b), token);
    }
};

TEST_F(ReflectTest, EveryKindOfFieldLoadsPrintsAndMatches) {
    AllFields& a = loaded(R"("count": -3, "speed": 2.5, "armed": true, "label": "say \"hi\"",
        "offset": [1, -2], "pivot": [0.5, 0.25, 3], "tint": [1, 0.5, 0, 0.25],
        "target": {"ref": "t"}, "probe": {"ref": "t"}, "targets": [{"ref": "u"}, null, {"ref": "t"}],
        "levels": [1, 2, 30], "times": [0.5, 1.25], "words": ["a b", "c"],
        "data": {"states": [{"name": "idle"}]}, "mode": "dim")");
    // One field's expected text, a token that must match its value and a token that must not.
    struct Row {
        const char* field;
        const char* printed;
        const char* matching;
        const char* different;
    };
    // The speed row brackets the float tolerance: 2.5004 is 0.0004 away from 2.5 and matches,
    // while 2.502 is 0.002 away and does not. References print the object's name rather than its
    // id, and the null in the middle of targets keeps its place as none.
    const Row rows[] = {
        {"count", "-3", "-3", "3"},
        {"speed", "2.5", "2.5004", "2.502"},
        {"armed", "true", "true", "false"},
        {"label", R"("say \"hi\"")", R"("say \"hi\"")", "say"},
        {"offset", "1 -2", "1 -2", "1 2"},
        {"pivot", "0.5 0.25 3", "0.5 0.25 3", "0.5 0.25"},
        {"tint", "1 0.5 0 0.25", "1 0.5 0 0.25", "1 1 1 1"},
        {"target", "Target", "Target", "none"},
        {"probe", "Target", "\"Target\"", "Other"},
        {"targets", "[Other, none, Target]", "[Other, none, Target]", "[Other]"},
        {"levels", "[1, 2, 30]", "[1, 2, 30]", "[1, 2]"},
        {"times", "[0.5, 1.25]", "[0.5, 1.25]", "[0.5]"},
        {"words", R"(["a b", "c"])", R"(["a b", "c"])", R"(["a", "b", "c"])"},
        {"data", "{...}", "{...}", "{}"},
        {"mode", R"("dim")", "dim", "bright"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(text(a, r.field), r.printed) << r.field;
        EXPECT_TRUE(matches(a, r.field, r.matching)) << r.field << " vs " << r.matching;
        EXPECT_FALSE(matches(a, r.field, r.different)) << r.field << " vs " << r.different;
    }
    EXPECT_EQ(a.label, "say \"hi\"");
    EXPECT_EQ(a.pivot, (eng::Vec3{0.5f, 0.25f, 3}));
    // The JSON names an object, yet the handle resolves to the Probe component on it; object()
    // leads back to the owner.
    EXPECT_EQ(a.probe.get(), find("Target")->get<Probe>());
    EXPECT_EQ(a.probe.object(), find("Target"));
    ASSERT_TRUE(a.data.value);
    EXPECT_EQ((*a.data.value)["states"][0]["name"], "idle");
}

TEST_F(ReflectTest, AnEnumIsWrittenAsOneOfItsWords) {
    EXPECT_EQ(loaded(R"("mode": "bright")").mode, Mode::Bright);
    // Words must match exactly: a trailing space, a capital letter, a number and null are each
    // refused.
    for (const char* bad : {R"("dim ")", R"("Dim")", "1", "null"}) {
        std::vector<std::string> errors;
        EXPECT_FALSE(load(R"({"objects": [{"components": [{"class": "AllFields", "mode": )" +
                              std::string(bad) + "}]}]}",
                          &errors));
        ASSERT_EQ(errors.size(), 1u) << bad;
        // The message shows a string in single quotes and other JSON as written. For "Dim", five
        // characters with its quotes, the three from index 1 are kept, giving 'Dim'; 1 stays 1.
        EXPECT_EQ(
            errors[0],
            "test.json:/objects/0/components/0/mode: unknown mode " +
                std::string(bad[0] == '"' ? "'" + std::string(bad + 1, std::strlen(bad) - 2) + "'"
                                          : bad) +
                " (off, dim, bright)");
    }
}

TEST_F(ReflectTest, ATextMatchesQuotedOrBare) {
    // In a raw string \t is a backslash and a t; the JSON parser turns it into a real tab, and
    // printing escapes it again.
    AllFields& a = loaded(R"("label": "tab\there")");
    EXPECT_TRUE(matches(a, "label", R"("tab\there")"));
    EXPECT_EQ(text(a, "label"), R"("tab\there")");
    AllFields& b = loaded(R"("label": "plain")");
    EXPECT_TRUE(matches(b, "label", "plain"));
    EXPECT_TRUE(matches(b, "label", "\"plain\""));
}

TEST_F(ReflectTest, ColoursReadAsHexToo) {
    AllFields& a = loaded(R"("tint": "#ff000080")");
    EXPECT_EQ(a.tint.r, 1.0f);
    EXPECT_EQ(a.tint.g, 0.0f);
    // The last hex pair is alpha: 80 is 128, and 128/255 is about 0.502, hence the tolerance. With
    // six digits, as below, alpha is 1.
    EXPECT_NEAR(a.tint.a, 128 / 255.0f, 1e-6);
    AllFields& b = loaded(R"("tint": "#00ff00")");
    EXPECT_EQ(b.tint, (eng::Colour{0, 1, 0, 1}));
    AllFields& c = loaded(R"("tint": [0.1, 0.2, 0.3])");
    EXPECT_EQ(c.tint.a, 1.0f) << "three numbers are opaque";
}

TEST_F(ReflectTest, VectorFieldsAcceptTwoOrThreeNumbersWhereTheTypeSays) {
    AllFields& a = loaded(R"("pivot": [1, 2])");
    EXPECT_EQ(a.pivot, (eng::Vec3{1, 2, 0}));
}

TEST_F(ReflectTest, NoneReferencesPrintAsNone) {
    AllFields& a = loaded(R"("target": null)");
    EXPECT_EQ(text(a, "target"), "none");
    EXPECT_EQ(text(a, "probe"), "none");
    EXPECT_TRUE(matches(a, "probe", "none"));
    // A reference to a removed object prints as none too.
    AllFields& b = loaded(R"("target": {"ref": "u"}, "probe": {"ref": "t"})");
    // Holder itself stays alive, so b remains valid while both of its targets go.
    world().destroyNow(find("Other"));
    world().destroyNow(find("Target"));
    EXPECT_EQ(text(b, "target"), "none");
    EXPECT_EQ(text(b, "probe"), "none");
    EXPECT_EQ(b.probe, nullptr);
}

TEST_F(ReflectTest, PrivateAndStaticFieldsAreInspectableButNotEditorSet) {
    AllFields& a = loaded(R"("count": 1)");
    a.secret = 42;
    AllFields::total = 7;
    const FieldInfo& secret = field(a, "secret");
    EXPECT_FALSE(secret.editor);
    EXPECT_EQ(eng::fieldText(secret, secret.addr(&a)), "42");
    const FieldInfo* total = a.classInfo().staticField("total");
    ASSERT_NE(total, nullptr);
    // A static field has no owning object, so its address is taken with null.
    EXPECT_EQ(eng::fieldText(*total, total->addr(nullptr)), "7");
    EXPECT_EQ(a.classInfo().field("total"), nullptr);
    EXPECT_FALSE(load(R"({"objects": [{"components": [{"class": "AllFields", "secret": 1}]}]})"));
}

TEST_F(ReflectTest, ABaseClassHandsOnItsFieldsAndOperations) {
    AllFields& m = loaded(R"("count": 5, "extra": 9)", "MoreFields");
    // The cast is valid because the scene was loaded with class "MoreFields"; the helper only
    // returns it as its base.
    auto& more = static_cast<MoreFields&>(m);
    EXPECT_EQ(more.extra, 9);
    EXPECT_EQ(more.count, 5);
    EXPECT_STREQ(more.className(), "MoreFields");
    const eng::OpInfo* reset = more.classInfo().op("Reset");
    ASSERT_NE(reset, nullptr);
    reset->call(more);
    EXPECT_EQ(more.count, 0);
    EXPECT_EQ(text(more, "extra"), "9");
    // Comparing addresses shows that the registry and the object share a single class record, not
    // equal copies.
    EXPECT_EQ(eng::Registry::instance().find("MoreFields"), &more.classInfo());
}

TEST_F(ReflectTest, QuotingEscapesWhatTheScriptReaderUnescapes) {
    // The argument holds a real quote, backslash, tab and newline; the raw string expected is the
    // escaped spelling, with the outer quotes included.
    EXPECT_EQ(eng::quoteText("a\"b\\c\td\ne"), R"("a\"b\\c\td\ne")");
    AllFields& a = loaded(R"("label": "a\"b\\c\td\ne")");
    EXPECT_TRUE(matches(a, "label", eng::quoteText(a.label)));
}

}  // namespace
}  // namespace coretest
