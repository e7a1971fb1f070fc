#pragma once
// The collision algorithms the physics world's queries meet: every shape the engine makes (box, sphere,
// capsule, convex hull) is convex, so a pair is two spheres, two boxes or two convex shapes, and each
// gets the algorithm Bullet's default configuration would give it. The default also makes the
// algorithms for triangle meshes, compounds and planes, which no query here can reach but which would
// all be linked into the program (a tenth of Bullet in the browser's download).

#include <BulletCollision/CollisionDispatch/btBoxBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btEmptyCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSphereSphereCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <LinearMath/btPoolAllocator.h>

namespace eng {

class ConvexCollisionConfiguration final : public btCollisionConfiguration {
  public:
    // The pools hold this many manifolds and algorithms; the dispatcher takes more from the heap.
    ConvexCollisionConfiguration(int manifoldPoolSize, int algorithmPoolSize);

    btPoolAllocator* getPersistentManifoldPool() override { return &manifoldPool_; }
    btPoolAllocator* getCollisionAlgorithmPool() override { return &algorithmPool_; }
    btCollisionAlgorithmCreateFunc* getCollisionAlgorithmCreateFunc(int proxyType0, int proxyType1) override;
    btCollisionAlgorithmCreateFunc* getClosestPointsAlgorithmCreateFunc(int proxyType0,
                                                                        int proxyType1) override;

  private:
    btGjkEpaPenetrationDepthSolver penetrationSolver_;
    btConvexConvexAlgorithm::CreateFunc convexConvex_{&penetrationSolver_};
    btSphereSphereCollisionAlgorithm::CreateFunc sphereSphere_;
    btBoxBoxCollisionAlgorithm::CreateFunc boxBox_;
    btEmptyAlgorithm::CreateFunc none_;
    btPoolAllocator manifoldPool_;
    btPoolAllocator algorithmPool_;
};

}  // namespace eng
