/*
 * Draws small JSON scenes into an off-screen picture and compares single pixels with places worked
 * out by hand. A test builds its engine, makes a target, draws the world and reads pixels back,
 * often one just inside a shape's edge and one just outside, so that a wrong size or position
 * shows. Some tests change the world and draw again into the same target, which also checks that
 * nothing stale stays. The screenshot tests go through a file instead.
 */
#include "engine/platform/headless/offscreen.hpp"

#include <SDL_image.h>

#include <filesystem>

#include "engine/platform/headless/screenshot.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "fixture.hpp"

using rendertest::engineWith;
using rendertest::rgba;

namespace {

constexpr std::uint32_t kBackground = rgba(0, 0, 255);
constexpr std::uint32_t kRed = rgba(255, 0, 0);
constexpr std::uint32_t kBlack = rgba(0, 0, 0);

// Camera of half-height 5 at the origin: 72 pixels per unit on 1280 x 720, (0, 0) at the centre.
std::string scene(float size, float aspect, const std::string& objects) {
    // The fragment in objects lands straight after the camera's closing brace, so it must be empty
    // or begin with a comma and hold whole objects; the final brackets close the list and the
    // root.
    return R"({"objects":[{"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[
        {"class":"Camera","orthographicSize":)" +
           std::to_string(size) + R"(,"aspect":)" + std::to_string(aspect) +
           R"(,"background":[0,0,1,1]}]})" + objects + "]}";
}

const char* kTopLeftRed = R"(,{"name":"Mark","position":[-8,4],"components":[
    {"class":"Sprite","colour":[1,0,0,1]}]})";

TEST(Offscreen, SpriteLandsWhereTheCameraLooks) {
    auto engine = engineWith(scene(5, 0, kTopLeftRed));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    ASSERT_TRUE(target.ok()) << target.error();
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(64, 72), kRed);  // (-8, 4) → (640 - 576, 360 - 288)
    EXPECT_EQ(target.pixel(1216, 648), kBackground);
    EXPECT_EQ(target.pixel(64 + 40, 72), kBackground);  // the sprite is one unit wide
}

// A scale of -72 pixels per unit flips both axes, which is a half turn: (-8, 4) lands at (640 +
// 576, 360 + 288).
TEST(Offscreen, NegativeSizeTurnsThePictureAround) {
    auto engine = engineWith(scene(-5, 0, kTopLeftRed));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(1216, 648), kRed);  // top-left became bottom-right
    EXPECT_EQ(target.pixel(64, 72), kBackground);
}

TEST(Offscreen, CameraPositionMovesTheWorld) {
    auto engine = engineWith(scene(5, 0, kTopLeftRed));
    engine->world().findByName("Cam")->setPosition(eng::Vec2{-8, 4});
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(640, 360), kRed);
    EXPECT_EQ(target.pixel(64, 72), kBackground);
}

TEST(Offscreen, WideCameraOnSquarerWindowIsLetterboxed) {
    // The ratio passes through six decimals, and 960 / 1.777778 falls a hair short of 540. Rows 90
    // and 629 can both hold the background only if the picture still comes out 540 high.
    auto engine = engineWith(scene(5, 16.0f / 9.0f, ""));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS, 960, 720);  // 4:3
    target.draw(engine->world());
    // 960 x 540 picture with 90-pixel bars above and below.
    EXPECT_EQ(target.pixel(480, 10), kBlack);
    EXPECT_EQ(target.pixel(480, 89), kBlack);
    EXPECT_EQ(target.pixel(480, 90), kBackground);
    EXPECT_EQ(target.pixel(480, 629), kBackground);
    EXPECT_EQ(target.pixel(480, 630), kBlack);
    EXPECT_EQ(target.pixel(0, 360), kBackground);
    EXPECT_EQ(target.pixel(959, 360), kBackground);
}

TEST(Offscreen, NarrowCameraOnWideWindowIsPillarboxed) {
    // A square picture in a window 720 high is 720 wide, which leaves (1280 - 720) / 2 = 280
    // pixels on either side: columns 280 to 999 belong to the picture.
    auto engine = engineWith(scene(5, 1, ""));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(279, 360), kBlack);
    EXPECT_EQ(target.pixel(280, 360), kBackground);
    EXPECT_EQ(target.pixel(999, 360), kBackground);
    EXPECT_EQ(target.pixel(1000, 360), kBlack);
}

