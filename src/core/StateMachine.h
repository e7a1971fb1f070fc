#pragma once
// Holds one value of an enumeration and tells an optional listener about every change.

#include "engine/scene/Callback.h"

namespace game {

template <class E>
class StateMachine {
  public:
    explicit StateMachine(E initialState) : currentState_(initialState) {}

    // Listeners rely on hearing every SetState, even one that keeps the value, so there is no equality
    // check here.
    void SetState(E state) {
        currentState_ = state;
        if (OnChange)
            OnChange(state);
    }
    E GetState() const { return currentState_; }

    // Bound weakly, so a listener that is gone is skipped.
    eng::Callback<E> OnChange;

  private:
    E currentState_;
};

}  // namespace game
