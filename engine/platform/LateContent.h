#pragma once
// Content files that arrive after the game has started. The browser's page fetches what the first level
// needs before the game starts and the rest (the music, the victory's picture, scenes the plain game never
// opens) in the background after the first frame; it names those files here before main runs and tells
// each one's arrival. A file that is still on its way is no fault: a sound stays silent (a loop starts
// when it arrives), a picture is drawn as nothing while the page shows its progress. Natively nothing
// is expected and every file is there.

#include <cstdint>
#include <set>
#include <string>

namespace eng {

class LateContent {
  public:
    // `file` (a full path, as the content folder gives it) will arrive later.
    static void expect(const std::string& file);
    // `file` is in place now.
    static void arrived(const std::string& file);
    // True while `file` is expected and has not arrived.
    static bool pending(const std::string& file);
    // Grows with each arrival, so holders of stand-ins know to look again.
    static uint64_t arrivals() { return arrivals_; }
    // A screen needs `file`, which has not arrived: the page shows its progress (once per file).
    static void waitFor(const std::string& file);
    // Forgets every expected file (tests).
    static void reset();

  private:
    static std::set<std::string> pending_;
    static std::set<std::string> waitedFor_;
    static uint64_t arrivals_;
};

}  // namespace eng
