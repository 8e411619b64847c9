/*
 * Reads a whitespace-separated account of a replay into a list of items and closing totals, or
 * gives nothing at all if any part is malformed. The first word of a record decides which numbers
 * follow it, and the frames record must come last.
 */
#include <sstream>

#include "server/store.hpp"

namespace board {

std::optional<Account> Account::parse(const std::string& text) {
    Account a;
    std::istringstream in(text);
    std::string word;
    bool ended = false;
    while (in >> word) {
        if (ended) return std::nullopt;
        // Zeroed, so that start and skip records, which read no frames count, pass the shared
        // range check below.
        Item i{};
        if (word == "start" || word == "skip") {
            i.kind = word == "start" ? Item::Start : Item::Skip;
            if (!(in >> i.level >> i.frame)) return std::nullopt;
        } else if (word == "clear") {
            i.kind = Item::Clear;
            // For example, "clear 5 300 900 310" is level 5 with frames 300, frame 900 and time
            // 310.
            if (!(in >> i.level >> i.frames >> i.frame >> i.time) || i.time < 0)
                return std::nullopt;
        } else if (word == "hash") {  // the replay's final state hash
            if (!(in >> word)) return std::nullopt;
            continue;
        } else if (word == "open") {
            if (!(in >> a.openLevel >> a.openTime) || a.openTime < 0) return std::nullopt;
            continue;
        } else if (word == "frames") {
            if (!(in >> a.frames)) return std::nullopt;
            ended = true;
            continue;
        } else {
            return std::nullopt;
        }
        if (i.level < 1 || i.level > 30 || i.frames < 0 || i.frame < 0) return std::nullopt;
        a.items.push_back(i);
    }
    // Without the closing record the text was cut short, so its items are not used.
    if (!ended) return std::nullopt;
    return a;
}

}  // namespace board
