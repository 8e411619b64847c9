#include <iostream>

#include "app/record.hpp"
#include "app/runner.hpp"
#include "app/script_devices.hpp"
#include "app/script_run.hpp"

namespace app {

namespace {

// The engine's devices, with the script's direct commands kept in the recording.
class RecordedDevices : public script::Devices {
  public:
    RecordedDevices(script::Devices& inner, Recorder& recorder) : inner_(inner), recorder_(recorder) {}
    Press pressPointer(eng::Ref control, int pointerId) override {
        return inner_.pressPointer(control, pointerId);
    }
    void releasePointer(int pointerId) override { inner_.releasePointer(pointerId); }
    bool screenshot(const std::string& path, std::string& error) override {
        return inner_.screenshot(path, error);
    }
    void note(const std::string& line) override { recorder_.scriptLine(line); }

  private:
    script::Devices& inner_;
    Recorder& recorder_;
};

}  // namespace

int runScript(eng::Engine& engine, const Options& options, Recorder* recorder) {
    auto devices = script::engineDevices(engine);
    if (!recorder) return script::playFile(engine, options.script, *devices, std::cout, std::cerr);
    RecordedDevices recorded(*devices, *recorder);
    return script::playFile(engine, options.script, recorded, std::cout, std::cerr);
}

}  // namespace app
