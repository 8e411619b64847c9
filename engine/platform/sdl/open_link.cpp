/*
 * Checks a link's text, then has SDL open it; a refused link never reaches SDL.
 */
#include "engine/platform/sdl/open_link.hpp"

#include <SDL.h>

#include <cctype>

#include "engine/base/log.hpp"

namespace eng {

namespace {
// Only `s` is lowered, so `prefix` must already be lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

bool linkAllowed(std::string_view url, std::string& error) {
    std::size_t prefix = startsWithNoCase(url, "https://")  ? 8
                         : startsWithNoCase(url, "http://") ? 7
                                                            : 0;
    if (prefix == 0) {
        error = "openLink: refused '" + std::string(url) + "': only http and https links open";
        return false;
    }
    // The size test comes first, so url[prefix] is read only when something follows the scheme.
    if (url.size() == prefix || url[prefix] == '/') {
        error = "openLink: refused '" + std::string(url) + "': no host";
        return false;
    }
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
    // as control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == ' ') {
            error = "openLink: refused a link with spaces or control characters";
            return false;
        }
    return true;
}

bool openLink(const std::string& url) {
    std::string error;
    if (!linkAllowed(url, error)) {
        logError(error);
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        logError("openLink: cannot open '" + url + "': " + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace eng
