#pragma once
#include <string>
#include <string_view>

namespace eng {

/// Physical keys by the numbers SDL gives them (its keycodes), so the desktop passes them through
/// unchanged and stored key bindings mean the same key on every platform.
namespace keys {
constexpr int kReturn = 13, kEscape = 27, kTab = 9, kSpace = 32, kBackspace = 8, kDelete = 127;
constexpr int kA = 'a', kD = 'd', kP = 'p', kW = 'w';
constexpr int kScancodeMask = 1 << 30;
constexpr int fromScancode(int scancode) {
    return scancode | kScancodeMask;
}
constexpr int kRight = fromScancode(79), kLeft = fromScancode(80), kDown = fromScancode(81),
              kUp = fromScancode(82), kKeypadEnter = fromScancode(88), kF1 = fromScancode(58),
              kF11 = fromScancode(68), kF12 = fromScancode(69), kAcBack = fromScancode(270);
}  // namespace keys

/// The name a player reads for a key ("Left", "Space", "A"); empty for a key the game does not
/// know, which is then not bindable.
std::string keyName(int code);
/// The key with that name (case-insensitive), or 0.
int keyFromName(std::string_view name);

}  // namespace eng