TEST(Offscreen, HiddenSpriteDrawsNothing) {
    // Both sprites would cover the centre, one switched off by its component and one by its
    // object, so a single background pixel there shows that neither was drawn.
    auto engine = engineWith(scene(5, 0, R"(,{"name":"Ghost","components":[
        {"class":"Sprite","enabled":false,"colour":[1,0,0,1],"size":[4,4]}]},
        {"name":"Off","active":false,"components":[{"class":"Sprite","colour":[1,0,0,1],"size":[4,4]}]})"));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(640, 360), kBackground);
    // Shown again through the switch.
    engine->world().findByName("Ghost")->get<eng::Sprite>()->setEnabled(true);
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(640, 360), kRed);
}

TEST(Offscreen, SortOrderDecidesWhatIsOnTop) {
    // Top comes before Under in the scene, so it can only win the centre through its higher
    // sortOrder. Later and Last have no sortOrder and lie on the same spot, where the one that
    // comes last in the scene covers the other.
    auto engine = engineWith(scene(5, 0, R"(,
        {"name":"Top","components":[{"class":"Sprite","colour":[1,0,0,1],"sortOrder":2}]},
        {"name":"Under","components":[{"class":"Sprite","colour":[0,1,0,1],"sortOrder":1,"size":[2,2]}]},
        {"name":"Later","position":[3,0],"components":[{"class":"Sprite","colour":[1,0,0,1]}]},
        {"name":"Last","position":[3,0],"components":[{"class":"Sprite","colour":[0,1,0,1]}]})"));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(640, 360), kRed);
    EXPECT_EQ(target.pixel(640 + 60, 360), rgba(0, 255, 0));
    EXPECT_EQ(target.pixel(640 + 216, 360), rgba(0, 255, 0));  // same order: scene order
}

TEST(Offscreen, ShapesFollowTheObjectsTransform) {
    // A 2 x 1 bar turned by 90 degrees under a parent scaled by 2: 2 wide, 4 high.
    auto engine = engineWith(scene(5, 0, R"(,{"name":"P","scale":[2,2],"children":[
        {"name":"Bar","rotation":90,"components":[{"class":"Sprite","colour":[1,0,0,1],"size":[2,1]}]}]})"));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    // Half the height is 144 pixels and half the width 72. Without the turn it would be the other
    // way round, and this point and the one 80 to the right would swap colours.
    EXPECT_EQ(target.pixel(640, 360 - 130), kRed);
    EXPECT_EQ(target.pixel(640 + 60, 360), kRed);
    EXPECT_EQ(target.pixel(640 + 80, 360), kBackground);
    EXPECT_EQ(target.pixel(640, 360 - 150), kBackground);
}

TEST(Offscreen, CircleAndTriangleCoverTheirShapeOnly) {
    auto engine = engineWith(scene(5, 0, R"(,
        {"name":"Ball","position":[-3,0],"components":[{"class":"Sprite","shape":"circle","colour":[1,0,0,1],"size":[2,2]}]},
        {"name":"Spike","position":[3,0],"components":[{"class":"Sprite","shape":"triangle","colour":[1,0,0,1],"size":[2,2]}]})"));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    int ballX = 640 - 216, spikeX = 640 + 216;
    EXPECT_EQ(target.pixel(ballX, 360), kRed);
    EXPECT_EQ(target.pixel(ballX + 65, 360), kRed);
    // 60 across and 60 up is about 85 pixels from the centre, beyond the radius of 72.
    EXPECT_EQ(target.pixel(ballX + 60, 360 - 60), kBackground);  // the square's corner
    // 12 pixels below the tip the triangle is only about 12 pixels wide, so the middle is filled
    // and 60 to the left is not.
    EXPECT_EQ(target.pixel(spikeX, 360 - 60), kRed);             // near the tip
    EXPECT_EQ(target.pixel(spikeX - 60, 360 - 60), kBackground);
    EXPECT_EQ(target.pixel(spikeX - 65, 360 + 65), kRed);  // a base corner
}

TEST(Offscreen, OutlineBandsTheEdge) {
    auto engine = engineWith(scene(5, 0, R"(,{"name":"Box","components":[{"class":"Sprite",
        "colour":[1,0,0,1],"size":[2,2],"outline":[0,0,0,1],"outlineWidth":0.25}]})"));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(640, 360), kRed);
    EXPECT_EQ(target.pixel(640 + 64, 360), kBlack);  // 0.25 units = 18 pixels of band
    EXPECT_EQ(target.pixel(640 + 50, 360), kRed);
}

