#pragma once
// Real time in seconds on a clock that never goes back, from an arbitrary start.
//
// In the browser it reads the page's clock (performance.now) directly: the standard library's way there
// passes through clock_gettime's emulation and costs about three times as much (3.3 against 1.2 µs a
// read in a frame at 60 Hz), which shows in a frame that takes 0.2 ms.

namespace eng {

double wallSeconds();

}  // namespace eng
