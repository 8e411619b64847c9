/*
 * Checks a label's font size at load.
 */
#include "engine/ui/label.hpp"

namespace eng {

void Label::prepare(std::vector<std::string>& problems) {
    // Written as a negation so that NaN is reported too.
    if (!(fontSize > 0)) problems.push_back("/fontSize: must be above 0");
}

}  // namespace eng
