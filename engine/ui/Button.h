#pragma once
// A label that takes clicks: a press and a release on the same shown button, from a finger or the
// mouse (UIScreen routes the input). Handlers are bound callbacks, so one whose owner was removed is
// skipped and dropped; several handlers run in the order they were attached.

#include <vector>

#include "engine/scene/Callback.h"
#include "engine/ui/Label.h"

namespace eng {

class Button : public Label {
  public:
    void onClick(Callback<> handler);
    // Removes the handler equal to `handler` (same owner and operation).
    void offClick(const Callback<>& handler);
    size_t handlerCount() const { return handlers_.size(); }

    // Runs the handlers as a click does (input scripts click buttons by name through this).
    void click();

  private:
    std::vector<Callback<>> handlers_;
};

}  // namespace eng
