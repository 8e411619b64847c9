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
    std::vector<std::string> errors;
    engine->loadSceneData(nlohmann::json::parse(sceneJson), "fixture.json", 0, errors);
    if (errorsOut) *errorsOut = errors;
    else for (auto& e : errors) ADD_FAILURE() << e;
    return engine;
}

/// 0xRRGGBBAA of a colour given as bytes.
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a = 255) {
    return (r << 24) | (g << 16) | (b << 8) | a;
}

}  // namespace rendertest
