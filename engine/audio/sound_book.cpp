/*
 * Turns a JSON book of instruments, effects and tunes into levelled stereo clips. Book::build
 * walks the wanted sections; each entry's notes become Tones with their pitch, start and length
 * worked out here, then the synth renders them, the DC is removed and the level set. A problem
 * found in an entry is thrown as Bad and caught around that entry, so it lands in the problem list
 * and the walk goes on with the next. The public functions choose which sections or names are
 * built, or list the names without building.
 */
#include "engine/audio/sound_book.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/audio/loudness.hpp"
#include "engine/audio/synth.hpp"
#include "engine/base/file_read.hpp"

namespace eng {

namespace {

using nlohmann::json;
using synth::Tone;

// Clips are built in stereo at this rate, so a mixer that runs at 44100 Hz takes them as they are,
// without resampling.
constexpr int kRate = 44100;
// The loudest a sample may be after levelling (-1.5 dBFS), which keeps the peak between
// samples under -1 dBFS too.
constexpr float kMostPeak = 0.84f;

// Thrown inside one sound's build; the sound is left out and the problem listed.
struct Bad {
    // `where` is the path inside the book, such as /tunes/name/parts/0; build puts the file's name
    // before it.
    std::string where, why;
};

// Being noreturn, it may stand as the last statement of a function that has to return a value, as
// in beatsOf.
[[noreturn]] void bad(const std::string& where, const std::string& why) {
    throw Bad{where, why};
}

// Only a missing key gives the fallback; a key that is there with another type, null included, is
// a problem and not a default.
float number(const json& j, const char* key, float fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) bad(where + "/" + key, "expected a number");
    return j[key].get<float>();
}

std::string text(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_string()) bad(where + "/" + key, "expected a text");
    return j[key].get<std::string>();
}

