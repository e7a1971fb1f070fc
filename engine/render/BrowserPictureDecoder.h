#pragma once
// Pictures decoded by the browser off the main thread (createImageBitmap) and handed to WebGL whole:
// decoding the victory's picture on the main thread held the frame that first drew it for 20-30 ms on a
// phone. A decoding is started once and finishes some frames later; until then the picture is drawn as
// nothing. The browser build only; elsewhere every decoding fails at once, so that the caller decodes.

#include <map>
#include <string>

namespace eng {

class BrowserPictureDecoder {
  public:
    enum class State { Decoding, Ready, Failed };

    // Starts decoding the picture in `file` unless it has been started already; its state then.
    static State decode(const std::string& file);
    // Uploads the decoded picture into the texture bound to GL_TEXTURE_2D (bottom row first) and forgets
    // it; false when it is not ready.
    static bool upload(const std::string& file);

  private:
    static std::map<std::string, int> ids_;
    static int lastId_;
};

}  // namespace eng
