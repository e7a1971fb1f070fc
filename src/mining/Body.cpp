/*
 * Moves a stick to the body's grandparent node, then throws it with the body's direction from the
 * origin as up.
 */
#include "mining/Body.h"

#include "engine/scene/Node.h"
#include "mining/Dynamite.h"

namespace game {

void Body::ThrowDynamite(const DynamiteOrder& order, Dynamite& dynamite) {
    eng::Vec3 up = glm::normalize(node().position());
    eng::Node* pivot = node().parent();
    dynamite.node().setParent(pivot ? pivot->parent() : nullptr, true);
    dynamite.Throw(up, order.point, order.up);
}

}  // namespace game
