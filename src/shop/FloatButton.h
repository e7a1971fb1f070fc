#pragma once
// A button that floats in the world: it sits on the node of a physics shape on the "Button" layer, and the
// gameplay camera calls OnClick when a tap's ray hits that shape. What a press does is up to whoever set
// the callback (the shop stand buys its item).

#include <functional>

#include "engine/scene/Callback.h"
#include "engine/scene/Component.h"

namespace game {

class FloatButton : public eng::ComponentOf<FloatButton> {
  public:
    static constexpr const char* kTypeName = "FloatButton";

    // Binds `operation` of `owner` through a weak handle: once the owner is removed, a press reports
    // false as if no callback were set.
    template <class T>
    void SetCallback(T* owner, bool (T::*operation)()) {
        _callback = [alive = owner->weak_from_this(), owner, operation]() {
            auto keep = alive.lock();
            if (!keep || eng::isRemovedComponent(owner))
                return false;
            return (owner->*operation)();
        };
    }

    // The callback's answer, or false when there is none.
    bool OnClick();

  private:
    std::function<bool()> _callback;
};

}  // namespace game
