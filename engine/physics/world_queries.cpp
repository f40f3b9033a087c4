// Queries: Bullet's broad phase finds the candidates among its objects, the trigger grid among the
// static triggers (walked cell by cell along a ray, or over the cells a box covers), and every
// candidate is tested exactly by the same shape tests.
#include <algorithm>

#include "engine/physics/world_state.h"

namespace engine {

using namespace physics_detail;

namespace {

// Answers ray, sphere-cast and overlap queries in two stages. The public methods first call Flush
// so that queued colliders are placed, then Cast or CollectOverlaps gathers candidates from
// Bullet's broad phase, filters them by layer and trigger setting, and tests each exact shape.
// Grid triggers follow the same path through the grid's own walk, but only if the query accepts
// triggers. Callbacks decide what becomes of a hit: keep the closest, collect it, or stop. The
// candidate list is scratch space shared through State, so a callback must not start another query
// on the same world.
struct RayCandidates : btBroadphaseRayCallback {
    RayCandidates(const btVector3& from, const btVector3& to, std::vector<const btCollisionObject*>& out)
        : out(out) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) m_rayDirectionInverse[i] = dir[i] == 0.f ? BT_LARGE_FLOAT : 1.f / dir[i];
        for (int i = 0; i < 3; ++i) m_signs[i] = m_rayDirectionInverse[i] < 0.f;
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*>& out;
};

// Only collects the objects whose bounds meet the box; the layer and shape tests run after the
// tree walk.
struct AabbCandidates : btBroadphaseAabbCallback {
    explicit AabbCandidates(std::vector<const btCollisionObject*>& out) : out(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*>& out;
};

// Casts a ray (radius 0) or a sphere along a unit direction over [0, length] and calls
// onHit(slot, hit) for each collider it meets, Bullet's and the grid's. Bullet's broad phase
// supplies candidates, but every shape is tested exactly by our own casts, so that boxes have
// sharp edges wherever they are held. onHit may lower bestT to stop the grid walk early.
template <typename F>
void Cast(PhysicsWorld::State& s, const Vector3& origin, const Vector3& dir, float length, float radius,
          int mask, bool triggers, float& bestT, F&& onHit) {
    // bestT is taken by reference, so once a callback lowers it, later shapes are tested only up
    // to that nearer distance.
    auto test = [&](uint32_t slot, const WorldShape& shape) {
        CastHit h;
        bool found = radius > 0.f ? SphereCast(shape, origin, radius, dir, bestT, h)
                                  : physics_detail::Raycast(shape, origin, dir, bestT, h);
        if (found) onHit(slot, h);
    };
    if (s.world->getNumCollisionObjects() > 0) {
        auto& candidates = s.candidates;
        candidates.clear();
        btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
        RayCandidates collect(from, to, candidates);
        // Widens the broad-phase ray by the radius on every axis, so objects that only the side of
        // the sphere would touch become candidates too. With radius 0 it is a plain ray.
        btVector3 reach(radius, radius, radius);
        s.broadphase->rayTest(from, to, collect, -reach, reach);
        for (const btCollisionObject* o : candidates) {
            if (!s.ObjectMatches(o, mask, triggers)) continue;
            if (o->getUserIndex2() == kBodyObject) {
                // ObjectMatches accepts a body when one of its children's layers fits the mask, so
                // each child has to be checked again on its own.
                for (uint32_t slot : s.bodies[o->getUserIndex()].children)
                    if (s.ColliderMatches(slot, mask, triggers)) test(slot, s.ShapeOf(slot));
            } else {
                auto slot = static_cast<uint32_t>(o->getUserIndex());
                test(slot, s.ShapeOf(slot));
            }
        }
    }
    // The grid holds nothing but triggers, so a query that ignores them ends here.
    if (!triggers) return;
    s.grid.QueryRay(origin, dir, length, radius, bestT, [&](uint32_t, const TriggerGrid::Entry& e) {
        if (s.ColliderMatches(e.slot, mask, true)) test(e.slot, e.shape);
    });
}

// Calls found(slot) for each collider overlapping the query shape until it returns false.
template <typename F>
void CollectOverlaps(PhysicsWorld::State& s, const WorldShape& query, int mask, bool triggers, F&& found) {
    // Bullet's candidate loop and the grid walk are not broken off when `found` returns false;
    // this flag turns their remaining steps into no-ops.
    bool going = true;
    auto consider = [&](uint32_t slot) {
        if (!going || !s.ColliderMatches(slot, mask, triggers)) return;
        if (Overlap(query, s.ShapeOf(slot))) going = found(slot);
    };
    auto& candidates = s.candidates;
    candidates.clear();
    AabbCandidates collect(candidates);
    s.broadphase->aabbTest(ToBt(query.boundsMin), ToBt(query.boundsMax), collect);
    for (const btCollisionObject* o : candidates) {
        if (!s.ObjectMatches(o, mask, triggers)) continue;
        if (o->getUserIndex2() == kBodyObject) {
            for (uint32_t slot : s.bodies[o->getUserIndex()].children) consider(slot);
        } else {
            consider(static_cast<uint32_t>(o->getUserIndex()));
        }
    }
    if (!triggers || !going) return;
    s.grid.QueryAabb(query.boundsMin, query.boundsMax, [&](uint32_t, const TriggerGrid::Entry& e) {
        if (!going || !s.ColliderMatches(e.slot, mask, true)) return;
        if (Overlap(query, e.shape)) going = found(e.slot);
    });
}

}  // namespace

// Decides for a single collider. A free slot or a collider not yet placed never matches.
bool PhysicsWorld::State::ColliderMatches(uint32_t slot, int layerMask, bool triggers) const {
    const ColliderRecord& r = colliders[slot];
    if (!r.collider || r.placement == Placement::None) return false;
    if (r.trigger && !triggers) return false;
    int layer = r.collider->gameObject().Layer();
    // Shifting as unsigned keeps the top bit usable: a mask of -1 accepts all layers from 0 to 31,
    // and a mask of 0b100 accepts only layer 2.
    return ((static_cast<uint32_t>(layerMask) >> layer) & 1u) != 0;
}

// A cheap check before any shape is built. For a body it compares the combined layers of its solid
// children and ignores `triggers`, because attached triggers are separate collider objects.
bool PhysicsWorld::State::ObjectMatches(const btCollisionObject* o, int layerMask, bool triggers) const {
    int index = o->getUserIndex();
    if (o->getUserIndex2() == kBodyObject) {
        if (index < 0 || index >= static_cast<int>(bodies.size()) || !bodies[index].rigidbody) return false;
        return (bodies[index].layerBits & static_cast<uint32_t>(layerMask)) != 0;
    }
    if (o->getUserIndex2() != kColliderObject || index < 0 || index >= static_cast<int>(colliders.size()))
        return false;
    return ColliderMatches(static_cast<uint32_t>(index), layerMask, triggers);
}

void PhysicsWorld::State::FillHit(uint32_t slot, const Vector3& point, const Vector3& normal, float distance,
                                  RaycastHit& hit) const {
    const ColliderRecord& r = colliders[slot];
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = r.collider;
    hit.rigidbody = r.body >= 0 ? bodies[r.body].rigidbody : nullptr;
    // A collider attached to a body reports the body's transform, not its own; `hit.collider`
    // still names the exact part that was hit.
    hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &r.collider->transform();
}

namespace {
// The closest hit of a cast, if any.
struct Closest {
    int slot = -1;
    CastHit hit;
};

// Narrows bestT with each nearer hit. With length 10 and hits at 6, 4 and 4, it ends on the first
// of the two at 4. A slot of -1 means nothing was hit.
Closest CastClosest(PhysicsWorld::State& s, const Vector3& origin, const Vector3& dir, float length,
                    float radius, int mask, bool triggers) {
    Closest best;
    float bestT = length;
    Cast(s, origin, dir, length, radius, mask, triggers, bestT, [&](uint32_t slot, const CastHit& h) {
        // The slot check lets the first hit through even when it lies exactly at `length`, where
        // h.t equals the starting bestT.
        if (best.slot >= 0 && h.t >= bestT) return;
        best.slot = static_cast<int>(slot);
        best.hit = h;
        bestT = h.t;
    });
    return best;
}
}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    State& s = *state;
    // Colliders enabled or changed since the last step are still queued; without this the ray
    // would miss them or meet their old placement.
    s.Flush();
    Vector3 dir = Normalized(direction);
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (SqrMagnitude(dir) == 0.f || !(maxDistance > 0.f)) return false;
    // Keeps an infinite maxDistance from producing an infinite end point in Cast.
    float length = std::min(maxDistance, kMaxQueryDistance);
    Closest best = CastClosest(s, origin, dir, length, 0.f, layerMask, s.HitTriggers(triggers));
    if (best.slot < 0) return false;
    if (hit)
        s.FillHit(static_cast<uint32_t>(best.slot), origin + dir * best.hit.t, best.hit.normal, best.hit.t,
                  *hit);
    return true;
}

