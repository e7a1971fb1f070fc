#include "engine/physics/ConvexCollisionConfiguration.h"

#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace eng {

namespace {

// Room for the largest algorithm made here, rounded as Bullet's default configuration rounds it.
int algorithmSize() {
    int largest =
        static_cast<int>(std::max({sizeof(btConvexConvexAlgorithm), sizeof(btSphereSphereCollisionAlgorithm),
                                   sizeof(btBoxBoxCollisionAlgorithm), sizeof(btEmptyAlgorithm)}));
    return (largest + 16) & ~15;
}

}  // namespace

ConvexCollisionConfiguration::ConvexCollisionConfiguration(int manifoldPoolSize, int algorithmPoolSize)
    : manifoldPool_(sizeof(btPersistentManifold), manifoldPoolSize),
      algorithmPool_(algorithmSize(), algorithmPoolSize) {}

// As Bullet's default configuration chooses for the shapes the engine makes; any other pair (none can
// occur) touches nothing.
btCollisionAlgorithmCreateFunc* ConvexCollisionConfiguration::getCollisionAlgorithmCreateFunc(
    int proxyType0, int proxyType1) {
    if (proxyType0 == BOX_SHAPE_PROXYTYPE && proxyType1 == BOX_SHAPE_PROXYTYPE)
        return &boxBox_;
    return getClosestPointsAlgorithmCreateFunc(proxyType0, proxyType1);
}

btCollisionAlgorithmCreateFunc* ConvexCollisionConfiguration::getClosestPointsAlgorithmCreateFunc(
    int proxyType0, int proxyType1) {
    if (proxyType0 == SPHERE_SHAPE_PROXYTYPE && proxyType1 == SPHERE_SHAPE_PROXYTYPE)
        return &sphereSphere_;
    if (btBroadphaseProxy::isConvex(proxyType0) && btBroadphaseProxy::isConvex(proxyType1))
        return &convexConvex_;
    return &none_;
}

}  // namespace eng
