#pragma once
// Checks a WAV file's chunks before SDL reads it: SDL believes the sizes a RIFF header gives and would
// set aside gigabytes for a spoiled one. A file passes when every chunk lies inside it and it has a
// format chunk and a data chunk.

#include <optional>
#include <string>
#include <string_view>

namespace eng {

class WaveCheck {
  public:
    // Why `bytes` are no WAV file to hand to SDL, or nullopt when they are.
    static std::optional<std::string> fault(std::string_view bytes);
    // The bytes of the sound file `file`, a WAV one checked (an Ogg one goes to its own decoder as it is);
    // throws std::runtime_error when the file cannot be read or is spoiled.
    static std::string readSound(const std::string& file);
};

}  // namespace eng