TEST(Offscreen, StampedShapesKeepTheirPlaceAndWhatCameBefore) {
    // A spike queued just before a circle that is drawn into a new stamp must land on the frame,
    // not inside the circle's stamp.
    auto engine = engineWith(scene(5, 0, R"(,
        {"name":"Spike","position":[-3,0],"components":[{"class":"Sprite","shape":"triangle","colour":[1,0,0,1],"size":[2,2]}]},
        {"name":"Ball","position":[3,0],"components":[{"class":"Sprite","shape":"circle","colour":[0,1,0,1],"size":[2,2]}]})"));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    // The second round draws an unchanged scene, so anything kept from the first must give the
    // same pixels when it is used again.
    for (int frame = 0; frame < 2; ++frame) {
        target.draw(engine->world());
        EXPECT_EQ(target.pixel(640 - 216, 360 + 60), kRed) << frame;
        EXPECT_EQ(target.pixel(640 + 216, 360), rgba(0, 255, 0)) << frame;
        EXPECT_EQ(target.pixel(640 + 216 + 60, 360 - 60), kBackground) << frame;
    }
    // Moved: the picture goes along.
    engine->world().findByName("Ball")->setPosition(eng::Vec2{3, 3});
    // The old place must be painted over with the background, and three units up puts the circle's
    // centre at y = 360 - 216 = 144.
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(640 + 216, 360), kBackground);
    EXPECT_EQ(target.pixel(640 + 216, 360 - 216), rgba(0, 255, 0));
}

TEST(Offscreen, RoundedBoxWithOutlineIsFilledToItsCorners) {
    auto engine = engineWith(scene(5, 0, R"(,{"name":"Box","components":[{"class":"Sprite",
        "shape":"roundedRectangle","corner":0.5,"colour":[1,0,0,1],"size":[4,2],
        "outline":[0,0,0,1],"outlineWidth":0.1}]})"));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    // 288 x 144 pixels with corners of 36 and a band of 7.
    EXPECT_EQ(target.pixel(640, 360), kRed);
    // The corner's arc is centred 36 pixels in from both sides. This point is about 23 pixels from
    // that centre and the fill reaches about 29; the point 2 pixels in from both sides is about 48
    // away, past the radius of 36.
    EXPECT_EQ(target.pixel(640 - 144 + 20, 360 - 72 + 20), kRed);       // inside a corner's curve
    EXPECT_EQ(target.pixel(640 - 144 + 3, 360), kBlack);                // the band
    EXPECT_EQ(target.pixel(640 - 144 + 2, 360 - 72 + 2), kBackground);  // cut off by the curve
    EXPECT_EQ(target.pixel(640 + 144 - 3, 360 + 20), kBlack);
}

TEST(Offscreen, WithoutMainCameraTheDefaultViewIsUsed) {
    auto engine = engineWith(
        R"({"objects":[{"name":"Box","components":[{"class":"Sprite","colour":[1,0,0,1]}]}]})");
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(640, 360), kRed);
}

TEST(Screenshot, WritesA1280x720Png) {
    auto engine = engineWith(scene(5, 0, kTopLeftRed));
    std::string path = (std::filesystem::path(testing::TempDir()) / "render-shot.png").string();
    // A picture left by an earlier run must not be able to satisfy the checks below.
    std::filesystem::remove(path);
    std::string error;
    ASSERT_TRUE(eng::saveScreenshot(*engine, path, error)) << error;
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 1280);
    EXPECT_EQ(png->h, 720);
    // In this format red is the top byte of a 32-bit pixel, the layout the colour constants use,
    // so the values compare directly whatever format the PNG was loaded in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA8888, 0);
    ASSERT_NE(rgba, nullptr);
    auto at = [&](int x, int y) {
        // pitch counts bytes and may be more than four times the width, so the row is stepped to
        // on a byte pointer before it is read as 32-bit pixels.
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgba->pixels) +
                                               y * rgba->pitch)[x];
    };
    EXPECT_EQ(at(64, 72), kRed);
    EXPECT_EQ(at(640, 360), kBackground);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
    std::filesystem::remove(path);
}

TEST(Screenshot, UnwritablePathIsAnError) {
    auto engine = engineWith(scene(5, 0, ""));
    std::string error;
    EXPECT_FALSE(eng::saveScreenshot(*engine, "/nonexistent-folder/x/shot.png", error));
    EXPECT_NE(error.find("/nonexistent-folder/x/shot.png"), std::string::npos) << error;
}

}  // namespace
