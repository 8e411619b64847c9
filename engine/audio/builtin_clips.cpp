/*
 * Builds five short sounds from code alone. Each sound is a list of tones, written out by hand for
 * the effects or laid out from steps of note and beats for the tunes, which is then rendered to
 * mono samples at the caller's rate. The lines of a tune are added to one shared list, so they
 * sound together and must cover the same number of beats.
 */
#include "engine/audio/builtin_clips.hpp"

#include "engine/audio/synth.hpp"

namespace eng {

namespace {

using synth::Envelope;
using synth::kRest;
using synth::Step;
using synth::Tone;
using synth::Wave;

// Tones are rendered into a clip of `seconds`, then any constant offset is taken out; `loop` only
// tells that last step whether the end runs on into the start.
AudioClip makeClip(const char* name, const std::vector<Tone>& tones, float seconds, int rate,
                   bool loop = false) {
    AudioClip c;
    c.name = name;
    c.rate = rate;
    c.channels = 1;
    c.samples = synth::render(tones, seconds, rate);
    synth::removeDc(c.samples, 1, rate, loop);
    return c;
}

AudioClip click(int rate) {
    Tone blip{Wave::Square, 0, 0.035f, 1400, 900, 0.35f, 0.5f, Envelope{0.001f, 0.008f, 0, 0.006f}};
    Tone tick{Wave::Sine, 0, 0.02f, 2600, 0, 0.15f, 0.5f, Envelope{0.0005f, 0.004f, 0, 0.004f}};
    return makeClip("click", {blip, tick}, 0.04f, rate);
}

AudioClip redButton(int rate) {
    const Envelope press{0.003f, 0.06f, 0.3f, 0.03f};
    Tone high{Wave::Square, 0, 0.09f, 587.3f, 0, 0.28f, 0.35f, press};
    // Starts 0.01 s before the high tone ends, so the two overlap without a gap, and ends at 0.26
    // s together with the body.
    Tone low{Wave::Square, 0.08f, 0.18f, 392.0f, 370.0f, 0.28f, 0.35f, press};
    Tone body{Wave::Triangle, 0, 0.26f, 196.0f, 185.0f, 0.3f, 0.5f, press};
    return makeClip("redbutton", {high, low, body}, 0.28f, rate);
}

// A paper rustle, then a rising three-note bell.
AudioClip poster(int rate) {
    std::vector<Tone> tones;
    tones.push_back(
        {Wave::Noise, 0, 0.12f, 1, 0, 0.25f, 0.5f, Envelope{0.02f, 0.04f, 0.2f, 0.05f}});
    const int notes[] = {84, 88, 91};  // C6 E6 G6
    for (int i = 0; i < 3; ++i) {
        // Notes start at 0.06, 0.13 and 0.20 s. The length below shrinks to match, so all of them
        // end at 0.74 s, just inside the 0.75 s clip.
        float start = 0.06f + 0.07f * static_cast<float>(i);
        float hz = synth::midiHz(notes[i]);
        float length = 0.74f - start;
        tones.push_back(
            {Wave::Sine, start, length, hz, 0, 0.22f, 0.5f, Envelope{0.003f, 0.18f, 0, 0.08f}});
        // A quieter tone an octave up, with a shorter envelope, brightens the start of each note.
        tones.push_back(
            {Wave::Sine, start, length, 2 * hz, 0, 0.06f, 0.5f, Envelope{0.002f, 0.06f, 0, 0.08f}});
    }
    return makeClip("poster", tones, 0.75f, rate);
}

// C major, I-vi-IV-V: a square-wave tune over a triangle bass.
AudioClip menuTune(int rate) {
    const float bpm = 108;
    // Each row adds up to one bar of 4 beats, 16 in all; a changed row must keep its sum or it
    // drifts against the bass.
    const std::vector<Step> melody = {
        {76, 1},    {79, 0.5f}, {76, 0.5f}, {72, 1},    {74, 0.5f}, {76, 0.5f},  // C
        {69, 1},    {72, 0.5f}, {76, 0.5f}, {81, 1.5f}, {79, 0.5f},              // Am
        {77, 1},    {76, 0.5f}, {74, 0.5f}, {72, 1},    {69, 1},                 // F
        {71, 0.5f}, {72, 0.5f}, {74, 1},    {67, 1},    {kRest, 1},              // G
    };
    // Two notes of 2 beats to a bar, the chord's root and the fifth above it: 8 * 2 = 16 beats, as
    // in the melody.
    const std::vector<Step> bass = {
        {48, 2}, {55, 2}, {45, 2}, {52, 2}, {41, 2}, {48, 2}, {43, 2}, {50, 2},
    };
    std::vector<Tone> tones;
    Tone lead{Wave::Square, 0, 0, 0, 0, 0.2f, 0.5f, Envelope{0.006f, 0.09f, 0.45f, 0.04f}};
    Tone low{Wave::Triangle, 0, 0, 0, 0, 0.38f, 0.5f, Envelope{0.006f, 0.25f, 0.6f, 0.06f}};
    // The melody alone sets the clip's length: 16 beats at 108 a minute give 16 * 60 / 108, about
    // 8.9 s.
    float beats = synth::addLine(tones, melody, bpm, lead);
    synth::addLine(tones, bass, bpm, low);
    return makeClip("menu_tune", tones, beats * 60 / bpm, rate, true);
}

// G major, I-vi-IV-V, brisker: a narrow square lead, a bouncing bass and a soft off-beat tick.
AudioClip levelTune(int rate) {
    const float bpm = 132;
    const std::vector<Step> melody = {
        {71, 0.5f}, {74, 0.5f}, {79, 0.5f}, {74, 0.5f}, {71, 0.5f}, {74, 0.5f}, {79, 1},     // G
        {76, 0.5f}, {71, 0.5f}, {67, 0.5f}, {71, 0.5f}, {76, 1},    {74, 1},                 // Em
        {72, 0.5f}, {76, 0.5f}, {79, 0.5f}, {76, 0.5f}, {72, 0.5f}, {76, 0.5f}, {81, 1},     // C
        {78, 0.5f}, {76, 0.5f}, {74, 0.5f}, {69, 0.5f}, {66, 0.5f}, {69, 0.5f}, {kRest, 1},  // D
    };
    std::vector<Step> bass;
    // Each root fills a bar by alternating with its octave, so 43 gives 43, 55, 43, 55; four roots
    // make 16 beats.
    for (int root : {43, 40, 48, 50})
        for (int i = 0; i < 2; ++i) bass.insert(bass.end(), {{root, 1}, {root + 12, 1}});
    std::vector<Step> ticks;
    // Half a beat of rest before each half-beat tick puts the ticks off the beat; 16 pairs again
    // span 16 beats.
    for (int i = 0; i < 16; ++i) ticks.insert(ticks.end(), {{kRest, 0.5f}, {1, 0.5f}});
    std::vector<Tone> tones;
    Tone lead{Wave::Square, 0, 0, 0, 0, 0.17f, 0.25f, Envelope{0.004f, 0.07f, 0.4f, 0.03f}};
    Tone low{Wave::Triangle, 0, 0, 0, 0, 0.4f, 0.5f, Envelope{0.004f, 0.12f, 0.5f, 0.04f}};
    Tone tick{Wave::Noise, 0, 0, 0, 0, 0.07f, 0.5f, Envelope{0.001f, 0.01f, 0, 0.01f}};
    float beats = synth::addLine(tones, melody, bpm, lead, 0.85f);
    synth::addLine(tones, bass, bpm, low, 0.8f);
    synth::addLine(tones, ticks, bpm, tick, 0.1f);
    return makeClip("level_tune", tones, beats * 60 / bpm, rate, true);
}

}  // namespace

// The order is that of kBuiltinClipNames, and the names in the functions above must match that
// list.
std::vector<AudioClip> synthesizeBuiltinClips(int rate) {
    std::vector<AudioClip> clips;
    clips.push_back(click(rate));
    clips.push_back(redButton(rate));
    clips.push_back(poster(rate));
    clips.push_back(menuTune(rate));
    clips.push_back(levelTune(rate));
    return clips;
}

}  // namespace eng
