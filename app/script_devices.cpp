#include "app/script_devices.hpp"

#include <memory>

#include "engine/engine.hpp"
#include "engine/platform/headless/screenshot.hpp"
#include "engine/ui/ui_system.hpp"

namespace app::script {

namespace {

class EngineDevices : public Devices {
  public:
    explicit EngineDevices(eng::Engine& engine) : engine_(engine) {}

    Press pressPointer(eng::Ref control, int pointerId) override {
        eng::UiSystem* ui = engine_.system<eng::UiSystem>();
        if (!ui) return Press::NoUi;
        return ui->pressObject(control, pointerId) ? Press::Held : Press::Ignored;
    }
    void releasePointer(int pointerId) override {
        if (eng::UiSystem* ui = engine_.system<eng::UiSystem>()) ui->releasePointer(pointerId);
    }
    bool screenshot(const std::string& path, std::string& error) override {
        return eng::saveScreenshot(engine_, path, error);
    }

  private:
    eng::Engine& engine_;
};

}  // namespace

std::unique_ptr<Devices> engineDevices(eng::Engine& engine) {
    return std::make_unique<EngineDevices>(engine);
}

}  // namespace app::script
