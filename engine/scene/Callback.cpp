#include "engine/scene/Callback.h"

namespace eng {

CallbackIdentity CallbackIdentity::unique() {
    static unsigned long long next = 0;
    CallbackIdentity id;
    id.serial_ = ++next;
    return id;
}

}  // namespace eng
