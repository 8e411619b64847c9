#pragma once
// A small engine with the render and UI classes and a scene given as JSON.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/load_scene.hpp"

#ifndef PAPERDOOR_ASSETS
#define PAPERDOOR_ASSETS "assets"
#endif

namespace rendertest {

inline std::unique_ptr<eng::Engine> engineWith(const std::string& sceneJson,
                                               std::vector<std::string>* errorsOut = nullptr,
                                               const std::string& assets = PAPERDOOR_ASSETS) {
    eng::registerRenderClasses();
    eng::registerUiClasses();
    eng::EngineConfig config;
    config.assets = assets;
    auto engine = std::make_unique<eng::Engine>(config);
    testing::AssertionResult loaded = testsupport::loadScene(
        *engine, nlohmann::json::parse(sceneJson), errorsOut, "fixture.json");
    if (!errorsOut && !loaded) ADD_FAILURE() << loaded.message();
    return engine;
}

/// 0xRRGGBBAA of a colour given as bytes.
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                             std::uint32_t a = 255) {
    return (r << 24) | (g << 16) | (b << 8) | a;
}

}  // namespace rendertest
