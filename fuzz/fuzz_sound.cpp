// Sound files, as the game reads them before it plays one: an Ogg stream's headers, or a WAV file whose
// chunks are checked and then loaded by SDL. Bytes either fail (the sound plays as silence) or give a
// sound with channels and a sample rate.

#include <SDL.h>

#include <string_view>

#include "FuzzSupport.h"
#include "engine/audio/OggVorbisInfo.h"
#include "engine/audio/WaveCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz::textOf(data, size);
    if (eng::looksLikeOgg(bytes)) {
        if (auto info = eng::readOggVorbisInfo(bytes); info && (info->channels <= 0 || info->sampleRate <= 0))
            fuzz::broken("an Ogg sound was read without channels or a sample rate");
        return 0;
    }
    if (eng::WaveCheck::fault(bytes))
        return 0;
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!stream)
        return 0;
    SDL_AudioSpec format;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(stream, 1, &format, &samples, &length))
        return 0;
    if (format.channels == 0 || format.freq <= 0)
        fuzz::broken("a sound was loaded without channels or a sample rate");
    SDL_FreeWAV(samples);
    return 0;
}
