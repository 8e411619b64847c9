/*
 * Checks how sprites and cameras are loaded from JSON, how a sprite's mesh keeps up with its
 * fields, and which camera counts as the main one. The loading tests pass an error list to
 * engineWith and read the messages; the mesh test works on a bare sprite with no engine; the
 * camera test looks the camera up through the world.
 */
#include "engine/render/sprite.hpp"

#include "engine/render/camera.hpp"
#include "fixture.hpp"

using rendertest::engineWith;

namespace {

TEST(SpriteLoading, BadValuesAreLoadErrorsNamingTheField) {
    struct Case {
        const char* component;
        const char* reason;
    };
    // The second polygon is a bow tie: its edge from (0, 0) to (1, 1) cuts the one from (0, 1) to
    // (1, 0).
    const Case cases[] = {
        {R"({"class":"Sprite","shape":"star"})", "shape: unknown shape 'star'"},
        {R"({"class":"Sprite","shape":"polygon","points":[0,0,1,1]})", "points: a polygon needs"},
        {R"({"class":"Sprite","shape":"polygon","points":[0,0,1,1,0,1,1,0]})", "crosses itself"},
        {R"({"class":"Sprite","image":"missing.svg"})", "image: no file art/missing.svg"},
        {R"({"class":"Sprite","image":"../secret.svg"})", "must name a file under art/"},
        {R"({"class":"Sprite","tile":-1})", "tile: must be 0 or more"},
        {R"({"class":"Image","file":"nowhere.svg"})", "file: no file art/nowhere.svg"},
        {R"({"class":"Sprite","corner":-1})", "corner: must be 0 or more"},
        {R"({"class":"Camera","orthographicSize":0})", "orthographicSize: must be a non-zero"},
        {R"({"class":"Camera","aspect":-1})", "aspect: must be 0 or more"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        engineWith(std::string(R"({"objects":[{"name":"X","components":[)") + c.component + "]}]}",
                   &errors);
        // A bad value must give exactly one error, and reading errors[0] below depends on it.
        ASSERT_EQ(errors.size(), 1u) << c.component;
        EXPECT_NE(errors[0].find("fixture.json:/objects/0/components/0"), std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

TEST(SpriteLoading, GoodSpritesLoadClean) {
    std::vector<std::string> errors;
    // The polygon has a dent at (0.5, 0.2): an outline may bend inwards as long as it doesn't
    // cross itself.
    engineWith(R"({"objects":[{"name":"X","components":[
        {"class":"Sprite","shape":"polygon","points":[0,0,1,0,1,1,0.5,0.2,0,1]},
        {"class":"Sprite","shape":"roundedRectangle","corner":0.3,"colour":"#ff8800"}]}]})",
               &errors);
    EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST(SpriteMesh, FollowsChangedFields) {
    eng::Sprite s;
    s.size = {2, 2};
    auto rectPoints = s.mesh().contour.size();
    EXPECT_EQ(rectPoints, 4u);
    // The field is written directly, with no call to announce it, so mesh() itself has to notice
    // the change.
    s.shape = eng::ShapeKind::Circle;
    EXPECT_GT(s.mesh().contour.size(), 16u);
    s.shape = eng::ShapeKind::Polygon;  // with no points
    EXPECT_TRUE(s.mesh().contour.empty());
}

TEST(MainCamera, IsTheFirstActiveTaggedObjectWithAnEnabledCamera) {
    auto engine = engineWith(R"({"objects":[
        {"name":"Off","tag":"MainCamera","active":false,"components":[{"class":"Camera"}]},
        {"name":"Main","tag":"MainCamera","position":[1,2],"components":[{"class":"Camera","orthographicSize":3}]}]})");
    eng::Camera* cam = eng::mainCamera(engine->world());
    ASSERT_NE(cam, nullptr);
    // Off comes first and has the tag, but it is inactive and must be passed over.
    EXPECT_EQ(cam->gameObject().name(), "Main");
    eng::CameraView v = eng::mainCameraView(engine->world(), 1280, 720);
    EXPECT_EQ(v.size, 3);
    EXPECT_EQ(v.centre, (eng::Vec2{1, 2}));
    // No other active tagged camera is left, so the lookup gives null rather than the camera it
    // found before.
    cam->setEnabled(false);
    EXPECT_EQ(eng::mainCamera(engine->world()), nullptr);
}

}  // namespace
