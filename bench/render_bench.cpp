// Off-screen frames at 1280 x 720: 300 sprites and 20 labels, as a busy level would show.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/platform/headless/offscreen.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui.hpp"

namespace {

// Built with append: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string at -O3.
std::string numbered(const char* prefix, int n, const char* suffix = "") {
    std::string s(prefix);
    s.append(std::to_string(n)).append(suffix);
    return s;
}

// A level's mix: mostly upright blocks and spikes, some rounded and round things, a few turned.
nlohmann::json busyScene() {
    using nlohmann::json;
    json objects = json::array();
    objects.push_back({{"name", "Cam"},
                       {"tag", "MainCamera"},
                       {"components", {{{"class", "Camera"}, {"aspect", 16.0 / 9}}}}});
    for (int i = 0; i < 300; ++i) {
        int kind = i % 20;
        const char* shape = kind < 8    ? "rectangle"
                            : kind < 13 ? "triangle"
                            : kind < 16 ? "roundedRectangle"
                            : kind < 19 ? "circle"
                                        : "polygon";
        json size = kind < 8    ? json{1 + (i % 3), 0.5 + (i % 4) * 0.5}
                    : kind < 13 ? json{1, 1}
                    : kind < 16 ? json{1.2, 1.6}
                                : json{0.4 + (i % 3) * 0.5, 0.4 + (i % 3) * 0.5};
        json sprite = {{"class", "Sprite"},
                       {"shape", shape},
                       {"colour", {(i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0, 1}},
                       {"size", size},
                       {"sortOrder", i % 4}};
        if (kind == 19) sprite["points"] = {-0.5, -0.5, 0.5, -0.5, 0.5, 0.5, 0, 0.1, -0.5, 0.5};
        if (i % 2 == 0) sprite["outline"] = {0.1, 0.1, 0.1, 1};
        objects.push_back({{"name", numbered("S", i)},
                           {"position", {-20 + (i % 20) * 2.1, -11 + (i / 20) * 1.5}},
                           {"rotation", i % 10 == 5 ? (i * 37) % 360 : 0},
                           {"components", {sprite}}});
    }
    // A screen's text: a few wrapped sentences, the rest short captions and numbers.
    json labels = json::array();
    const char* captions[] = {"Music On", "Sound Off", "Level", "Skip", "Hint"};
    for (int i = 0; i < 20; ++i) {
        bool sentence = i % 4 == 0;
        std::string text = sentence
                               ? numbered("Level ", i, ": the door opens\nwhen the paper is held")
                               : numbered(captions[i % 5], i);
        labels.push_back({{"name", numbered("L", i)},
                          {"position", {-500 + (i % 4) * 330, 300 - (i / 4) * 140}},
                          {"components",
                           {{{"class", "UiRect"}, {"size", {300, 120}}},
                            {{"class", "Label"},
                             {"text", text},
                             {"fontSize", sentence ? 28 : 36},
                             {"colour", {0.1, 0.1, 0.15, 1}},
                             {"wrap", true}}}}});
    }
    objects.push_back(
        {{"name", "Canvas"}, {"components", {{{"class", "Canvas"}}}}, {"children", labels}});
    return {{"objects", objects}};
}

struct Fixture {
    Fixture() {
        eng::registerRenderClasses();
        eng::registerUiClasses();
        eng::EngineConfig config;
        config.assets = PAPERDOOR_ASSETS;
        engine = std::make_unique<eng::Engine>(config);
        std::vector<std::string> errors;
        engine->loadSceneData(busyScene(), "bench.json", 0, errors);
        target = std::make_unique<eng::OffscreenTarget>(PAPERDOOR_ASSETS);
    }
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::OffscreenTarget> target;
};

void BM_Frame300Sprites20Labels(benchmark::State& state) {
    Fixture f;
    f.target->draw(f.engine->world());  // the first frame rasterizes the labels
    auto before = f.target->renderer().text().rasterized();
    for (auto _ : state) {
        f.target->renderer().invalidate();  // drawn in full, as a frame with motion would be
        f.target->draw(f.engine->world());
    }
    state.counters["rasterized"] =
        static_cast<double>(f.target->renderer().text().rasterized() - before);
}
BENCHMARK(BM_Frame300Sprites20Labels)->Unit(benchmark::kMillisecond);

// The same frame again with nothing changed: it is found unchanged and not drawn.
void BM_Frame300Sprites20LabelsUnchanged(benchmark::State& state) {
    Fixture f;
    f.target->draw(f.engine->world());
    for (auto _ : state) f.target->draw(f.engine->world());
}
BENCHMARK(BM_Frame300Sprites20LabelsUnchanged)->Unit(benchmark::kMillisecond);

// For comparison: one label changes every frame and is rasterized again.
void BM_FrameWithOneChangingLabel(benchmark::State& state) {
    Fixture f;
    auto* label = f.engine->world().findByName("L0")->get<eng::Label>();
    int n = 0;
    for (auto _ : state) {
        label->text = numbered("Score ", n++);
        f.target->draw(f.engine->world());
    }
}
BENCHMARK(BM_FrameWithOneChangingLabel)->Unit(benchmark::kMillisecond);

}  // namespace
