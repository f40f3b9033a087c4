// Contacts: which pairs touch after a step (Bullet's manifolds and the trigger grid), the
// enter/stay/exit they mean against the previous step, and the dispatch of the callbacks.
#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/physics/world_state.h"

namespace engine {

using namespace physics_detail;

namespace {

// Turns the touching state after a step into callbacks on components. Bullet asks the pair filter
// which objects may meet, BuildPairs collects the touching collider pairs from the contact
// manifolds and the trigger grid through AddPair, BuildEvents compares them with the keys kept
// from the previous step, and Dispatch calls the handlers. The three stages must run in that
// order, because each reads what the one before left in `pairs`, `events` and `eventContacts`.
// Slots are paired with generations throughout, so a reused slot is not mistaken for the collider
// that touched earlier.
struct PairInfo {
    int body;
    bool trigger;
    bool dynamic;
    uint32_t layers;
};

// Runs one handler and logs what it throws against the component, so a failing handler neither
// keeps the remaining components from their calls nor leaves `dispatching` set.
void Guarded(Component* c, const char* what, const auto& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Debug::LogError(std::string(what) + " failed: " + e.what(), c);
    } catch (...) {
        Debug::LogError(std::string(what) + " failed with an unknown error", c);
    }
}

}  // namespace

// Works on whole Bullet objects, before any contact exists: a body is judged by the combined
// layers of its solid children. It may therefore let through a pair whose touching colliders
// should not meet, and ColliderPairAllowed settles that later for each contact.
bool PhysicsWorld::State::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                              btBroadphaseProxy* p1) const {
    const State& s = *state;
    auto info = [&s](const btBroadphaseProxy* proxy, PairInfo& out) {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        int index = o->getUserIndex();
        if (o->getUserIndex2() == kBodyObject) {
            if (index < 0 || index >= static_cast<int>(s.bodies.size())) return false;
            const BodyRecord& b = s.bodies[index];
            if (!b.rigidbody || b.children.empty()) return false;
            // A body object stands for its solid children only; triggers attached to a body have
            // their own objects and take the collider branch below.
            out = {index, false, b.dynamic, b.layerBits};
            return true;
        }
        if (o->getUserIndex2() == kColliderObject) {
            if (index < 0 || index >= static_cast<int>(s.colliders.size())) return false;
            const ColliderRecord& r = s.colliders[index];
            if (!r.collider) return false;
            out = {r.body, r.trigger, r.body >= 0 && s.bodies[r.body].dynamic, 1u << r.layer};
            return true;
        }
        return false;
    };
    PairInfo a, b;
    if (!info(p0, a) || !info(p1, b)) return false;
    if (a.body < 0 && b.body < 0) return false;  // static against static never reports
    if (a.body == b.body) return false;          // parts of one body
    if (!s.LayersMeet(a.layers, b.layers)) return false;
    // Two solids that are both non-dynamic are skipped, while a trigger still meets a non-dynamic
    // body.
    if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
    return true;
}

// Walks the set bits of bitsA and looks up each one's row. With bitsA = 0b101 it tests
// collidesWith[0] and collidesWith[2] against bitsB, and bitsA = 0 gives false. Only A's rows are
// read, so the argument order is irrelevant only while the table is symmetric.
bool PhysicsWorld::State::LayersMeet(uint32_t bitsA, uint32_t bitsB) const {
    for (int layer = 0; bitsA; ++layer, bitsA >>= 1)
        if ((bitsA & 1u) && (collidesWith[layer] & bitsB)) return true;
    return false;
}

// Repeats the filter's rules for the two colliders that really touch. A body with children on
// layers 3 and 5 has layer bits 0x28, so it can pass the filter thanks to layer 5 while the
// contact lies on the child on layer 3. Both slots must hold a live collider, since the pointers
// are used unchecked.
bool PhysicsWorld::State::ColliderPairAllowed(uint32_t a, uint32_t b, bool trigger) const {
    const ColliderRecord& ra = colliders[a];
    const ColliderRecord& rb = colliders[b];
    if (ra.body < 0 && rb.body < 0) return false;
    if (ra.body == rb.body) return false;
    int la = ra.collider->gameObject().Layer();
    int lb = rb.collider->gameObject().Layer();
    if (!(collidesWith[la] & (1u << lb))) return false;
    if (!trigger) {
        bool dynamic = (ra.body >= 0 && bodies[ra.body].dynamic) || (rb.body >= 0 && bodies[rb.body].dynamic);
        if (!dynamic) return false;
    }
    return true;
}

