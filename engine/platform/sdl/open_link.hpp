#pragma once
#include <string>
#include <string_view>

namespace eng {

/// True for an http or https link (scheme case-insensitive, something after "//"); otherwise
/// false with `error` saying why.
bool linkAllowed(std::string_view url, std::string& error);

/// Opens an allowed link in the system browser; a refused or failed one logs an error line and
/// returns false.
bool openLink(const std::string& url);

}  // namespace eng
