/*
 * Passes a press to the bound callback and returns its answer.
 */
#include "shop/FloatButton.h"

namespace game {

bool FloatButton::OnClick() {
    return _callback ? _callback() : false;
}

}  // namespace game