// Maps a Bullet object, plus the child index for a body, to a collider slot, or -1 when the record
// is gone or the child is ambiguous. It relies on `children` having the same order as the
// compound's shapes.
int PhysicsWorld::State::ColliderOf(const btCollisionObject* object, int childIndex) const {
    int index = object->getUserIndex();
    if (object->getUserIndex2() == kBodyObject) {
        if (index < 0 || index >= static_cast<int>(bodies.size()) || !bodies[index].rigidbody) return -1;
        const auto& children = bodies[index].children;
        if (childIndex >= 0 && childIndex < static_cast<int>(children.size()))
            return static_cast<int>(children[childIndex]);
        // Without a usable child index the answer is certain only if the body has a single child.
        return children.size() == 1 ? static_cast<int>(children[0]) : -1;
    }
    if (object->getUserIndex2() != kColliderObject) return -1;
    if (index < 0 || index >= static_cast<int>(colliders.size()) || !colliders[index].collider) return -1;
    return index;
}

// Placed colliders take their pose from where the physics keeps it (Bullet object, body or grid
// entry), so contacts and queries agree with the simulation even if the Transform has since moved.
// Only an unplaced collider is computed from its Transform.
btTransform PhysicsWorld::State::PoseOf(const ColliderRecord& r) const {
    switch (r.placement) {
        case Placement::Static:
        case Placement::Follower:
            return r.object.Get()->getWorldTransform();
        case Placement::BodyChild:
            // `relative` is in the body's frame, so the body's pose has to be the left factor.
            return bodies[r.body].Body()->getWorldTransform() * r.relative;
        case Placement::Grid: {
            const WorldShape& w = grid.Get(r.index).shape;
            return ToBt(w.center, w.rotation);
        }
        case Placement::None:
            break;
    }
    const Transform& t = r.collider->transform();
    return ToBt(t.TransformPoint(r.collider->Center()), t.Rotation());
}

WorldShape PhysicsWorld::State::ShapeOf(uint32_t slot) const {
    const ColliderRecord& r = colliders[slot];
    // The grid already stores the finished world shape; the other placements rebuild it from the
    // scaled shape at the current pose.
    if (r.placement == Placement::Grid) return grid.Get(r.index).shape;
    btTransform pose = PoseOf(r);
    return ShapeAt(r.scaled, FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
}

// Records one touch under a key whose slots are in ascending order, so that the same two colliders
// give the same key whichever way Bullet lists them. A null `contact` records the pair without
// points, as the grid does.
void PhysicsWorld::State::AddPair(uint32_t a, uint32_t b, bool trigger, const ContactRaw* contact) {
    ContactRaw oriented;
    if (contact) oriented = *contact;
    if (a > b) {
        std::swap(a, b);
        // The stored normal points from b toward a, so it flips with the slots: a contact reported
        // for slots 7 and 3 is kept as 3 and 7 with its normal negated.
        oriented.normal = -oriented.normal;
    }
    PairKey key{a, b, colliders[a].generation, colliders[b].generation, trigger};
    // Only the last pair is compared, which catches successive points of one manifold cheaply. The
    // same key may still turn up again further on, and BuildEvents merges those after sorting.
    if (pairs.empty() || !(pairs.back().key == key)) {
        if (static_cast<int>(pairs.size()) >= kMaxPairsPerStep) {
            ++stats.droppedPairs;
            if (!loggedOverflow) {
                loggedOverflow = true;
                Debug::LogError("Physics: more than " + std::to_string(kMaxPairsPerStep) +
                                " touching pairs in one step; the rest are dropped");
            }
            return;
        }
        pairs.emplace_back();
        pairs.back().key = key;
    }
    StepPair& p = pairs.back();
    // Points past the limit are left out, but the pair itself still counts as touching.
    if (contact && p.contactCount < kMaxContactsPerPair) p.contacts[p.contactCount++] = oriented;
}

// Fills `pairs` from two sources. Bullet's manifolds cover everything that has a collision object;
// grid triggers have none, so the colliders attached to bodies have to look them up themselves.
// Static colliders never search the grid, in line with the rule that static against static is not
// reported.
void PhysicsWorld::State::BuildPairs() {
    pairs.clear();
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        // Bullet can keep a manifold for objects that are merely near each other, so a manifold
        // without points adds nothing.
        int points = m->getNumContacts();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // For a compound body the point's index names the child shape, i.e. the collider.
            int c0 = ColliderOf(m->getBody0(), pt.m_index0);
            int c1 = ColliderOf(m->getBody1(), pt.m_index1);
            if (c0 < 0 || c1 < 0 || c0 == c1) continue;
            bool trigger = colliders[c0].trigger || colliders[c1].trigger;
            // A positive distance is a gap. Solid pairs count as touching up to kContactOffset
            // apart, whereas a trigger pair needs a distance of zero or less.
            if (pt.getDistance() > (trigger ? 0.f : kContactOffset)) continue;
            if (!ColliderPairAllowed(c0, c1, trigger)) continue;
            ContactRaw raw{(pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f, pt.m_normalWorldOnB,
                           pt.getDistance(), pt.getAppliedImpulse()};
            AddPair(static_cast<uint32_t>(c0), static_cast<uint32_t>(c1), trigger, &raw);
        }
    }
    if (grid.Count() == 0) return;
    // Every collider that has a body asks the grid about the cells its bounds cover.
    for (const BodyRecord& b : bodies) {
        if (!b.rigidbody) continue;
        // Solid children and attached triggers both set off grid triggers.
        for (const auto* list : {&b.children, &b.followers})
            for (uint32_t slot : *list) {
                ++stats.movingColliders;
                WorldShape mover = ShapeOf(slot);
                uint32_t meets = collidesWith[colliders[slot].collider->gameObject().Layer()];
                grid.QueryAabb(mover.boundsMin, mover.boundsMax, [&](uint32_t, const TriggerGrid::Entry& e) {
                    ++stats.gridCandidates;
                    // A cell can hold entries that the mover's bounds do not reach, so the cheap
                    // box and layer tests come before the exact overlap.
                    if (!AabbOverlap(mover.boundsMin, mover.boundsMax, e.shape.boundsMin, e.shape.boundsMax))
                        return;
                    if (!(meets & (1u << colliders[e.slot].collider->gameObject().Layer()))) return;
                    ++stats.narrowTests;
                    if (!Overlap(mover, e.shape)) return;
                    ++stats.gridPairs;
                    AddPair(slot, e.slot, true, nullptr);
                });
            }
    }
}

