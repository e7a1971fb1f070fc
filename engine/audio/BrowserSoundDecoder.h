#pragma once
// Sounds decoded by the browser's own decoder (Web Audio's decodeAudioData), which decodes and resamples
// off the main thread: decoding one on the main thread when it is first played held that frame up for
// as long as 80 ms on a phone. A decoding is started once and finishes some frames later; until then the
// sound is not there to play. The browser build only.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace eng {

class BrowserSoundDecoder {
  public:
    enum class State { Decoding, Ready, Failed };
    struct Outcome {
        State state = State::Decoding;
        std::vector<unsigned char> samples;  // signed 16-bit, interleaved, when ready
        float peak = 0.0f;                   // the largest sample's size, 1 for full scale
        std::string reason;                  // when failed
    };

    // Starts decoding `file` into `channels` channels at `frequency`, unless a decoding of it has been
    // started already. Its bytes are read and checked in a task of their own: reading a sound through the
    // page's file system and handing it over took the frame that first played it 5-13 ms on a slow phone.
    // A file that cannot be read or is spoiled ends as a failed decoding.
    static void start(const std::string& file, int frequency, int channels);
    static bool started(const std::string& file);
    // Where the decoding of `file` (started) stands; a finished one is handed over once and forgotten.
    static Outcome take(const std::string& file);
    // Grows with each decoding that finishes, so that sounds waiting for one know to look again.
    static uint64_t finished();
    // Once a frame: the samples of decodings that finished since are copied over in tasks of their own,
    // so that a sound is ready before it is first played (a one-shot not ready is not heard).
    static void copyFinished();

  private:
    static Outcome copyOut(int id, int state, int bytes, int peak);
    static void copyInTaskOfItsOwn(void* id);
    static void readInTaskOfItsOwn(void* id);

    struct ToRead {
        std::string file;
        int frequency = 0;
        int channels = 0;
    };

    static std::map<std::string, int> ids_;  // the decodings started and not yet taken
    static int lastId_;
    static std::map<int, ToRead> toRead_;   // started, their bytes not yet read
    static std::set<int> copying_;          // decoded, their samples to be copied in a task of their own
    static std::map<int, Outcome> copied_;  // copied, waiting to be taken
    static uint64_t copies_;
    static uint64_t decodedSeen_;  // the browser's count of finished decodings at the last look
};

}  // namespace eng
