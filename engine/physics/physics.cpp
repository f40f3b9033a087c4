/*
 * Static front door to the current runtime's PhysicsWorld. Each call looks the world up again
 * through World() and forwards its arguments, so nothing here holds on to a world between
 * runtimes. When there is no runtime, World() logs an error and returns null; queries then find
 * nothing, setters do nothing and getters fall back to fixed defaults.
 */
#include "engine/physics/physics.h"

#include "engine/core/debug.h"

namespace engine {

PhysicsWorld* Physics::World() {
    Runtime* runtime = Runtime::Current();
    if (!runtime) {
        Debug::LogError("Physics used with no runtime");
        return nullptr;
    }
    // The world is created on first use, so even a getter or a query can add the system to the
    // runtime. Later calls find that same one.
    if (auto* world = runtime->GetSystem<PhysicsWorld>()) return world;
    return &runtime->AddSystem<PhysicsWorld>();
}

Vector3 Physics::Gravity() {
    PhysicsWorld* w = World();
    // The fallback is standard Earth gravity pointing down the y axis, so callers get a usable
    // vector without a runtime.
    return w ? w->Gravity() : Vector3(0.f, -9.81f, 0.f);
}

void Physics::SetGravity(const Vector3& value) {
    if (PhysicsWorld* w = World()) w->SetGravity(value);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (PhysicsWorld* w = World()) w->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    PhysicsWorld* w = World();
    return w && w->GetIgnoreLayerCollision(layerA, layerB);
}

bool Physics::QueriesHitTriggers() {
    PhysicsWorld* w = World();
    // Without a world the answer is true, unlike GetIgnoreLayerCollision, which then answers
    // false.
    return !w || w->QueriesHitTriggers();
}

void Physics::SetQueriesHitTriggers(bool value) {
    if (PhysicsWorld* w = World()) w->SetQueriesHitTriggers(value);
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = World()) w->SyncTransforms();
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = World();
    // When there is no world, the && stops before the cast, so hit keeps whatever the caller had
    // in it. Read it only after a true result.
    return w && w->Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* w = World();
    // The null hit pointer tells the world that the caller only wants to know whether something
    // was struck.
    return w && w->Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    if (PhysicsWorld* w = World()) w->RaycastAll(origin, direction, maxDistance, layerMask, triggers, hits);
    return hits;
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = World();
    if (!w) return 0;
    // Reused between calls so that steady use allocates nothing.
    static thread_local std::vector<RaycastHit> scratch;
    // The full set of hits is gathered first and cut afterwards, so a small results span limits
    // what is copied, not the work of the cast. The buffer is per thread, so calls on different
    // threads don't share it.
    w->RaycastAll(origin, direction, maxDistance, layerMask, triggers, scratch);
    // With 5 hits and room for 3, the first 3 in the world's order are copied and 3 is returned. A
    // return equal to the span's size may therefore mean that more were hit. Slots past the
    // returned count keep their old contents.
    size_t n = std::min(scratch.size(), results.size());
    std::copy_n(scratch.begin(), n, results.begin());
    return static_cast<int>(n);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = World();
    return w && w->SphereCast(origin, radius, direction, &hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    // With no world the list stays empty, which a caller can't tell from an overlap that found
    // nothing, except by the logged error.
    if (PhysicsWorld* w = World()) w->OverlapSphere(center, radius, layerMask, triggers, out);
    return out;
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask,
                                           QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    if (PhysicsWorld* w = World()) w->OverlapBox(center, halfExtents, orientation, layerMask, triggers, out);
    return out;
}

bool Physics::CheckSphere(const Vector3& center, float radius, int layerMask,
                          QueryTriggerInteraction triggers) {
    PhysicsWorld* w = World();
    return w && w->CheckSphere(center, radius, layerMask, triggers);
}

}  // namespace engine
