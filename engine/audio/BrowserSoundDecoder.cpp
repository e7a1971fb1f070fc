#include "engine/audio/BrowserSoundDecoder.h"

#include <exception>

#include "engine/audio/WaveCheck.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The decodings in flight and done, by id, on the page's side: state 1 decoding, 2 ready (`samples`, an
// Int16Array), 3 failed (`error`). EM_JS passes its body on as C++ tokens, which split === and !==.
EM_JS(void, browserDecodeSound, (int id, const unsigned char* data, int size, int frequency, int channels), {
    var decodes = Module.soundDecodes || (Module.soundDecodes = new Map());
    Module.soundDecodesDone = Module.soundDecodesDone || 0;
    decodes.set(id, {state : 1});
    function fail(error) {
        decodes.set(id, {state : 3, error : String((error && error.message) || error || "unknown fault")});
        Module.soundDecodesDone++;
    }
    var bytes = HEAPU8.slice(data, data + size);
    // Handing the bytes to the decoder takes the main thread up to several milliseconds of a slow
    // phone's time (and making the context more): in a task of its own, not in the frame that asked.
    setTimeout(
        function() {
            // One context serves every decoding: making one costs a millisecond or more on a phone.
            var key = frequency + "/" + channels;
            if (!Module.soundDecodeContext || Module.soundDecodeContextKey != key) {
                try {
                    Module.soundDecodeContext = new OfflineAudioContext(channels, 1, frequency);
                    Module.soundDecodeContextKey = key;
                } catch (error) {
                    fail(error);
                    return;
                }
            }
            Module.soundDecodeContext.decodeAudioData(bytes.buffer)
                .then(
                    function(buffer) {
                        var frames = buffer.length;
                        var out = new Int16Array(frames * channels);
                        var peak = 0;
                        for (var c = 0; c < channels; ++c) {
                            var source = buffer.getChannelData(Math.min(c, buffer.numberOfChannels - 1));
                            for (var i = 0, o = c; i < frames; ++i, o += channels) {
                                var s = source[i];
                                s = s < -1 ? -1 : s > 1 ? 1 : s;
                                var sample = s < 0 ? Math.round(s * 32768) : Math.round(s * 32767);
                                out[o] = sample;
                                peak = Math.max(peak, sample < 0 ? -sample : sample);
                            }
                        }
                        decodes.set(id, {state : 2, samples : out, peak : peak});
                        Module.soundDecodesDone++;
                    },
                    fail);
        },
        0);
});

// The decoding's state; for a ready one, the size of its samples in bytes and its largest sample.
EM_JS(int, browserSoundState, (int id, int* bytes, int* peak), {
    var decode = Module.soundDecodes && Module.soundDecodes.get(id);
    if (!decode)
        return 3;
    if (decode.state == 2) {
        HEAP32[bytes >> 2] = decode.samples.length * 2;
        HEAP32[peak >> 2] = decode.peak;
    }
    return decode.state;
});

EM_JS(void, browserTakeSound, (int id, unsigned char* samples, char* reason, int reasonSize), {
    var decode = Module.soundDecodes && Module.soundDecodes.get(id);
    if (!decode) {
        stringToUTF8("the decoding was lost", reason, reasonSize);
        return;
    }
    if (decode.state == 2)
        HEAP16.set(decode.samples, samples >> 1);
    else
        stringToUTF8(decode.error || "", reason, reasonSize);
    Module.soundDecodes.delete(id);
});

EM_JS(int, browserSoundsDecoded, (), { return Module.soundDecodesDone || 0; });
#endif

