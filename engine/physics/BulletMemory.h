#pragma once
// The collision library's small objects come from the scene's chunks (see BulletMemory.cpp).

namespace eng {

// True once the library's allocation hook is in place; it is installed before main. Asking for it also
// keeps the file that installs it in the program.
bool bulletMemoryInstalled();

}  // namespace eng
