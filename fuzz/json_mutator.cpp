/*
 * Turns JSON bytes into a slightly different JSON document for a fuzzer. The bytes are parsed, one
 * to three random changes are made to the tree, and the result is written back over the input
 * buffer. Each change lists the nodes and strings of the document afresh, then picks a target and
 * one of ten operations. Random choices come from one generator seeded by the caller, so the same
 * input and seed repeat the same changes.
 */
#include "fuzz/json_mutator.hpp"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

namespace {

using nlohmann::json;

// Every node of the document with the container that holds it (null for the root).
struct Node {
    json* node;
    json* parent;
};

// Parents come before their children, so the root is first and the list is never empty. The
// pointers hold only until the tree changes.
void collect(json& j, json* parent, std::vector<Node>& out) {
    out.push_back({&j, parent});
    if (j.is_object() || j.is_array())
        for (auto& child : j) collect(child, &j, out);
}

// Keys and values go into one pool, repeats included, so a word used often is picked more often.
void collectStrings(const json& j, std::vector<std::string>& out) {
    if (j.is_string()) out.push_back(j.get<std::string>());
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) {
            out.push_back(it.key());
            collectStrings(it.value(), out);
        }
    if (j.is_array())
        for (const auto& c : j) collectStrings(c, out);
}

// `v` must not be empty: size() - 1 would wrap round to a huge index.
template <class T>
const T& pick(const std::vector<T>& v, std::mt19937& rng) {
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
}

// Includes values just past the int range and 2^53 + 1, which a double cannot hold exactly.
json interestingNumber(std::mt19937& rng) {
    static const std::vector<json> numbers = {0,       1,       -1,           2,
                                              30,      31,      100000,       -100000,
                                              INT_MAX, INT_MIN, 2147483648LL, -2147483649LL,
                                              0.5,     -0.5,    1e-30,        1e30,
                                              3.4e38,  -3.4e38, 1e300,        9007199254740993ULL};
    return pick(numbers, rng);
}

}  // namespace

void mutateOnce(json& doc, std::mt19937& rng) {
    std::vector<Node> nodes;
    collect(doc, nullptr, nodes);
    std::vector<std::string> words;
    collectStrings(doc, words);
    words.insert(words.end(), {"", "..", "../scenes/level", "#zzzzzz", "id", "ref", "template",
                               "copy", "class", "components", "children"});
    Node target = pick(nodes, rng);
    json& n = *target.node;
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:  // a value of the same kind
            // Null, objects and arrays take the last branch and become null.
            if (n.is_number())
                n = interestingNumber(rng);
            else if (n.is_boolean())
                n = !n.get<bool>();
            else if (n.is_string())
                n = pick(words, rng);
            else
                n = nullptr;
            break;
        case 1:  // a small step on a number keeps most checks passing
            // The result is stored as a double, so an integer 30 may become 32.7.
            if (n.is_number())
                n = n.get<double>() + std::uniform_real_distribution<double>(-5, 5)(rng);
            break;
        case 2:  // another kind of value
            switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
                case 0: n = nullptr; break;
                case 1: n = interestingNumber(rng); break;
                case 2: n = pick(words, rng); break;
                case 3: n = json::array({interestingNumber(rng), interestingNumber(rng)}); break;
                default: n = json::object({{"ref", pick(words, rng)}}); break;
            }
            break;
        case 3:  // a subtree copied from elsewhere in the document
            if (&n != pick(nodes, rng).node) n = *pick(nodes, rng).node;
            break;
        case 4:  // remove it from its container
            // The root has no parent, so picking it here changes nothing.
            if (target.parent && target.parent->is_object()) {
                for (auto it = target.parent->begin(); it != target.parent->end(); ++it)
                    if (&it.value() == &n) {
                        // Erasing destroys `n` and invalidates the iterator, so the loop must stop
                        // at once.
                        target.parent->erase(it);
                        break;
                    }
            } else if (target.parent && target.parent->is_array()) {
                for (std::size_t i = 0; i < target.parent->size(); ++i)
                    if (&(*target.parent)[i] == &n) {
                        target.parent->erase(i);
                        break;
                    }
            }
            break;
        case 5:  // duplicate an element of an array (two objects with one id, ...)
            if (n.is_array() && !n.empty())
                n.push_back(n[std::uniform_int_distribution<std::size_t>(0, n.size() - 1)(rng)]);
            break;
        case 6:  // swap two elements of an array (order of objects, components)
            if (n.is_array() && n.size() >= 2) {
                // Both draws may give the same index, which leaves the array as it was.
                std::uniform_int_distribution<std::size_t> d(0, n.size() - 1);
                std::swap(n[d(rng)], n[d(rng)]);
            }
            break;
        case 7:  // a key that exists somewhere else, with some value from the document
            if (n.is_object()) n[pick(words, rng)] = *pick(nodes, rng).node;
            break;
        case 8:  // rename a key
            if (n.is_object() && !n.empty()) {
                auto it = n.begin();
                std::advance(it, std::uniform_int_distribution<std::size_t>(0, n.size() - 1)(rng));
                // Copied first, because the erase destroys the original value.
                json v = it.value();
                n.erase(it);
                // If the word is already a key here, its value is overwritten and the object ends
                // up one entry smaller.
                n[pick(words, rng)] = std::move(v);
            }
            break;
        default:  // deep nesting
            // Wraps the node in one more array: 3 becomes [3], and a second time [[3]].
            n = json::array({n});
            break;
    }
}

std::size_t mutateJson(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                       std::size_t (*fallback)(std::uint8_t*, std::size_t, std::size_t)) {
    // With exceptions off, text that does not parse gives a discarded value, tested below.
    json doc = json::parse(data, data + size, nullptr, false);
    std::mt19937 rng(seed);
    // Now and then bytes too, so the parser's own edges are reached.
    if (doc.is_discarded() || rng() % 16 == 0) return fallback(data, size, maxSize);
    int count = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < count; ++i) mutateOnce(doc, rng);
    std::string out = doc.dump();
    // The buffer is still untouched here, so the fallback works on the original bytes.
    if (out.size() > maxSize) return fallback(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

}  // namespace fuzz
