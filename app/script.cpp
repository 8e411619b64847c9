/*
 * Runs a script file against the engine, recording it when a recorder is given. runScript makes
 * the engine's devices, and for a recorded run wraps them in RecordedDevices, which passes each
 * call through but sends note() to the recorder.
 */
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
    RecordedDevices(script::Devices& inner, Recorder& recorder)
        : inner_(inner), recorder_(recorder) {}
    void setWindow(int w, int h) override { inner_.setWindow(w, h); }
    bool screenRect(eng::Ref target, eng::Rect& out) override {
        return inner_.screenRect(target, out);
    }
    eng::Ref reach(eng::Vec2 p, std::string& what) override { return inner_.reach(p, what); }
    bool pointer(Pointer kind, int id, eng::Vec2 p) override { return inner_.pointer(kind, id, p); }
    bool screenshot(const std::string& path, std::string& error) override {
        return inner_.screenshot(path, error);
    }
    // Not forwarded to the inner devices: the line becomes a script event, which the replay parses
    // and plays again.
    void note(const std::string& line) override { recorder_.scriptLine(line); }

private:
    script::Devices& inner_;
    Recorder& recorder_;
};

}  // namespace

int runScript(eng::Engine& engine, const Options& options, Recorder* recorder) {
    auto devices = script::engineDevices(engine);
    // Set before the first command, so the script starts with the screen size from the options.
    devices->setWindow(options.windowW, options.windowH);
    if (!recorder) return script::playFile(engine, options.script, *devices, std::cout, std::cerr);
    // The wrapper only holds references, so the devices and recorder must outlive it, as they do
    // here.
    RecordedDevices recorded(*devices, *recorder);
    return script::playFile(engine, options.script, recorded, std::cout, std::cerr);
}

}  // namespace app
