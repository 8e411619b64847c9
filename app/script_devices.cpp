/*
 * Carries a script's pointer, geometry and screenshot requests to a running engine. The UI system
 * is looked up on each call and may be absent, so the methods that need it fall back or report
 * failure. One window size is kept here and passed to the UI mapping, the camera view and the
 * screenshot, so they all work in the same pixels.
 */
#include "app/script_devices.hpp"

#include <algorithm>
#include <memory>

#include "engine/engine.hpp"
#include "engine/platform/headless/screenshot.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/ui_system.hpp"

namespace app::script {

namespace {

class EngineDevices : public Devices {
public:
    explicit EngineDevices(eng::Engine& engine) : engine_(engine) { setWindow(w_, h_); }

    void setWindow(int w, int h) override {
        w_ = w, h_ = h;
        if (eng::UiSystem* ui = engine_.system<eng::UiSystem>()) ui->setWindowSize(w, h);
    }

    bool screenRect(eng::Ref target, eng::Rect& out) override {
        eng::GameObject* o = target.get();
        if (!o) return false;
        // A canvas object is answered from its layout alone; drawn bounds and the camera serve
        // only the others.
        if (eng::canvasOf(*o)) {
            eng::UiSystem* ui = engine_.system<eng::UiSystem>();
            out = eng::screenRect(*o, ui ? ui->mapping() : eng::CanvasMapping::forWindow(w_, h_));
            return true;
        }
        eng::Vec2 lo, hi;
        if (!eng::drawnBounds(*o, lo, hi)) return false;
        eng::CameraView view = eng::mainCameraView(engine_.world(), w_, h_);
        // A mirrored camera swaps the corners; the rectangle stays a proper one.
        eng::Vec2 a = view.worldToPixel(lo), b = view.worldToPixel(hi);
        // Corners at (300, 200) and (100, 260) give x 100, y 200, width 200, height 60.
        out = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
        return true;
    }

    eng::Ref reach(eng::Vec2 p, std::string& what) override {
        eng::UiSystem* ui = engine_.system<eng::UiSystem>();
        if (!ui) {
            what = "no UI layer";
            return {};
        }
        eng::Hit hit = ui->hitAt(p);
        what = hit.describe();
        // Something without a control gives an empty ref, while `what` still describes it.
        return hit.control ? hit.object->ref() : eng::Ref{};
    }

    bool pointer(Pointer kind, int id, eng::Vec2 p) override {
        eng::UiSystem* ui = engine_.system<eng::UiSystem>();
        if (!ui) return false;
        switch (kind) {
            case Pointer::Down: ui->pointerDown(id, p); break;
            case Pointer::Move: ui->pointerMove(id, p); break;
            case Pointer::Up: ui->pointerUp(id, p); break;
        }
        return true;
    }

    bool screenshot(const std::string& path, std::string& error) override {
        return eng::saveScreenshot(engine_, path, error, w_, h_);
    }

private:
    // Held by reference, so the engine must outlive this object.
    eng::Engine& engine_;
    int w_ = 1280, h_ = 720;
};

}  // namespace

std::unique_ptr<Devices> engineDevices(eng::Engine& engine) {
    return std::make_unique<EngineDevices>(engine);
}

}  // namespace app::script