// Sorts and merges the pairs, then walks them alongside the sorted `previous` keys: a key only in
// the new list is an enter, in both a stay, only in the old an exit. With A, B before and B, C
// now, the result is exit A, stay B, enter C.
void PhysicsWorld::State::BuildEvents() {
    events.clear();
    eventContacts.clear();
    std::sort(pairs.begin(), pairs.end(), [](const StepPair& x, const StepPair& y) { return x.key < y.key; });
    size_t w = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Compacts in place, with w as the number of distinct pairs kept. Sorted keys K1, K1, K2
        // end as K1 with the points of both, then K2 moved to index 1, and w = 2.
        if (w > 0 && pairs[w - 1].key == pairs[i].key) {
            StepPair& into = pairs[w - 1];
            for (int k = 0; k < pairs[i].contactCount && into.contactCount < kMaxContactsPerPair; ++k)
                into.contacts[into.contactCount++] = pairs[i].contacts[k];
            continue;
        }
        if (w != i) pairs[w] = pairs[i];
        ++w;
    }
    pairs.resize(w);
    stats.bulletPairs = static_cast<int>(pairs.size()) - stats.gridPairs;

    auto velocityOf = [this](uint32_t slot) {
        int body = colliders[slot].body;
        // Uses the velocity from before the step, because the solver has already changed the
        // current one in response to the collision. Colliders without a body count as at rest.
        return body >= 0 ? FromBt(bodies[body].velocityBefore) : Vector3(0.f);
    };
    // One side of a pair: `self` gets told about `other`, on its own object and on its body's.
    auto side = [&](EventType type, const PairKey& key, bool selfIsA, const StepPair* pair) {
        uint32_t self = selfIsA ? key.a : key.b, other = selfIsA ? key.b : key.a;
        ContactEvent e{type,   self, selfIsA ? key.genA : key.genB, other, selfIsA ? key.genB : key.genA,
                       nullptr};
        Collider* selfCollider = colliders[self].collider;
        Collider* otherCollider = colliders[other].collider;
        if (!key.trigger) {
            // Seen from `self`: a body moving at +5 into a static collider is told -5, and the
            // static side is told +5.
            e.relativeVelocity = velocityOf(other) - velocityOf(self);
            // Events hold an offset and a count rather than a pointer, since `eventContacts` may
            // reallocate while later events add to it.
            e.contactBegin = static_cast<uint32_t>(eventContacts.size());
            if (pair)
                for (int k = 0; k < pair->contactCount; ++k) {
                    const ContactRaw& c = pair->contacts[k];
                    // Each side gets the normal pointing toward itself, so the summed impulse
                    // below is the push that side received.
                    Vector3 normal = FromBt(selfIsA ? c.normal : -c.normal);
                    eventContacts.push_back(
                        {FromBt(c.point), normal, c.separation, selfCollider, otherCollider});
                    e.impulse += normal * c.impulse;
                }
            e.contactCount = static_cast<uint32_t>(eventContacts.size()) - e.contactBegin;
        }
        GameObject& own = selfCollider->gameObject();
        // The anchor is shared, so Dispatch can find out that the object is gone without touching
        // freed memory.
        e.receiver = own.GetAnchor();
        events.push_back(e);
        int body = colliders[self].body;
        if (body >= 0) {
            GameObject& bodyObject = bodies[body].rigidbody->gameObject();
            // A collider on a child object yields two events, one for its own object and one for
            // the body's; on the body's own object it yields one.
            if (&bodyObject != &own) {
                e.receiver = bodyObject.GetAnchor();
                events.push_back(e);
            }
        }
    };
    auto emit = [&](int phase, const PairKey& key, const StepPair* pair) {
        // Depends on the order of EventType: triggers start at 0 and collisions at 3, followed by
        // enter, stay and exit. A collision exit is 3 + 2 = 5.
        auto type = static_cast<EventType>((key.trigger ? 0 : 3) + phase);
        side(type, key, true, pair);
        side(type, key, false, pair);
    };

    size_t i = 0, j = 0;
    while (i < pairs.size() || j < previous.size()) {
        if (j == previous.size() || (i < pairs.size() && pairs[i].key < previous[j])) {
            emit(0, pairs[i].key, &pairs[i]);
            ++i;
        } else if (i == pairs.size() || previous[j] < pairs[i].key) {
            // Gone: an exit only if both colliders are still the ones that touched. A collider
            // disabled or destroyed meanwhile has a new generation, and its pairs just drop.
            const PairKey& k = previous[j];
            if (Alive(k.a, k.genA) && Alive(k.b, k.genB)) emit(2, k, nullptr);
            ++j;
        } else {
            emit(1, pairs[i].key, &pairs[i]);
            ++i;
            ++j;
        }
    }
    // Only keys are carried over, already sorted and unique, which the merge needs at the next
    // step.
    previous.clear();
    for (const StepPair& p : pairs) previous.push_back(p.key);
    stats.events = static_cast<int>(events.size());
}