// A line of words: one text, or a list of texts read one after another (a tune's bars can then
// stand one line each).
std::string line(const json& j, const char* key, const std::string& where) {
    if (j.contains(key) && j[key].is_array()) {
        std::string all;
        for (const json& part : j[key]) {
            if (!part.is_string()) bad(where + "/" + key, "expected texts");
            // The added space keeps the last word of one text apart from the first of the next:
            // "A4:1" and "C5:1" read as two notes, not as one word.
            all += part.get<std::string>() + " ";
        }
        return all;
    }
    return text(j, key, where);
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    // The range from tab to carriage return takes in the line breaks, so a text may also be split
    // over lines.
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    for (std::size_t i = 0; i < s.size();) {
        while (i < s.size() && space(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && !space(s[j])) ++j;
        // Trailing spaces leave i and j both at the end, and this test keeps an empty word out of
        // the list.
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// "C4", "F#5", "Bb3" as a MIDI note number (C4 is 60).
int noteNumber(const std::string& name, const std::string& where) {
    static const std::map<char, int> kSteps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                               {'G', 7}, {'A', 9}, {'B', 11}};
    auto step = name.empty() ? kSteps.end() : kSteps.find(name[0]);
    if (step == kSteps.end()) bad(where, "'" + name + "' is not a note such as C4, F#5 or Bb3");
    std::size_t at = 1;
    int n = step->second;
    // The sign moves the note by one before the octave is added: "Bb3" is 11 - 1 = 10, plus 12 *
    // (3 + 1), which makes 58.
    if (at < name.size() && (name[at] == '#' || name[at] == 'b')) n += name[at++] == '#' ? 1 : -1;
    // Exactly one character, a digit from 0 to 8, must be left. The length is tested first, so
    // name[at] is read only where there is one.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8')
        bad(where, "'" + name + "' is not a note such as C4, F#5 or Bb3");
    return n + 12 * (name[at] - '0' + 1);
}

// "1", ".5", "1.5" or "1/3" beats.
float beatsOf(const std::string& s, const std::string& where) {
    // std::stof throws when there is no number to read or it is out of range. The catch swallows
    // that and control falls through to the one message at the end, the same as for a length that
    // is zero or negative.
    try {
        std::size_t used = 0;
        if (auto slash = s.find('/'); slash != std::string::npos) {
            float a = std::stof(s.substr(0, slash)), b = std::stof(s.substr(slash + 1), &used);
            if (b > 0 && a > 0 && used == s.size() - slash - 1) return a / b;
        } else {
            // `used` tells how much of the word was read: "1.5x" stops after 3 of 4 characters and
            // is refused.
            float v = std::stof(s, &used);
            if (v > 0 && used == s.size()) return v;
        }
    } catch (const std::exception&) {
    }
    bad(where, "'" + s + "' is not a length in beats");
}

synth::Wave waveOf(const std::string& name, const std::string& where) {
    static const std::map<std::string, synth::Wave> kWaves = {{"sine", synth::Wave::Sine},
                                                              {"triangle", synth::Wave::Triangle},
                                                              {"square", synth::Wave::Square},
                                                              {"saw", synth::Wave::Saw},
                                                              {"noise", synth::Wave::Noise}};
    auto it = kWaves.find(name);
    if (it == kWaves.end()) bad(where, "unknown wave '" + name + "'");
    return it->second;
}

// An instrument is a note's shape; "glide" bends every note it plays by that many semitones.
struct Instrument {
    Tone tone;
    float glide = 0;
    // The pitch a note ends on: 440 Hz with a glide of -12 gives 220. With no glide it gives 0,
    // not the starting pitch.
    float glidedHz(float hz) const {
        return glide != 0 ? hz * std::pow(2.0f, glide / 12.0f) : 0.0f;
    }
};

// Only "wave" is required; the other keys have defaults. The tone comes back without pitch, start
// or length, which the effect or the part fills in on its own copy.
Instrument instrument(const json& j, const std::string& where) {
    if (!j.is_object()) bad(where, "expected an object");
    Instrument in;
    in.glide = number(j, "glide", 0, where);
    Tone& t = in.tone;
    t.wave = waveOf(text(j, "wave", where), where + "/wave");
    t.gain = number(j, "gain", 0.3f, where);
    t.duty = number(j, "duty", 0.5f, where);
    t.env.attack = number(j, "attack", 0.005f, where);
    t.env.decay = number(j, "decay", 0.1f, where);
    t.env.sustain = number(j, "sustain", 0.6f, where);
    t.env.release = number(j, "release", 0.03f, where);
    t.pan = number(j, "pan", 0, where);
    t.lowpass = number(j, "lowpass", 0, where);
    t.highpass = number(j, "highpass", 0, where);
    t.vibratoHz = number(j, "vibratoHz", 0, where);
    t.vibratoDepth = number(j, "vibratoDepth", 0, where);
    t.vibratoDelay = number(j, "vibratoDelay", 0, where);
    t.detune = number(j, "detune", 0, where);
    // Here "echo" is a number that goes into the tone's send; the "echo" of a tune is an object,
    // read in tune.
    t.send = number(j, "echo", 0, where);
    return in;
}

// One pass over a book. build picks the sections, effect and tune each turn one entry into clips,
// and the helpers below them throw Bad with the path of the value they could not use.
class Book {
public:
    Book(const json& book, std::string file) : book_(book), file_(std::move(file)) {}

    /// The effects, the tunes, or (with `only`) the one tune of that name.
    std::vector<AudioClip> build(std::vector<std::string>& problems, bool effects, bool tunes,
                                 const std::string* only = nullptr,
                                 std::vector<std::string>* tuneNames = nullptr) {
        std::vector<AudioClip> clips;
        if (!book_.is_object()) {
            problems.push_back(file_ + ": expected an object");
            return clips;
        }
        // A section that is absent is no problem, one that is not an object is. `make` gets the
        // entry's name, its JSON, its path and the list to add clips to.
        auto each = [&](const char* section, auto&& make) {
            if (!book_.contains(section)) return;
            if (!book_[section].is_object()) {
                problems.push_back(file_ + ":/" + std::string(section) + ": expected an object");
                return;
            }
            for (const auto& [name, entry] : book_[section].items()) {
                // Skipped before anything is read, so problems in other entries are not reported
                // when a single one is asked for.
                if (only && name != *only) continue;
                try {
                    std::string where = "/";
                    where.append(section).append("/").append(name);
                    make(name, entry, where, clips);
                } catch (const Bad& b) {
                    problems.push_back(file_ + ":" + b.where + ": " + b.why);
                }
            }
        };
        // The member functions need `this`, so each is wrapped in a lambda that passes the four
        // arguments on.
        if (effects) each("effects", [&](auto&... a) { effect(a...); });
        if (tunes) each("tunes", [&](auto&... a) { tune(a...); });
        // The names are taken without looking at the entries, so a tune listed here may still turn
        // out to have problems when it is built.
        if (tuneNames && book_.contains("tunes") && book_["tunes"].is_object())
            for (const auto& [name, entry] : book_["tunes"].items()) tuneNames->push_back(name);
        return clips;
    }

private:
    // Instruments are read anew at each use. One that no sound uses is therefore never checked,
    // and a broken one is reported again for each sound that needs it.
    Instrument voice(const std::string& name, const std::string& where) {
        // The two branches make a temporary, which the reference keeps alive until the method
        // returns; the Instrument is handed back by value, so nothing points into it afterwards.
        const json& all = book_.contains("instruments") ? book_["instruments"] : json::object();
        if (!all.is_object() || !all.contains(name))
            bad(where, "no instrument named '" + name + "'");
        // From here problems carry the instrument's own path, not that of the note or part that
        // named it.
        return instrument(all[name], "/instruments/" + name);
    }

    // A pitch given as "note" (a name) or "hz", with an optional glide to "to" or "toHz".
    static void pitch(const json& j, const Instrument& in, Tone& t, const std::string& where) {
        auto hzOf = [&](const char* key) {
            return synth::midiHz(
                static_cast<float>(noteNumber(text(j, key, where), where + "/" + key)));
        };
        // A "note" wins over "hz" when both are given. With neither, the fallback of 0 fails the
        // next test, which is what makes a pitch required.
        t.freq = j.contains("note") ? hzOf("note") : number(j, "hz", 0, where);
        if (!(t.freq > 0)) bad(where, "needs a \"note\" or a positive \"hz\"");
        // The end pitch is looked for in "to", then "toHz", then the instrument's glide. The last
        // is worked out from t.freq, so the start pitch has to be set first.
        t.freqEnd = j.contains("to") ? hzOf("to") : number(j, "toHz", in.glidedHz(t.freq), where);
    }

    // Reads the notes once into a list of tones, then renders that list once for each pitch
    // variant.
    void effect(const std::string& name, const json& e, const std::string& where,
                std::vector<AudioClip>& out) {
        if (!e.is_object() || !e.contains("notes") || !e["notes"].is_array())
            bad(where, "expected an object with a \"notes\" list");
        std::vector<Tone> tones;
        float end = 0;
        for (std::size_t i = 0; i < e["notes"].size(); ++i) {
            const json& n = e["notes"][i];
            const std::string at = where + "/notes/" + std::to_string(i);
            if (!n.is_object()) bad(at, "expected an object");
            const Instrument in = voice(text(n, "instrument", at), at + "/instrument");
            Tone t = in.tone;
            pitch(n, in, t, at);
            t.start = number(n, "at", 0, at);
            t.length = number(n, "length", 0.1f, at);
            // A note's gain scales the instrument's, while a pan replaces it; hence pan is touched
            // only when the note gives one.
            t.gain *= number(n, "gain", 1, at);
            if (n.contains("pan")) t.pan = number(n, "pan", 0, at);
            // The latest end, not that of the last note listed, since notes may overlap or stand
            // in any order. Notes at 0 s and 0.1 s lasting 0.3 s and 0.1 s end at 0.3 s.
            end = std::max(end, t.start + t.length);
            tones.push_back(t);
        }
        const float length = number(e, "length", end, where);
        // Without "variants" a single shift of 0 semitones gives a factor of 1, so a plain effect
        // takes the same path.
        std::vector<float> variants = {0};
        if (e.contains("variants")) {
            if (!e["variants"].is_array() || e["variants"].empty())
                bad(where + "/variants", "expected a list of semitone shifts");
            variants.clear();
            for (const json& v : e["variants"]) {
                if (!v.is_number()) bad(where + "/variants", "expected a list of semitone shifts");
                variants.push_back(v.get<float>());
            }
        }
        for (std::size_t v = 0; v < variants.size(); ++v) {
            // Each variant starts from the unshifted tones, so the shifts do not add up.
            std::vector<Tone> shifted = tones;
            const float k = std::pow(2.0f, variants[v] / 12.0f);
            // Both ends of a glide move by the same factor, which keeps its interval: a shift of
            // 12 doubles 200 to 300 Hz into 400 to 600 Hz. An end of 0 stays 0.
            for (Tone& t : shifted) t.freq *= k, t.freqEnd *= k;
            AudioClip c;
            // Numbers start at 1, and a list with one shift keeps the plain name. soundBookEntries
            // works the names out by the same rule, so the two have to change together.
            c.name = variants.size() > 1 ? name + "-" + std::to_string(v + 1) : name;
            c.channels = 2;
            c.rate = kRate;
            const auto frames = static_cast<std::size_t>(std::lround(length * kRate));
            c.samples = synth::renderStereo(shifted, frames, kRate, false);
            // Comes before level, which measures the peak: taking the DC out afterwards would move
            // the samples away from the level just set.
            synth::removeDc(c.samples, 2, kRate, false);
            level(c, e, where);
            out.push_back(std::move(c));
        }
    }

    // Chords over the tune: "F:4 Dm:4 Bb:2 C7:2" as root notes and the steps above them.
    struct Chord {
        // Both in beats; `at` counts from the start of the tune.
        float at, beats;
        int root;  // semitone of the root, 0..11
        std::vector<int> steps;
    };
    static std::vector<Chord> chords(const std::string& line, const std::string& where) {
        // Keyed by what follows the root, so a bare "F" has the empty key and is a major chord.
        // Steps are semitones and may pass 11, as the 14 of "add9" does.
        static const std::map<std::string, std::vector<int>> kKinds = {
            {"", {0, 4, 7}},         {"m", {0, 3, 7}},      {"7", {0, 4, 7, 10}},
            {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}}, {"sus2", {0, 2, 7}},
            {"sus4", {0, 5, 7}},     {"dim", {0, 3, 6}},    {"add9", {0, 4, 7, 14}}};
        std::vector<Chord> out;
        float at = 0;
        for (const std::string& w : words(line)) {
            auto colon = w.find(':');
            if (colon == std::string::npos) bad(where, "'" + w + "' is not a chord such as Dm:4");
            std::string name = w.substr(0, colon);
            // A # or b in second place belongs to the root: "Bbm7" splits into "Bb" and "m7", "Dm"
            // into "D" and "m".
            std::size_t rootLength = name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1;
            // The "4" only completes the name for noteNumber, and the remainder takes the octave
            // out again: "Bb4" is 70, which leaves 10.
            int root = noteNumber(name.substr(0, rootLength) + "4", where) % 12;
            auto kind = kKinds.find(name.substr(std::min(rootLength, name.size())));
            if (kind == kKinds.end()) bad(where, "unknown chord '" + name + "'");
            float beats = beatsOf(w.substr(colon + 1), where);
            out.push_back({at, beats, root, kind->second});
            // Chords follow one another without gaps, so "F:4 Dm:4 Bb:2" start at beats 0, 4 and
            // 8.
            at += beats;
        }
        return out;
    }

    // Works in beats throughout: the parts hand their notes to the `note` lambda, which alone
    // turns beats into seconds. The tune's length comes from its bars and not from its notes.
    void tune(const std::string& name, const json& t, const std::string& where,
              std::vector<AudioClip>& out) {
        if (!t.is_object() || !t.contains("parts") || !t["parts"].is_array())
            bad(where, "expected an object with a \"parts\" list");
        const float bpm = number(t, "bpm", 0, where);
        const float bars = number(t, "bars", 0, where);
        const float perBar = number(t, "beatsPerBar", 4, where);
        if (!(bpm > 0) || !(bars > 0) || !(perBar > 0))
            bad(where, "needs a positive \"bpm\" and \"bars\"");
        // A beat in seconds and the whole tune in beats: 8 bars of 4 at 120 bpm are 0.5 s and 32
        // beats, which is 16 s or 705600 frames.
        const float beat = 60.0f / bpm, total = bars * perBar;
        // Parsed once, before the parts, since any part may follow the same chords.
        const std::vector<Chord> harmony = t.contains("chords")
                                               ? chords(line(t, "chords", where), where + "/chords")
                                               : std::vector<Chord>{};
        std::vector<Tone> tones;
        for (std::size_t i = 0; i < t["parts"].size(); ++i) {
            const json& p = t["parts"][i];
            const std::string at = where + "/parts/" + std::to_string(i);
            if (!p.is_object()) bad(at, "expected an object");
            const Instrument shape = voice(text(p, "instrument", at), at + "/instrument");
            const float legato = number(p, "legato", 0.9f, at);
            const float gain = number(p, "gain", 1, at);
            // Legato shortens the sound but not the step to the next note: at 120 bpm 2 beats last
            // 1 s, and 0.9 lets the note sound for 0.9 s of it.
            auto note = [&](float startBeat, float beats, int midi, float accent) {
                Tone n = shape.tone;
                n.start = startBeat * beat;
                n.length = beats * beat * legato;
                n.freq = synth::midiHz(static_cast<float>(midi));
                n.freqEnd = shape.glidedHz(n.freq);
                n.gain *= gain * accent;
                tones.push_back(n);
            };
            float used = 0;
            // The first key found in this order decides how the part is played; the others are
            // then not read. Each way returns the beat at which it ends.
            if (p.contains("notes"))
                used = melody(line(p, "notes", at), at + "/notes", note);
            else if (p.contains("rhythm"))
                used = rhythm(p, at, total, note);
            else if (p.contains("arpeggio") || p.contains("chord"))
                used = fromChords(p, at, harmony, note);
            else
                bad(at, "needs \"notes\", \"rhythm\", \"arpeggio\" or \"chord\"");
            // A part may stop early but not run over the loop. The small margin allows for
            // rounding when lengths such as 1/3 are added up.
            if (used > total + 1e-3f)
                bad(at, "runs " + std::to_string(used) + " beats, longer than the tune's " +
                            std::to_string(total));
        }
        synth::Echo echo;
        if (t.contains("echo")) {
            const json& e = t["echo"];
            const std::string at = where + "/echo";
            if (!e.is_object()) bad(at, "expected an object");
            echo.left = number(e, "left", 0, at);
            echo.right = number(e, "right", 0, at);
            // With a feedback of 1 or more an echo would never die away, so it is kept at 0.9 or
            // below.
            echo.feedback = std::clamp(number(e, "feedback", 0.3f, at), 0.0f, 0.9f);
            echo.mix = number(e, "mix", 0.3f, at);
            echo.lowpass = number(e, "lowpass", 3000, at);
        }
        AudioClip c;
        c.name = name;
        c.channels = 2;
        c.rate = kRate;
        // Has to be set before level, which chooses how to measure loudness by it.
        c.loops = true;
        const auto frames = static_cast<std::size_t>(std::lround(total * beat * kRate));
        c.samples = synth::renderStereo(tones, frames, kRate, true, echo);
        synth::removeDc(c.samples, 2, kRate, true);
        level(c, t, where);
        out.push_back(std::move(c));
    }

    // "A4:1 C5:.5 -:1 C4+E4+G4:2": notes (or a rest "-", or a chord joined by "+") and beats.
    template <class Note>
    static float melody(const std::string& line, const std::string& where, Note&& note) {
        float at = 0;
        for (const std::string& w : words(line)) {
            auto colon = w.find(':');
            if (colon == std::string::npos) bad(where, "'" + w + "' is not a note such as A4:1");
            const float beats = beatsOf(w.substr(colon + 1), where);
            const std::string pitches = w.substr(0, colon);
            // A rest plays nothing but still moves `at` on by its beats.
            if (pitches != "-") {
                std::size_t from = 0;
                // Running up to and including the size lets a trailing "+" yield an empty name,
                // which noteNumber refuses. After a proper last note `from` is one past the size
                // and the loop ends.
                while (from <= pitches.size()) {
                    std::size_t plus = pitches.find('+', from);
                    if (plus == std::string::npos) plus = pitches.size();
                    // The notes of a chord share one start, since `at` moves on only after the
                    // last of them.
                    note(at, beats, noteNumber(pitches.substr(from, plus - from), where), 1.0f);
                    from = plus + 1;
                }
            }
            at += beats;
        }
        return at;
    }

    // "x . X ." on one pitch, a step at a time, over the whole tune ("X" is accented).
    template <class Note>
    static float rhythm(const json& p, const std::string& where, float total, Note&& note) {
        const std::vector<std::string> steps = words(text(p, "rhythm", where));
        const float step = number(p, "step", 0.5f, where);
        const int midi = noteNumber(text(p, "note", where), where + "/note");
        if (steps.empty() || !(step > 0)) bad(where, "needs a \"rhythm\" and a positive \"step\"");
        std::size_t i = 0;
        // The pattern repeats until no whole step fits: steps of 0.75 in 4 beats start at 0, 0.75,
        // 1.5, 2.25 and 3, and a sixth would end at 4.5. The margin keeps rounding from losing the
        // last one.
        for (float at = 0; at + step <= total + 1e-4f; at += step, ++i) {
            const std::string& s = steps[i % steps.size()];
            if (s == "x" || s == "X")
                note(at, step, midi, s == "X" ? 1.4f : 1.0f);
            else if (s != ".")
                bad(where + "/rhythm", "'" + s + "' is not x, X or .");
        }
        // The pattern fills the tune by itself, so the length check in tune has nothing to refuse
        // here.
        return total;
    }

    // Each chord of the tune played by this part: held whole ("chord": true) or broken up by
    // "arpeggio" ("0 1 2 1": chord tones counted up from the root in `octave`, "." a rest).
    template <class Note>
    static float fromChords(const json& p, const std::string& where,
                            const std::vector<Chord>& harmony, Note&& note) {
        if (harmony.empty()) bad(where, "the tune has no \"chords\" to follow");
        // The same count as in noteNumber: octave 4 begins at 60, which is C4.
        const int base = 12 * (static_cast<int>(number(p, "octave", 4, where)) + 1);
        const std::vector<std::string> steps =
            p.contains("arpeggio") ? words(text(p, "arpeggio", where)) : std::vector<std::string>{};
        const float step = number(p, "step", 0.5f, where);
        if (p.contains("arpeggio") && (steps.empty() || !(step > 0)))
            bad(where, "needs an \"arpeggio\" and a positive \"step\"");
        auto toneOf = [&](const Chord& c, int index) {
            const int size = static_cast<int>(c.steps.size());
            // Numbers past the chord's last tone go on an octave higher. For Dm in octave 4, 1 is
            // 60 + 2 + 3 = 65, and 3 wraps to the root at 60 + 2 + 0 + 12 = 74.
            return base + c.root + c.steps[static_cast<std::size_t>(index % size)] +
                   12 * (index / size);
        };
        float end = 0;
        for (const Chord& c : harmony) {
            end = c.at + c.beats;
            if (steps.empty()) {
                // Without an arpeggio all tones of the chord start together and last as long as it
                // does.
                for (int k = 0; k < static_cast<int>(c.steps.size()); ++k)
                    note(c.at, c.beats, toneOf(c, k), 1.0f);
                continue;
            }
            // Counted anew for each chord, so the pattern restarts with every change of harmony,
            // even when the last round was cut short.
            std::size_t i = 0;
            for (float at = 0; at + step <= c.beats + 1e-4f; at += step, ++i) {
                const std::string& s = steps[i % steps.size()];
                if (s == ".") continue;
                // Letting only digits through also rules out a minus sign, so the index in toneOf
                // is never negative.
                if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
                    bad(where + "/arpeggio", "'" + s + "' is not a chord-tone number or .");
                note(c.at + at, step, toneOf(c, std::stoi(s)), 1.0f);
            }
        }
        // The end of the last chord, through which tune refuses harmony that runs past its bars.
        return end;
    }

    // Brings the clip to its "loudness" (LUFS: a tune's whole loop, an effect's loudest
    // moment) or its "peak" (dBFS), never past kMostPeak.
    static void level(AudioClip& c, const json& entry, const std::string& where) {
        const float peak = loudness::samplePeak(c.samples);
        // Both the "peak" gain and the cap below divide by the peak, so a silent sound has to stop
        // here.
        if (!(peak > 0)) bad(where, "makes no sound");
        float gain;
        if (entry.contains("loudness")) {
            const double target = number(entry, "loudness", -16, where);
            const double now = c.loops ? loudness::integrated(c.samples, 2, c.rate)
                                       : loudness::momentaryMax(c.samples, 2, c.rate);
            // The gap in decibels as a factor: from -22 to a target of -16 is 6 dB, about 2 times
            // the samples.
            gain = static_cast<float>(std::pow(10.0, (target - now) / 20.0));
        } else {
            gain = std::pow(10.0f, number(entry, "peak", -6, where) / 20.0f) / peak;
        }
        // The cap wins over the target: a peak of 0.5 allows a factor of at most 1.68, so a sound
        // with sharp peaks may end up quieter than asked.
        gain = std::min(gain, kMostPeak / peak);
        for (float& s : c.samples) s *= gain;
    }

    // A reference, not a copy: the book has to outlive this object. The functions below use a Book
    // only within one call.
    const json& book_;
    std::string file_;
};

}  // namespace

