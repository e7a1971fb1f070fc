#pragma once
// What the game tells the web page it runs in, and what the page asks of it. Natively there is no page:
// the calls do nothing and the page asks for nothing.

#include <string>

namespace eng {

class BrowserPage {
  public:
    // The first frame is on the screen: the page takes its loading notice away.
    static void firstFrameShown();
    // The page asked for the state dump (a test reading the game's state); true once per request.
    static bool takeDumpRequest();
    // The dump asked for has been written.
    static void dumpWritten();
    // False when the browser gave the game no persistent storage: saves last for this visit only.
    static bool persistentStorage();
    // The folder the page keeps this visit's saves in (read back from the browser's storage before main
    // runs): the player's own, or a page opened from a link keeps its saves apart. Natively empty.
    static std::string saveFolder();
};

}  // namespace eng
