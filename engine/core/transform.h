#pragma once
// Position, rotation and scale of a game object, relative to its parent, with the hierarchy.
// World values are computed from the parent chain when first read and kept until a change of
// this transform or an ancestor (position, rotation, scale, parent) marks them dirty; a mark
// stops at a transform already dirty, whose descendants are dirty too, so marking a subtree is
// paid for once between reads.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner; }

    // Local values (relative to the parent).
    const Vector3& LocalPosition() const { return localPosition; }
    const Quaternion& LocalRotation() const { return localRotation; }
    const Vector3& LocalScale() const { return localScale; }
    void SetLocalPosition(const Vector3& p) {
        localPosition = p;
        MarkDirty();
    }
    void SetLocalRotation(const Quaternion& r) {
        localRotation = glm::normalize(r);
        MarkDirty();
    }
    void SetLocalScale(const Vector3& s) {
        localScale = s;
        MarkDirty();
    }
    Vector3 LocalEulerAngles() const { return Quat::ToEuler(localRotation); }
    void SetLocalEulerAngles(const Vector3& e) {
        localRotation = Quat::Euler(e);
        MarkDirty();
    }

    // World values.
    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& world);
    void SetRotation(const Quaternion& world);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& r);
    Vector3 EulerAngles() const { return Quat::ToEuler(Rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quat::Euler(e)); }

    Vector3 Forward() const { return Rotation() * Vec3::forward; }
    Vector3 Right() const { return Rotation() * Vec3::right; }
    Vector3 Up() const { return Rotation() * Vec3::up; }
    // Turns the object so that its up is `up`, keeping its forward as close as it can.
    void SetUp(const Vector3& up);
    void SetForward(const Vector3& forward);

    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const;

    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldPoint, const Vector3& up = Vec3::up);

    // Hierarchy.
    Transform* Parent() const { return parent; }
    Transform& Root();
    // With worldPositionStays the world position, rotation and scale are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(Children().size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const {
        if (childHoles > 0) CloseChildHoles();
        return children;
    }
    // Direct child by name, or a '/'-separated path of names.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;  // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

private:
    friend class GameObject;
    friend class Runtime;
    // Leaves a hole in `children` (constant time, so a flush that destroys many children of one
    // parent pays one pass); the next read of the children closes the holes in order.
    void RemoveChild(Transform* child);
    void CloseChildHoles() const;
    void RenumberChildren() const;
    void MarkDirty();
    void MarkRead() const;

    enum : uint8_t { kMatrixKnown = 1, kPositionKnown = 2, kRotationKnown = 4, kScaleKnown = 8 };

    GameObject* owner;
    Vector3 localPosition{0.f};
    Quaternion localRotation{1.f, 0.f, 0.f, 0.f};
    Vector3 localScale{1.f};
    Transform* parent = nullptr;
    mutable std::vector<Transform*> children;
    mutable size_t childHoles = 0;
    mutable int slotInParent = -1;  // where this is in parent->children while that is current

    // World values as last computed. Clean means something below may hold a known value, so a
    // change here must be passed down; a transform that is not clean has no known values and
    // neither has any descendant. A clean transform's parent is clean.
    mutable Matrix4x4 worldMatrix{1.f};
    mutable Vector3 worldPosition{0.f};
    mutable Quaternion worldRotation{1.f, 0.f, 0.f, 0.f};
    mutable Vector3 worldScale{1.f};
    mutable uint8_t known = 0;
    mutable bool clean = false;
};

}  // namespace engine
