#pragma once
// Where the game's content (scenes, templates, pictures, sounds, fonts) is found when nobody says: a
// folder named "content" beside the program, or one level above it. A shipped game (and the browser
// build's preloaded package, at /content) has it beside the program; the build folders of a source
// checkout link it in, and programs one folder deeper (tests, benchmarks) find that link above them. No
// path of the machine that built the program is kept in it.

#include <string>

namespace eng {

// The folder the running program's file is in, with a trailing separator.
std::string programFolder();

// The first of <program folder>/content and <program folder>/../content that exists; the first if
// neither does (loading then names the missing files).
std::string defaultContentFolder();

}  // namespace eng
