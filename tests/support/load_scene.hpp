#pragma once
// The one way a test loads a scene given as JSON: ASSERT_TRUE(loadScene(engine, scene)) stops
// the test on a bad scene (with every loader error in the message), and a test about the
// errors themselves passes `errors` to read them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace testsupport {

[[nodiscard]] inline testing::AssertionResult loadScene(eng::Engine& engine,
                                                        const nlohmann::json& scene,
                                                        std::vector<std::string>* errors = nullptr,
                                                        const char* file = "test.json") {
    std::vector<std::string> found;
    engine.loadSceneData(scene, file, 0, found);
    if (errors) *errors = found;
    if (found.empty()) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << file << " did not load:";
    for (const std::string& e : found) failure << "\n  " << e;
    return failure;
}

}  // namespace testsupport
