/*
 * Tells whether a component's node was removed (null or nodeless counts as not), and issues
 * identities with serials from 1, as 0 means none.
 */
#include "engine/scene/Callback.h"

#include "engine/scene/Node.h"

namespace eng {

bool isRemovedComponent(const Component* component) {
    return component && component->hasNode() && component->node().isRemoved();
}

CallbackIdentity CallbackIdentity::unique() {
    static unsigned long long next = 0;
    CallbackIdentity id;
    id.serial_ = ++next;
    return id;
}

}  // namespace eng
