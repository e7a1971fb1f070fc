#pragma once
// A short pulse of the device's vibration, where the device offers one: in the browser through the
// page's vibration interface (phones' browsers that have it; others ignore the call). Natively there is
// no vibration to drive. Every pulse asked for is kept in a record, so what the game asked to be felt
// can be checked without a device.

#include <vector>

namespace eng {

class Vibration {
  public:
    // Asks for a pulse of `milliseconds` (at least 1).
    static void pulse(int milliseconds);
    // The pulses asked for so far, in order.
    static const std::vector<int>& record() { return record_; }
    static void clearRecord() { record_.clear(); }

  private:
    static std::vector<int> record_;
};

}  // namespace eng
