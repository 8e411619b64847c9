#pragma once

namespace game {

void registerGameClasses();

}  // namespace game
