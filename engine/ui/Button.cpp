#include "engine/ui/Button.h"

#include <algorithm>

namespace eng {

void Button::onClick(Callback<> handler) {
    handlers_.push_back(std::move(handler));
}

void Button::offClick(const Callback<>& handler) {
    auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it != handlers_.end())
        handlers_.erase(it);
}

void Button::click() {
    std::erase_if(handlers_, [](const Callback<>& h) { return !h.alive(); });
    // A handler may attach or remove handlers (or hide this button); the click runs the ones it had.
    std::vector<Callback<>> running = handlers_;
    for (const Callback<>& handler : running)
        handler();
}

}  // namespace eng
