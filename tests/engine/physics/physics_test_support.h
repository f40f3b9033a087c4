#pragma once
// Shared by the physics tests: a fixture owning a frame loop, builders for the usual objects,
// and a probe component that writes every contact callback it gets as "receiver.Event(other)".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine::testing {

// "prefix12", or "prefix3_4" with a second number. Built by appending: GCC 12 warns, wrongly,
// about "literal" + std::to_string(...) in optimised builds.
inline std::string Named(const char* prefix, int a, int b = -1) {
    std::string s(prefix);
    s += std::to_string(a);
    if (b >= 0) {
        s += '_';
        s += std::to_string(b);
    }
    return s;
}

struct ContactLog {
    std::vector<std::string> lines;
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : lines) n += l == line;
        return n;
    }
    // Lines containing `part`.
    std::vector<std::string> With(const std::string& part) const {
        std::vector<std::string> out;
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }
    void Clear() { lines.clear(); }
};

class ContactProbe : public Component {
public:
    explicit ContactProbe(ContactLog& log) : log(&log) {}

    std::function<void(Collider&)> onTriggerEnter;
    std::function<void(const Collision&)> onCollisionEnter;

    void OnTriggerEnter(Collider& other) override {
        Add("TriggerEnter", other);
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerStay(Collider& other) override { Add("TriggerStay", other); }
    void OnTriggerExit(Collider& other) override { Add("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override {
        Add("CollisionEnter", *c.collider);
        lastEnter = Copy(c);
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", *c.collider); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", *c.collider); }

    // What a collision carried, copied out of the callback.
    struct Seen {
        Collider* collider = nullptr;
        Rigidbody* rigidbody = nullptr;
        GameObject* gameObject = nullptr;
        Vector3 relativeVelocity{0.f};
        std::vector<ContactPoint> contacts;
    };
    Seen lastEnter;

private:
    static Seen Copy(const Collision& c) {
        return {c.collider,
                c.rigidbody,
                c.gameObject,
                c.relativeVelocity,
                {c.contacts.begin(), c.contacts.end()}};
    }
    void Add(const char* what, Collider& other) {
        log->lines.push_back(gameObject().GetName() + "." + what + "(" + other.gameObject().GetName() + ")");
    }
    ContactLog* log;
};

// Helpers are public so that tables of cases can build scenes through the fixture.
class PhysicsTest : public ::testing::Test {
public:
    PhysicsTest() {
        Debug::SetEchoToStderr(false);
        runtime = std::make_unique<Runtime>();
    }
    ~PhysicsTest() override {
        runtime.reset();
        Debug::SetEchoToStderr(true);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime->Step(0.02f);
    }
    PhysicsWorld& World() { return *Physics::World(); }

    GameObject* Object(const std::string& name, const Vector3& position = Vec3::zero,
                       Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        if (parent) go->transform().SetParent(parent, false);
        go->transform().SetLocalPosition(position);
        return go;
    }
    ContactProbe* Probe(GameObject* go) { return go->AddComponent<ContactProbe>(contacts); }
    BoxCollider* Box(GameObject* go, const Vector3& size, bool trigger = false) {
        auto* c = go->AddComponent<BoxCollider>(size);
        c->SetIsTrigger(trigger);
        return c;
    }
    SphereCollider* Sphere(GameObject* go, float radius, bool trigger = false) {
        auto* c = go->AddComponent<SphereCollider>(radius);
        c->SetIsTrigger(trigger);
        return c;
    }
    Rigidbody* Body(GameObject* go, bool kinematic) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetIsKinematic(kinematic);
        return rb;
    }
    // A static trigger block of grass: a probe and a trigger box, no body (so it lives in the grid).
    GameObject* Grass(const std::string& name, const Vector3& position, const Vector3& size = Vector3(1.f)) {
        GameObject* go = Object(name, position);
        Probe(go);
        Box(go, size, true);
        return go;
    }
    // A kinematic mover with a probe and a trigger sphere.
    GameObject* Mover(const std::string& name, const Vector3& position, float radius = 0.25f) {
        GameObject* go = Object(name, position);
        Probe(go);
        Body(go, true);
        Sphere(go, radius, true);
        return go;
    }

    LogCapture log;
    std::unique_ptr<Runtime> runtime;
    ContactLog contacts;
};

}  // namespace engine::testing