namespace eng {

std::map<std::string, int> BrowserSoundDecoder::ids_;
int BrowserSoundDecoder::lastId_ = 0;
std::map<int, BrowserSoundDecoder::ToRead> BrowserSoundDecoder::toRead_;
std::set<int> BrowserSoundDecoder::copying_;
std::map<int, BrowserSoundDecoder::Outcome> BrowserSoundDecoder::copied_;
uint64_t BrowserSoundDecoder::copies_ = 0;
uint64_t BrowserSoundDecoder::decodedSeen_ = 0;

bool BrowserSoundDecoder::started(const std::string& file) {
    return ids_.contains(file);
}

void BrowserSoundDecoder::start(const std::string& file, int frequency, int channels) {
    if (started(file))
        return;
    const int id = ++lastId_;
    ids_[file] = id;
#ifdef __EMSCRIPTEN__
    toRead_[id] = ToRead{file, frequency, channels};
    emscripten_async_call(readInTaskOfItsOwn, reinterpret_cast<void*>(static_cast<intptr_t>(id)), 0);
#else
    (void)frequency;
    (void)channels;
#endif
}

BrowserSoundDecoder::Outcome BrowserSoundDecoder::take(const std::string& file) {
    Outcome outcome;
    auto it = ids_.find(file);
    if (it == ids_.end()) {
        outcome.state = State::Failed;
        outcome.reason = "no decoding was started";
        return outcome;
    }
#ifdef __EMSCRIPTEN__
    const int id = it->second;
    if (toRead_.contains(id))
        return outcome;
    if (auto copied = copied_.find(id); copied != copied_.end()) {
        outcome = std::move(copied->second);
        copied_.erase(copied);
    } else {
        int bytes = 0;
        int peak = 0;
        const int state = browserSoundState(id, &bytes, &peak);
        if (state == 1)
            return outcome;
        if (state == 2) {
            // A second's samples are a few hundred kilobytes, the music's megabytes: they are copied in
            // a task of their own, and the frame after it takes them.
            if (copying_.insert(id).second)
                emscripten_async_call(copyInTaskOfItsOwn, reinterpret_cast<void*>(static_cast<intptr_t>(id)),
                                      0);
            return outcome;
        }
        outcome = copyOut(id, state, bytes, peak);
    }
#else
    outcome.state = State::Failed;
    outcome.reason = "the browser's decoder is not there";
#endif
    // Another start() of the same file decodes it anew (a device that opened again).
    ids_.erase(it);
    return outcome;
}

void BrowserSoundDecoder::copyFinished() {
#ifdef __EMSCRIPTEN__
    const uint64_t decoded = static_cast<uint64_t>(browserSoundsDecoded());
    if (decoded == decodedSeen_)
        return;
    decodedSeen_ = decoded;
    for (const auto& [file, id] : ids_) {
        if (copied_.contains(id) || copying_.contains(id))
            continue;
        int bytes = 0;
        int peak = 0;
        if (browserSoundState(id, &bytes, &peak) == 2 && copying_.insert(id).second)
            emscripten_async_call(copyInTaskOfItsOwn, reinterpret_cast<void*>(static_cast<intptr_t>(id)), 0);
    }
#endif
}

#ifdef __EMSCRIPTEN__
BrowserSoundDecoder::Outcome BrowserSoundDecoder::copyOut(int id, int state, int bytes, int peak) {
    Outcome outcome;
    char reason[256] = {};
    if (state == 2)
        outcome.samples.resize(static_cast<size_t>(bytes));
    browserTakeSound(id, outcome.samples.data(), reason, sizeof reason);
    outcome.state = state == 2 ? State::Ready : State::Failed;
    outcome.peak = static_cast<float>(peak) / 32768.0f;
    outcome.reason = reason;
    return outcome;
}

void BrowserSoundDecoder::readInTaskOfItsOwn(void* arg) {
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(arg));
    auto it = toRead_.find(id);
    if (it == toRead_.end())
        return;
    const ToRead wanted = std::move(it->second);
    toRead_.erase(it);
    try {
        const std::string bytes = WaveCheck::readSound(wanted.file);
        browserDecodeSound(id, reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()), wanted.frequency, wanted.channels);
    } catch (const std::exception& e) {
        // The frame that takes it decodes the file itself, and so names the fault as it always did.
        Outcome failed;
        failed.state = State::Failed;
        failed.reason = e.what();
        copied_[id] = std::move(failed);
        ++copies_;
    }
}

void BrowserSoundDecoder::copyInTaskOfItsOwn(void* arg) {
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(arg));
    if (copying_.erase(id) == 0)
        return;
    int bytes = 0;
    int peak = 0;
    const int state = browserSoundState(id, &bytes, &peak);
    copied_[id] = copyOut(id, state, bytes, peak);
    ++copies_;
}
#endif

uint64_t BrowserSoundDecoder::finished() {
#ifdef __EMSCRIPTEN__
    return static_cast<uint64_t>(browserSoundsDecoded()) + copies_;
#else
    return 0;
#endif
}

}  // namespace eng