std::vector<AudioClip> buildSoundBook(const json& book, const std::string& file,
                                      std::vector<std::string>& problems) {
    return Book(book, file).build(problems, true, true);
}

std::vector<AudioClip> buildSoundBookEffects(const json& book, const std::string& file,
                                             std::vector<std::string>& problems,
                                             std::vector<std::string>& tunes) {
    // Effects are built and tunes only named, so that each tune can be built later through
    // buildSoundBookTune.
    return Book(book, file).build(problems, true, false, nullptr, &tunes);
}

std::vector<AudioClip> buildSoundBookTune(const json& book, const std::string& file,
                                          const std::string& name,
                                          std::vector<std::string>& problems) {
    // A name that the book does not have gives an empty list and adds no problem.
    return Book(book, file).build(problems, false, true, &name);
}

std::vector<SoundBookEntry> soundBookEntries(const json& book, const std::string& file,
                                             std::vector<std::string>& problems) {
    std::vector<SoundBookEntry> out;
    if (!book.is_object()) {
        problems.push_back(file + ": expected an object");
        return out;
    }
    for (const char* section : {"effects", "tunes"}) {
        if (!book.contains(section)) continue;
        const json& all = book[section];
        if (!all.is_object()) {
            problems.push_back(file + ":/" + std::string(section) + ": expected an object");
            continue;
        }
        // The two section names differ in their first letter, which is enough to tell them apart.
        const bool tune = section[0] == 't';
        for (const auto& [name, entry] : all.items()) {
            SoundBookEntry e{name, tune, {}};
            // Named as the effect's build names them: one clip per pitch variant.
            const json* variants = !tune && entry.is_object() && entry.contains("variants")
                                       ? &entry["variants"]
                                       : nullptr;
            // Variants that are not a list, or an empty one, still give the plain name here; it is
            // the build that reports them as a problem.
            const std::size_t n = variants && variants->is_array() ? variants->size() : 1;
            if (n > 1)
                for (std::size_t v = 0; v < n; ++v)
                    e.clips.push_back(name + "-" + std::to_string(v + 1));
            else
                e.clips.push_back(name);
            out.push_back(std::move(e));
        }
    }
    return out;
}

std::vector<AudioClip> buildSoundBookEntry(const json& book, const std::string& file,
                                           const SoundBookEntry& entry,
                                           std::vector<std::string>& problems) {
    // The entry's flag picks the section and its name the sound, so an effect and a tune of the
    // same name are not mixed up.
    return Book(book, file).build(problems, !entry.tune, entry.tune, &entry.entry);
}

std::shared_ptr<const json> readSoundBook(const std::string& path,
                                          std::vector<std::string>& problems) {
    std::string text, why;
    if (!readWholeFile(path, kMaxSceneBytes, text, why)) {
        problems.push_back(fileError(path, why));
        return nullptr;
    }
    // With exceptions turned off, a broken text comes back as a discarded value instead of a
    // throw, and the next test turns that into a problem and a null result.
    auto book = std::make_shared<json>(json::parse(text, nullptr, false));
    if (book->is_discarded()) {
        problems.push_back(path + ": not valid JSON");
        return nullptr;
    }
    return book;
}

}  // namespace eng
