#include "engine/platform/web/web_audio.hpp"

#include <emscripten.h>

// The page side. The worklet plays the chunks it is sent, in order, and says every few blocks
// how many frames it has played and the loudest sample so far (a chunk that has not arrived in
// time is a gap of silence, not counted as played). Its code goes to the browser as a file made
// in memory, so it works offline and is in no cache.
// The JavaScript below keeps its own layout (the C++ formatter would break "===").
// clang-format off
EM_JS(int, paperdoor_audio_open, (int rate), {
    var Context = window['AudioContext'] || window['webkitAudioContext'];
    if (!Context || !window['AudioWorkletNode']) return 0;
    var ctx;
    try {
        ctx = new Context({'sampleRate' : rate, 'latencyHint' : "interactive"});
    } catch (e) {
        try {
            ctx = new Context({'latencyHint' : "interactive"});
        } catch (e2) {
            return 0;
        }
    }
    if (!ctx['audioWorklet']) {
        ctx['close']();
        return 0;
    }
    var code = [
        "class PaperdoorMix extends AudioWorkletProcessor {",
        "  constructor() {",
        "    super();",
        "    this.chunks = []; this.at = 0; this.played = 0; this.peak = 0; this.blocks = 0;",
        "    this.port.onmessage = (e) => { this.chunks.push(e.data); };",
        "  }",
        "  process(inputs, outputs) {",
        "    const left = outputs[0][0], right = outputs[0][1] || left;",
        "    let i = 0;",
        "    while (i < left.length && this.chunks.length) {",
        "      const c = this.chunks[0];",
        "      for (; i < left.length && this.at < c.length; ++i, this.at += 2) {",
        "        left[i] = c[this.at]; right[i] = c[this.at + 1];",
        "        this.peak = Math.max(this.peak, Math.abs(c[this.at]), Math.abs(c[this.at + 1]));",
        "      }",
        "      if (this.at >= c.length) { this.chunks.shift(); this.at = 0; }",
        "    }",
        "    this.played += i;",
        "    left.fill(0, i); right.fill(0, i);",
        "    if (++this.blocks % 4 === 0) this.port.postMessage([this.played, this.peak]);",
        "    return true;",
        "  }",
        "}",
        "registerProcessor('paperdoor-mix', PaperdoorMix);"
    ].join("\n");
    var audio = {'ctx' : ctx, 'node' : null, 'written' : 0, 'played' : 0, 'peak' : 0, 'off' : false};
    Module['paperdoorAudio'] = audio;
    var url = URL.createObjectURL(new Blob([code], {'type' : "application/javascript"}));
    ctx['audioWorklet']['addModule'](url).then(function() {
        URL.revokeObjectURL(url);
        if (Module['paperdoorAudio'] !== audio) return;
        var node = new window['AudioWorkletNode'](ctx, "paperdoor-mix",
            {'numberOfInputs' : 0, 'numberOfOutputs' : 1, 'outputChannelCount' : [2]});
        node['port']['onmessage'] = function(e) {
            audio['played'] = e.data[0];
            audio['peak'] = e.data[1];
        };
        node['connect'](ctx['destination']);
        audio['node'] = node;
    }).catch(function(e) { console.log("web: no sound (" + e.message + ")"); });
    // A browser lets sound start only from a player's own touch or key: each one tries, until
    // the sound runs (unless the game has turned it off meanwhile).
    audio['wake'] = function() {
        if (ctx['state'] === "suspended" && !audio['off']) ctx['resume']().catch(function() {});
    };
    ["touchend", "mousedown", "keydown", "pointerup"].forEach(function(t) {
        window.addEventListener(t, audio['wake'], true);
    });
    audio['wake']();
    return ctx['sampleRate'] | 0;
});
// Frames to mix now to be `ahead` frames ahead of what is heard (none until the worklet runs).
EM_JS(int, paperdoor_audio_wanted, (int ahead), {
    var audio = Module['paperdoorAudio'];
    if (!audio || !audio['node'] || audio['ctx']['state'] !== "running") return 0;
    return Math.max(0, ahead - (audio['written'] - audio['played'])) | 0;
});
EM_JS(void, paperdoor_audio_send, (const float* samples, int frames), {
    var audio = Module['paperdoorAudio'];
    if (!audio || !audio['node']) return;
    var chunk = HEAPF32.slice(samples >> 2, (samples >> 2) + frames * 2);
    audio['node']['port']['postMessage'](chunk, [chunk.buffer]);
    audio['written'] += frames;
});
EM_JS(void, paperdoor_audio_close, (), {
    var audio = Module['paperdoorAudio'];
    if (!audio) return;
    Module['paperdoorAudio'] = null;
    ["touchend", "mousedown", "keydown", "pointerup"].forEach(function(t) {
        window.removeEventListener(t, audio['wake'], true);
    });
    if (audio['node']) audio['node']['disconnect']();
    audio['ctx']['close']().catch(function() {});
});
// clang-format on

namespace eng {

std::unique_ptr<WebAudioDevice> WebAudioDevice::open(std::string& error) {
    const int rate = paperdoor_audio_open(kRate);
    if (rate <= 0) {
        error = "this browser has no audio worklets";
        return nullptr;
    }
    return std::unique_ptr<WebAudioDevice>(new WebAudioDevice(rate));
}

WebAudioDevice::~WebAudioDevice() {
    paperdoor_audio_close();
}

void WebAudioDevice::update(float unscaledDt) {
    (void)unscaledDt;
    const int frames = paperdoor_audio_wanted(static_cast<int>(kAheadSeconds * rate()));
    if (frames <= 0) return;
    buffer_.resize(static_cast<std::size_t>(frames) * Mixer::kChannels);
    mixer_.render(buffer_.data(), static_cast<std::size_t>(frames));
    paperdoor_audio_send(buffer_.data(), frames);
}

}  // namespace eng
