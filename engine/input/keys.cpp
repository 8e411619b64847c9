/*
 * Translates between key codes and the names players read, in both directions. Letters, digits and
 * F1 to F12 are computed, and the rest comes from a scan of kNamed. A code found in neither gets
 * an empty name, which KeyBindings::bind takes as not bindable, so a new row in kNamed also opens
 * that key to binding.
 */
#include "engine/input/keys.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace eng {

namespace {

using keys::fromScancode;

// Named keys besides letters, digits and F1..F12.
constexpr std::array<std::pair<int, const char*>, 37> kNamed{{
    {keys::kLeft, "Left"},
    {keys::kRight, "Right"},
    {keys::kUp, "Up"},
    {keys::kDown, "Down"},
    {keys::kSpace, "Space"},
    {keys::kReturn, "Enter"},
    {keys::kKeypadEnter, "Keypad Enter"},
    {keys::kEscape, "Escape"},
    {keys::kTab, "Tab"},
    {keys::kBackspace, "Backspace"},
    {keys::kDelete, "Delete"},
    {fromScancode(73), "Insert"},
    {fromScancode(74), "Home"},
    {fromScancode(77), "End"},
    {fromScancode(75), "Page Up"},
    {fromScancode(78), "Page Down"},
    {fromScancode(224), "Left Ctrl"},
    {fromScancode(225), "Left Shift"},
    {fromScancode(226), "Left Alt"},
    {fromScancode(228), "Right Ctrl"},
    {fromScancode(229), "Right Shift"},
    {fromScancode(230), "Right Alt"},
    {',', ","},
    {'.', "."},
    {'/', "/"},
    {';', ";"},
    {'\'', "'"},
    {'[', "["},
    {']', "]"},
    {'-', "-"},
    {'=', "="},
    {'`', "`"},
    {'\\', "\\"},
    {fromScancode(84), "Keypad /"},
    {fromScancode(85), "Keypad *"},
    {fromScancode(86), "Keypad -"},
    {fromScancode(87), "Keypad +"},
}};

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values, which a plain char may hold, hence the casts.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string keyName(int code) {
    if (code >= 'a' && code <= 'z') return std::string(1, static_cast<char>(code - 'a' + 'A'));
    if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
    // The twelve function keys have consecutive codes, so the offset gives the number: kF1 + 4 is
    // F5.
    if (code >= keys::kF1 && code <= keys::kF1 + 11) {
        std::string f(1, 'F');  // appended, not concatenated: GCC 12 warns falsely at -O3
        f += std::to_string(code - keys::kF1 + 1);
        return f;
    }
    // The array size is written out, so a new row needs it raised too; a size above the row count
    // would leave a null name here.
    for (auto& [c, name] : kNamed)
        if (c == code) return name;
    return {};
}

int keyFromName(std::string_view name) {
    if (name.size() == 1) {
        unsigned char c =
            static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(name[0])));
        // Letter codes are the lowercase characters, so both "A" and "a" give 'a'. Other single
        // characters, such as a comma, go on to kNamed.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        // 1000 marks a bad name and sticks, because n < 100 then fails for the characters that
        // follow; this also keeps long digit runs from overflowing. F12 gives 12, while F1x ends
        // at 1000 and goes on to kNamed.
        int n = 0;
        for (char c : name.substr(1))
            n = (c >= '0' && c <= '9' && n < 100) ? n * 10 + (c - '0') : 1000;
        if (n >= 1 && n <= 12) return keys::kF1 + n - 1;
    }
    for (auto& [c, n] : kNamed)
        if (sameName(name, n)) return c;
    return 0;
}

}  // namespace eng
