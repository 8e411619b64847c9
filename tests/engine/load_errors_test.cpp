/*
 * Feeds broken scene and template files to the engine and compares the errors it returns word for
 * word. A table holds the cases; a fixture writes each row's files into a scratch assets folder,
 * and two parameterized tests send them through asset checking and through scene loading, against
 * the same expected list. Separate tests cover a missing scene, several problems in one file and a
 * broken template met by two loads in a row. The last test swaps each value of a valid scene for
 * others and runs a frame after each load. Classes that a file names must be in the registry
 * before it is read, or it fails as an unknown class instead.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core_fixture.hpp"

namespace coretest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// A scratch assets folder: scenes/bad.json and resources/<name>.json.
struct Assets {
    // Has no trailing slash. Expected messages are built from this same text, so they match only
    // while the engine joins its paths with a single '/' as well.
    std::string dir;
    // mkdtemp writes the unique ending into the string itself, so it needs a writable buffer. Each
    // Assets gets a folder of its own, and files from one test cannot turn up in another.
    Assets() {
        std::string tmpl = (fs::path(testing::TempDir()) / "core-assets-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed";
        dir = tmpl;
        fs::create_directories(dir + "/scenes");
        fs::create_directories(dir + "/resources");
    }
    // This overload reports a failed removal in ec instead of throwing; an exception leaving a
    // destructor would end the whole test program.
    ~Assets() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The temporary stream is flushed and closed at the end of the statement, so the engine finds
    // a complete file. No folders are made here: the path must lead into scenes/ or resources/,
    // which the constructor created.
    void write(const std::string& relative, const std::string& text) const {
        std::ofstream(dir + "/" + relative, std::ios::binary) << text;
    }
    eng::EngineConfig config() const {
        eng::EngineConfig c;
        c.assets = dir;
        // The only entry, so build index 0 is bad.json and any other index names no scene.
        c.buildScenes = {"scenes/bad.json"};
        return c;
    }
};

/// `{scene}` and `{res}` in an expected message stand for the scene file and resources folder.
std::string expand(std::string s, const Assets& a) {
    for (auto [key, value] :
         {std::pair<std::string, std::string>{"{scene}", a.dir + "/scenes/bad.json"},
          {"{res}", a.dir + "/resources"}}) {
        // Searches from the start again after each replacement, which ends because neither path
        // contains its own key. Other braces in a message, such as {"ref": id}, stay as they are.
        for (std::size_t at; (at = s.find(key)) != std::string::npos;)
            s.replace(at, key.size(), value);
    }
    return s;
}

/// Checks its values once read, as game behaviours do with their structured data.
struct Checked : eng::Behaviour {
    ENG_BEHAVIOUR(Checked)
    static void reflect(eng::ClassBuilder<Checked>& c) {
        // These names are the JSON keys a component may give. The data field also takes JSON of a
        // shape that prepare does not want, so {"stats": []} gets through the reading and is
        // turned down only there.
        c.field("limit", &Checked::limit)
            .field("rate", &Checked::rate)
            .field("data", &Checked::data);
    }
    int limit = 0;
    float rate = 0;
    eng::JsonData data;
    std::vector<std::string> states;
    // Each problem is put after the component's pointer. A text starting with '/' lengthens the
    // pointer, giving /objects/0/components/0/data/states/1: repeats state 'a'; any other follows
    // a colon, as in /objects/0/components/0: limit must be 0 or more. An exception thrown here by
    // the JSON library is expected as one such problem too, without the bracketed id its text
    // begins with.
    void prepare(std::vector<std::string>& problems) override {
        if (limit < 0) problems.push_back("limit must be 0 or more");
        // Data left out of the file is no problem. Without this return, a component that gives
        // only a limit would go on to read a value that is not there.
        if (!data.value) return;
        const json& list = data.value->at("states");  // throws when the shape is wrong
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string name = list[i].at("name").get<std::string>();
            // Looks only at the names read so far, so the later of two equal names is the one
            // reported: two states named a give index 1. The repeat is stored as well, and a third
            // one would be reported again at index 2.
            if (std::find(states.begin(), states.end(), name) != states.end())
                problems.push_back("/data/states/" + std::to_string(i) + ": repeats state '" +
                                   name + "'");
            states.push_back(name);
        }
    }
};

// One set of broken files with the complete list of errors they must give. The files are held as
// text and not as parsed JSON, because some of them are not valid JSON at all.
struct BrokenCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold nothing but
    // letters, digits and underscores.
    const char* name;
    const char* scene;
    // Maps a template's name to its file's text: the key lid is written as resources/lid.json.
    std::map<std::string, std::string> templates;
    // In the order the engine gives them, with {scene} and {res} in place of the real paths.
    std::vector<std::string> errors;
};

// Rows about badly formed template names write this valid lid.json, so that the name itself is
// what gets rejected and not a missing or broken file.
const char* const kGoodLid = R"({"object": {"name": "Lid"}})";

// Messages read file, JSON pointer, reason; a file that does not parse gives line and column
// instead. The text {"objects": [ has 13 characters, so its end is met at column 14. Numbers are
// chosen by range: 4294967296 is 2^32, one more than 32 bits hold, and 1e300 fits a double but not
// a float, whose largest value is about 3.4e38. In TemplatesCopyingEachOther the scene copies a, a
// copies b and b copies a again, so the error points into b.json, where the circle closes.
const BrokenCase kCases[] = {
    // The scene file itself.
    {"SceneNotJson",
     R"({"objects": [)",
     {},
     {"{scene}: not valid JSON: parse error at line 1, column 14: syntax error while parsing value "
      "- unexpected end of input; expected '[', '{', or a literal"}},
    {"SceneEmptyFile",
     "",
     {},
     {"{scene}: not valid JSON: parse error at line 1, column 1: syntax error while parsing value "
      "- "
      "unexpected end of input; expected '[', '{', or a literal"}},
    {"SceneNotAnObject", "[1, 2]", {}, {R"({scene}: expected an object with an "objects" list)"}},
    {"SceneObjectsNotAList",
     R"({"objects": {}})",
     {},
     {R"({scene}: expected an object with an "objects" list)"}},
    {"SceneUnknownTopKey",
     R"({"objects": [], "object": {}})",
     {},
     {"{scene}:/object: unknown key"}},
    {"ObjectNotAnObject", R"({"objects": [3]})", {}, {"{scene}:/objects/0: expected an object"}},
    {"ObjectUnknownKey",
     R"({"objects": [{"colour": [1, 1, 1]}]})",
     {},
     {"{scene}:/objects/0/colour: unknown key"}},
    {"NameNotText",
     R"({"objects": [{"name": 5}]})",
     {},
     {"{scene}:/objects/0/name: expected a string"}},
    {"ActiveNotBool",
     R"({"objects": [{"active": "yes"}]})",
     {},
     {"{scene}:/objects/0/active: expected true or false"}},
    {"PositionTooShort",
     R"({"objects": [{"position": [1]}]})",
     {},
     {"{scene}:/objects/0/position: expected [x, y] or [x, y, z]"}},
    {"ScaleNotNumbers",
     R"({"objects": [{"scale": ["a", 1]}]})",
     {},
     {"{scene}:/objects/0/scale: expected [x, y] or [x, y, z]"}},
    {"RotationNotANumber",
     R"({"objects": [{"rotation": [90]}]})",
     {},
     {"{scene}:/objects/0/rotation: expected a number"}},
    {"ChildrenNotAList",
     R"({"objects": [{"children": {"name": "x"}}]})",
     {},
     {"{scene}:/objects/0/children: expected a list of objects"}},
    {"ComponentsNotAList",
     R"({"objects": [{"components": {"class": "Probe"}}]})",
     {},
     {"{scene}:/objects/0/components: expected a list of components"}},
    {"ComponentWithoutClass",
     R"({"objects": [{"components": [{"value": 1}]}]})",
     {},
     {R"({scene}:/objects/0/components/0: expected a component with a "class")"}},
    {"UnknownClass",
     R"({"objects": [{"components": [{"class": "Nope"}]}]})",
     {},
     {"{scene}:/objects/0/components/0/class: unknown class 'Nope'"}},
    {"UnknownField",
     R"({"objects": [{"components": [{"class": "Probe", "speed": 1}]}]})",
     {},
     {"{scene}:/objects/0/components/0/speed: unknown field of Probe"}},
    {"WrongTypeText",
     R"({"objects": [{"components": [{"class": "Probe", "value": "3"}]}]})",
     {},
     {"{scene}:/objects/0/components/0/value: expected an integer"}},
    {"WrongTypeFraction",
     R"({"objects": [{"components": [{"class": "Probe", "value": 1.5}]}]})",
     {},
     {"{scene}:/objects/0/components/0/value: expected an integer"}},
    {"IntegerTooBig",
     R"({"objects": [{"components": [{"class": "Probe", "value": 4294967296}]}]})",
     {},
     {"{scene}:/objects/0/components/0/value: expected an integer"}},
    {"NumberTooBigForAFloat",
     R"({"objects": [{"components": [{"class": "Checked", "rate": 1e300}]}]})",
     {},
     {"{scene}:/objects/0/components/0/rate: expected a number"}},
    {"PositionTooBigForAFloat",
     R"({"objects": [{"position": [1e300, 0]}]})",
     {},
     {"{scene}:/objects/0/position: expected [x, y] or [x, y, z]"}},
    {"EnabledNotBool",
     R"({"objects": [{"components": [{"class": "Probe", "enabled": 1}]}]})",
     {},
     {"{scene}:/objects/0/components/0/enabled: expected true or false"}},
    {"NestedWrongType",
     R"({"objects": [{"children": [{}, {"components": [{"class": "Probe", "value": null}]}]}]})",
     {},
     {"{scene}:/objects/0/children/1/components/0/value: expected an integer"}},
    {"DanglingReference",
     R"({"objects": [{"components": [{"class": "Probe", "other": {"ref": "ghost"}}]}]})",
     {},
     {"{scene}:/objects/0/components/0/other: dangling reference to id 'ghost'"}},
    {"ReferenceOfTheWrongShape",
     R"({"objects": [{"components": [{"class": "Probe", "other": "Lid"}]}]})",
     {},
     {R"({scene}:/objects/0/components/0/other: expected {"ref": id}, {"template": name} or null)"}},
    {"DuplicateId",
     R"({"objects": [{"id": "a"}, {"children": [{"id": "a"}]}]})",
     {},
     {"{scene}:/objects/1/children/0/id: duplicate id 'a'"}},
    {"EmptyId",
     R"({"objects": [{"id": ""}]})",
     {},
     {"{scene}:/objects/0/id: expected a non-empty string"}},
    {"UnknownTemplate",
     R"({"objects": [{"copy": "ghost"}]})",
     {},
     {"{scene}:/objects/0/copy: unknown template 'ghost'"}},
    {"TemplateNameNotText",
     R"({"objects": [{"copy": 1}]})",
     {},
     {"{scene}:/objects/0/copy: expected a template name"}},
    {"TemplateNameWithSlash",
     R"({"objects": [{"copy": "sub/lid"}]})",
     {{"lid", kGoodLid}},
     {R"({scene}:/objects/0/copy: template name 'sub/lid' must be a plain name (no '/', '\' or '..'))"}},
    {"TemplateNameWithBackslash",
     R"({"objects": [{"copy": "sub\\lid"}]})",
     {{"lid", kGoodLid}},
     {R"({scene}:/objects/0/copy: template name 'sub\lid' must be a plain name (no '/', '\' or '..'))"}},
    {"TemplateNameWithDots",
     R"({"objects": [{"copy": "..lid"}]})",
     {{"lid", kGoodLid}},
     {R"({scene}:/objects/0/copy: template name '..lid' must be a plain name (no '/', '\' or '..'))"}},
    {"TemplateReferenceOutsideTheFolder",
     R"({"objects": [{"components": [{"class": "Probe", "other": {"template": "../scenes/bad"}}]}]})",
     {},
     {R"({scene}:/objects/0/components/0/other/template: template name '../scenes/bad' must be a plain name (no '/', '\' or '..'))"}},

    // Problems a behaviour finds in its values once they are read.
    {"ValueCheckedAfterReading",
     R"({"objects": [{"components": [{"class": "Checked", "limit": -1}]}]})",
     {},
     {"{scene}:/objects/0/components/0: limit must be 0 or more"}},
    {"ProblemInsideStructuredData",
     R"({"objects": [{"components": [{"class": "Checked", "data": {"states": [{"name": "a"}, {"name": "a"}]}}]}]})",
     {},
     {"{scene}:/objects/0/components/0/data/states/1: repeats state 'a'"}},
    {"StructuredDataOfTheWrongShape",
     R"({"objects": [{"components": [{"class": "Checked", "data": {"states": [{"name": 3}]}}]}]})",
     {},
     {"{scene}:/objects/0/components/0: type must be string, but is number"}},
    {"StructuredDataMissingAKey",
     R"({"objects": [{"components": [{"class": "Checked", "data": {"stats": []}}]}]})",
     {},
     {"{scene}:/objects/0/components/0: key 'states' not found"}},

    // A broken template: its own error once, however often the scene copies it.
    {"TemplateNotJson",
     R"({"objects": [{"copy": "lid"}, {"copy": "lid"}]})",
     {{"lid", R"({"object": {"name": "Lid",}})"}},
     {"{res}/lid.json: not valid JSON: parse error at line 1, column 27: syntax error while "
      "parsing "
      "object key - unexpected '}'; expected string literal"}},
    {"TemplateWithoutObject",
     R"({"objects": [{"copy": "lid"}]})",
     {{"lid", R"({"objects": []})"}},
     {R"({res}/lid.json: expected an object with an "object")"}},
    {"TemplateUnknownClass",
     R"({"objects": [{"copy": "lid"}, {"children": [{"copy": "lid"}]}]})",
     {{"lid", R"({"object": {"components": [{"class": "Nope"}]}})"}},
     {"{res}/lid.json:/object/components/0/class: unknown class 'Nope'"}},
    {"TemplateUnknownField",
     R"({"objects": [{"copy": "lid"}]})",
     {{"lid", R"({"object": {"components": [{"class": "Probe", "valu": 1}]}})"}},
     {"{res}/lid.json:/object/components/0/valu: unknown field of Probe"}},
    {"TemplateWrongType",
     R"({"objects": [{"copy": "lid"}]})",
     {{"lid", R"({"object": {"children": [{"position": "0 0"}]}})"}},
     {"{res}/lid.json:/object/children/0/position: expected [x, y] or [x, y, z]"}},
    {"TemplateDanglingReference",
     R"({"objects": [{"copy": "lid"}]})",
     {{"lid", R"({"object": {"components": [{"class": "Probe", "other": {"ref": "x"}}]}})"}},
     {"{res}/lid.json:/object/components/0/other: dangling reference to id 'x'"}},
    {"TemplateDuplicateId",
     R"({"objects": [{"copy": "lid"}]})",
     {{"lid", R"({"object": {"id": "a", "children": [{"id": "a"}]}})"}},
     {"{res}/lid.json:/object/children/0/id: duplicate id 'a'"}},
    {"TemplateCopyingABadName",
     R"({"objects": [{"copy": "lid"}]})",
     {{"lid", R"({"object": {"children": [{"copy": "../lid"}]}})"}},
     {R"({res}/lid.json:/object/children/0/copy: template name '../lid' must be a plain name (no '/', '\' or '..'))"}},
    {"TemplateCopyingItself",
     R"({"objects": [{"copy": "lid"}]})",
     {{"lid", R"({"object": {"children": [{"copy": "lid"}]}})"}},
     {"{res}/lid.json:/object/children/0/copy: template 'lid' copies itself"}},
    {"TemplatesCopyingEachOther",
     R"({"objects": [{"copy": "a"}]})",
     {{"a", R"({"object": {"copy": "b"}})"}, {"b", R"({"object": {"children": [{"copy": "a"}]}})"}},
     {"{res}/b.json:/object/children/0/copy: template 'a' copies itself"}},
    {"TemplateUsingAMissingOne",
     R"({"objects": [{"copy": "lid"}]})",
     {{"lid", R"({"object": {"copy": "hinge"}})"}},
     {"{res}/lid.json:/object/copy: unknown template 'hinge'"}},
};

class BrokenFileTest : public testing::TestWithParam<BrokenCase> {
protected:
    // Runs before the test body builds its engine, so classes and files are in place by the time
    // anything is read. The expected texts can be expanded only now, since the scratch folder's
    // name is not known beforehand.
    void SetUp() override {
        eng::Registry::instance().add<Probe>();
        eng::Registry::instance().add<Checked>();
        eng::Log::instance().clear();
        const BrokenCase& c = GetParam();
        assets.write("scenes/bad.json", c.scene);
        for (auto& [name, text] : c.templates) assets.write("resources/" + name + ".json", text);
        for (auto& e : c.errors) expected.push_back(expand(e, assets));
    }
    // Outlives the engine, which is local to the test body, so the folder is still there for as
    // long as the engine is.
    Assets assets;
    std::vector<std::string> expected;
};

// The lists are compared whole, so an extra message, a missing one or a different order fails too.
// A broken template that the scene copies twice must therefore be reported once.
TEST_P(BrokenFileTest, StartUpStopsWithOneMessageNamingFilePointerAndReason) {
    eng::Engine engine(assets.config());
    std::vector<std::string> errors;
    // As the program starts: every file is checked first, then the first scene loads.
    EXPECT_FALSE(engine.validateAssets(errors));
    EXPECT_EQ(errors, expected);
    EXPECT_TRUE(journal().empty()) << "checking runs no handlers";
}

// Loads by build index without checking the assets first, and must come to the same list as the
// check does. A change of wording or order in one of the two paths therefore has to reach the
// other.
TEST_P(BrokenFileTest, LoadingTheSceneGivesTheSameMessage) {
    eng::Engine engine(assets.config());
    std::vector<std::string> errors;
    EXPECT_FALSE(engine.loadScene(0, errors));
    EXPECT_EQ(errors, expected);
    // Whatever was read stays safe to run.
    for (int i = 0; i < 3; ++i) engine.frame(0.02f);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenFileTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             // Names each test after its row, as in
                             // Table/BrokenFileTest.LoadingTheSceneGivesTheSameMessage/DuplicateId.
                             // Without this the rows would be numbered, and one added in the
                             // middle would rename all after it.
                             return info.param.name;
                         });

// The scratch folder has a scenes folder but no bad.json in it. With nothing to point into, the
// error holds the path and the system's reason but no JSON pointer.
TEST(LoadErrors, AMissingSceneFileIsNamed) {
    Assets assets;
    eng::Engine engine(assets.config());
    std::vector<std::string> errors;
    EXPECT_FALSE(engine.loadScene(0, errors));
    EXPECT_EQ(errors,
              std::vector<std::string>{assets.dir + "/scenes/bad.json: No such file or directory"});
    // Emptied so that the next comparison sees the message of the second load alone.
    errors.clear();
    EXPECT_FALSE(engine.loadScene(7, errors));
    EXPECT_EQ(errors, std::vector<std::string>{"no scene with build index 7"});
}

// A bad component does not stop the reading of the one after it, nor a bad object that of the
// next. The expected order is not that of the text: the component errors of the first object come
// before its name, although the name is written first.
TEST(LoadErrors, AllProblemsOfAFileAreListed) {
    Assets assets;
    assets.write("scenes/bad.json", R"({"objects": [
        {"name": 1, "components": [{"class": "Nope"}, {"class": "Probe", "value": "x"}]},
        {"copy": "ghost"}
    ]})");
    eng::Registry::instance().add<Probe>();
    eng::Engine engine(assets.config());
    std::vector<std::string> errors;
    EXPECT_FALSE(engine.loadScene(0, errors));
    std::string f = assets.dir + "/scenes/bad.json";
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // between its own arguments.
    EXPECT_EQ(errors,
              (std::vector<std::string>{f + ":/objects/0/components/0/class: unknown class 'Nope'",
                                        f + ":/objects/0/components/1/value: expected an integer",
                                        f + ":/objects/0/name: expected a string",
                                        f + ":/objects/1/copy: unknown template 'ghost'"}));
}

// Within one load a broken template is reported once, however often it is copied. Both rounds use
// the same engine, so this shows that what it remembers from the first load does not silence the
// error, or let the scene pass, in the second.
TEST(LoadErrors, ABrokenTemplateUsedAgainInALaterLoadIsStillAnError) {
    Assets assets;
    assets.write("scenes/bad.json", R"({"objects": [{"copy": "lid"}]})");
    assets.write("resources/lid.json", R"({"object": {"components": [{"class": "Nope"}]}})");
    eng::Registry::instance().add<Probe>();
    eng::Engine engine(assets.config());
    std::string message =
        assets.dir + "/resources/lid.json:/object/components/0/class: unknown class 'Nope'";
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> errors;
        EXPECT_FALSE(engine.loadScene(0, errors));
        EXPECT_EQ(errors, std::vector<std::string>{message});
    }
}

/// Every value of a valid scene swapped, one at a time, for values of other kinds: the loader
/// reports or accepts each, and the result runs, but nothing crashes.
TEST(LoadErrors, AnyValueOfTheWrongKindIsAnErrorNeverACrash) {
    eng::Registry::instance().add<Probe>();
    eng::Registry::instance().add<HookedProbe>();
    eng::EngineConfig config;
    // The valid scene copies and refers to the templates crate and sleeper, which have to come
    // from this folder.
    config.assets = std::string(PAPERDOOR_TEST_DATA) + "/core";
    eng::Engine engine(config);
    const json valid = json::parse(R"({"objects": [
        {"id": "a", "name": "A", "tag": "t", "active": true, "position": [1, 2, 3], "scale": [1, 1],
         "rotation": 10, "components": [{"class": "Probe", "value": 1, "enabled": true,
                                         "other": {"ref": "b"}}],
         "children": [{"id": "b", "name": "B", "copy": "crate",
                       "components": [{"class": "HookedProbe", "other": {"template": "crate"}}]}]},
        {"copy": "sleeper", "active": true}
    ]})");
    std::vector<std::string> errors;
    // If the unchanged scene were turned down, the swaps below would be rejected for that same
    // reason and prove nothing about the swapped value.
    ASSERT_TRUE(engine.loadSceneData(valid, "fuzz.json", 0, errors)) << errors.front();

    std::vector<json::json_pointer> pointers;
    // A lambda cannot call itself by name, so it is handed to itself as the first argument. Keys
    // and indexes are added to the pointer on the way down, giving for example
    // /objects/0/position/2.
    auto walk = [&](auto& self, const json& j, const json::json_pointer& at) -> void {
        // Stored before the children, so whole lists and objects are swapped too; the first
        // pointer is the empty one, which stands for the entire document.
        pointers.push_back(at);
        if (j.is_object())
            for (auto& [k, v] : j.items()) self(self, v, at / k);
        if (j.is_array())
            for (std::size_t i = 0; i < j.size(); ++i) self(self, j[i], at / i);
    };
    walk(walk, valid, json::json_pointer());
    // Besides plain values of each JSON kind, there are numbers too big for a float or a 32-bit
    // integer, a name with a path in it, and well-formed references and component lists that land
    // where they do not belong.
    const json others[] = {nullptr,
                           7,
                           -1.5,
                           1e30,
                           1e300,
                           4294967296,
                           "x",
                           "../x",
                           json::array(),
                           json::object(),
                           true,
                           json::parse(R"({"ref": "a"})"),
                           json::parse(R"({"template": "crate"})"),
                           json::parse(R"([{"class": "Probe"}])")};
    int rejected = 0;
    // 35 pointers times 14 values make 490 loads. Some swaps are harmless, such as 7 for the
    // rotation or "x" for a name, so the result of a single load is counted and not checked.
    for (auto& p : pointers) {
        for (const json& v : others) {
            // Starts from the valid scene again, so that each document differs from it in one
            // place only.
            json doc = valid;
            doc[p] = v;
            errors.clear();
            bool ok = engine.loadSceneData(doc, "fuzz.json", 0, errors);
            // The templates are unchanged, so each error must name the scene, under the label
            // given to loadSceneData.
            for (auto& e : errors)
                EXPECT_TRUE(e.starts_with("fuzz.json"))
                    << p.to_string() << " = " << v.dump() << ": " << e;
            if (!ok) ++rejected;
            // Runs after rejected loads as well, in the one engine that all the swaps share, so
            // anything a bad load left behind is exercised before the next.
            engine.frame(0.02f);
        }
    }
    // Guards against a loader that accepts everything, which would pass all the checks above; the
    // bound is about a fifth of the 490 loads.
    EXPECT_GT(rejected, 100);
}

}  // namespace
}  // namespace coretest