void PhysicsWorld::State::Dispatch() {
    dispatching = true;
    // Handlers may create, disable or destroy anything: the list is fixed, each event re-checks
    // that both colliders are still the registered generation and the receiver still exists.
    for (size_t i = 0; i < events.size(); ++i) {
        const ContactEvent& e = events[i];
        auto live = [&] {
            // The generations are checked first, as the lines below follow the collider pointers.
            if (!Alive(e.self, e.selfGen) || !Alive(e.other, e.otherGen) || !e.receiver->object) return false;
            return !colliders[e.self].collider->gameObject().IsDestroying() &&
                   !colliders[e.other].collider->gameObject().IsDestroying();
        };
        if (!live()) continue;
        auto* receiver = static_cast<GameObject*>(e.receiver->object);
        if (receiver->IsDestroying()) continue;
        const auto& components = receiver->Components();
        // The size is read again on each pass because a handler may add components to this very
        // object.
        for (size_t k = 0; k < components.size(); ++k) {
            Component* c = components[k].get();
            if (c->IsDestroying()) continue;
            // Looked up anew for each component, since a handler that registers colliders can make
            // the `colliders` vector reallocate.
            Collider& other = *colliders[e.other].collider;
            switch (e.type) {
                case EventType::TriggerEnter:
                    Guarded(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); });
                    break;
                case EventType::TriggerStay:
                    Guarded(c, "OnTriggerStay", [&] { c->OnTriggerStay(other); });
                    break;
                case EventType::TriggerExit:
                    Guarded(c, "OnTriggerExit", [&] { c->OnTriggerExit(other); });
                    break;
                default: {
                    Collision collision;
                    collision.collider = &other;
                    int body = colliders[e.other].body;
                    // For a collider attached to a body, the rigidbody and transform are the
                    // body's, while `gameObject` remains the collider's own.
                    collision.rigidbody = body >= 0 ? bodies[body].rigidbody : nullptr;
                    collision.transform =
                        collision.rigidbody ? &collision.rigidbody->transform() : &other.transform();
                    collision.gameObject = &other.gameObject();
                    collision.relativeVelocity = e.relativeVelocity;
                    collision.impulse = e.impulse;
                    // This is a view into `eventContacts`, which the next BuildEvents clears, so a
                    // handler must copy any points it wants to keep. On exit it is empty.
                    collision.contacts =
                        std::span<const ContactPoint>(eventContacts.data() + e.contactBegin, e.contactCount);
                    if (e.type == EventType::CollisionEnter)
                        Guarded(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(collision); });
                    else if (e.type == EventType::CollisionStay)
                        Guarded(c, "OnCollisionStay", [&] { c->OnCollisionStay(collision); });
                    else
                        Guarded(c, "OnCollisionExit", [&] { c->OnCollisionExit(collision); });
                }
            }
            // If the handler just called ended either collider or the receiver, the receiver's
            // remaining components are skipped, and `components` is not read again.
            if (!live()) break;
        }
    }
    dispatching = false;
}

}  // namespace engine