// Replaces the contents of `out` with one hit per collider met. The hits are not sorted by
// distance: those from Bullet's candidates come first, then those from the grid, so a caller that
// needs an order must sort.
void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                              int layerMask, QueryTriggerInteraction triggers, std::vector<RaycastHit>& out) {
    out.clear();
    State& s = *state;
    s.Flush();
    Vector3 dir = Normalized(direction);
    if (SqrMagnitude(dir) == 0.f || !(maxDistance > 0.f)) return;
    float length = std::min(maxDistance, kMaxQueryDistance);
    float bestT = length;  // never lowered: every collider along the ray
    Cast(s, origin, dir, length, 0.f, layerMask, s.HitTriggers(triggers), bestT,
         [&](uint32_t slot, const CastHit& h) {
             RaycastHit hit;
             s.FillHit(slot, h.point, h.normal, h.t, hit);
             out.push_back(hit);
         });
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    // A zero, negative or NaN radius falls back to a ray, which does its own flush.
    if (!(radius > 0.f)) return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    State& s = *state;
    s.Flush();
    Vector3 dir = Normalized(direction);
    if (SqrMagnitude(dir) == 0.f || !(maxDistance > 0.f)) return false;
    float length = std::min(maxDistance, kMaxQueryDistance);
    Closest best = CastClosest(s, origin, dir, length, radius, layerMask, s.HitTriggers(triggers));
    if (best.slot < 0) return false;
    // The contact point comes from the shape test, since origin + dir * t would give the sphere's
    // centre rather than the place it touches.
    if (hit) s.FillHit(static_cast<uint32_t>(best.slot), best.hit.point, best.hit.normal, best.hit.t, *hit);
    return true;
}

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                 QueryTriggerInteraction triggers, std::vector<Collider*>& out) {
    out.clear();
    State& s = *state;
    s.Flush();
    // Radius 0 is allowed and acts as a point; a negative or NaN radius leaves `out` empty.
    if (!(radius >= 0.f)) return;
    CollectOverlaps(s, MakeSphere(center, radius), layerMask, s.HitTriggers(triggers), [&](uint32_t slot) {
        out.push_back(s.colliders[slot].collider);
        return true;
    });
}

void PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                              const Quaternion& orientation, int layerMask, QueryTriggerInteraction triggers,
                              std::vector<Collider*>& out) {
    out.clear();
    State& s = *state;
    s.Flush();
    // Accepts unnormalised rotations and negative extents: half extents of (-1, 2, 3) give the
    // same box as (1, 2, 3).
    WorldShape box = MakeBox(center, glm::normalize(orientation), glm::abs(halfExtents));
    CollectOverlaps(s, box, layerMask, s.HitTriggers(triggers), [&](uint32_t slot) {
        out.push_back(s.colliders[slot].collider);
        return true;
    });
}

// Shares the overlap search with OverlapSphere, but its callback returns false at the first match,
// so no further shapes are tested.
bool PhysicsWorld::CheckSphere(const Vector3& center, float radius, int layerMask,
                               QueryTriggerInteraction triggers) {
    State& s = *state;
    s.Flush();
    if (!(radius >= 0.f)) return false;
    bool any = false;
    CollectOverlaps(s, MakeSphere(center, radius), layerMask, s.HitTriggers(triggers), [&](uint32_t) {
        any = true;
        return false;
    });
    return any;
}

}  // namespace engine
