#pragma once
// A sound loaded by an audio device: what a sound source plays. Each device keeps its own samples in a
// subclass; the silent device keeps only the length.

#include <string>

namespace eng {

class SoundClip {
  public:
    SoundClip(std::string path, float seconds) : path_(std::move(path)), seconds_(seconds) {}
    virtual ~SoundClip() = default;
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    const std::string& path() const { return path_; }
    float seconds() const { return seconds_; }

  private:
    std::string path_;
    float seconds_;
};

}  // namespace eng
