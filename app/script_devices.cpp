#include "app/script_devices.hpp"

#include <memory>

#include "engine/engine.hpp"
#include "engine/platform/headless/screenshot.hpp"
#include "engine/ui/ui_system.hpp"

namespace app::script {

namespace {

class EngineDevices : public Devices {
  public:
    explicit EngineDevices(eng::Engine& engine) : engine_(engine) {
        // A headless run has no window, but its on-screen controls still take script pointers.
        if (!eng::UiSystem::current()) own_ = std::make_unique<eng::UiSystem>(engine);
    }

    Press pressPointer(eng::Ref control, int pointerId) override {
        eng::UiSystem* ui = eng::UiSystem::current();
        if (!ui) return Press::NoUi;
        return ui->pressObject(control, pointerId) ? Press::Held : Press::Ignored;
    }
    void releasePointer(int pointerId) override {
        if (eng::UiSystem* ui = eng::UiSystem::current()) ui->releasePointer(pointerId);
    }
    bool screenshot(const std::string& path, std::string& error) override {
        return eng::saveScreenshot(engine_, path, error);
    }

  private:
    eng::Engine& engine_;
    std::unique_ptr<eng::UiSystem> own_;
};

}  // namespace

std::unique_ptr<Devices> engineDevices(eng::Engine& engine) {
    return std::make_unique<EngineDevices>(engine);
}

}  // namespace app::script
