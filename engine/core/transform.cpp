/*
 * Stores position, rotation and scale relative to the parent and derives world values by walking
 * the parent chain. World getters fill a cache, set their bit in `known` and call MarkRead;
 * setters convert world input to local values and call MarkDirty, which clears the caches below.
 * The child list may hold null holes after removals, so code that needs it compact goes through
 * Children(), which closes them first.
 */
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"

namespace engine {

void Transform::MarkDirty() {
    if (!clean) return;
    clean = false;
    known = 0;
    // Walks the raw list without closing holes, hence the null check.
    for (Transform* child : children)
        if (child) child->MarkDirty();
}

void Transform::MarkRead() const {
    // Climbs until it meets a clean ancestor, whose own ancestors are clean already. Without this,
    // a later change to an ancestor would stop at a dirty link and leave the value cached here
    // stale.
    for (const Transform* t = this; t && !t->clean; t = t->parent) t->clean = true;
}

Vector3 Transform::Position() const {
    if (!(known & kPositionKnown)) {
        worldPosition = parent ? parent->TransformPoint(localPosition) : localPosition;
        MarkRead();
        known |= kPositionKnown;
    }
    return worldPosition;
}

Quaternion Transform::Rotation() const {
    if (!(known & kRotationKnown)) {
        worldRotation = parent ? glm::normalize(parent->Rotation() * localRotation) : localRotation;
        MarkRead();
        known |= kRotationKnown;
    }
    return worldRotation;
}

Vector3 Transform::LossyScale() const {
    if (!(known & kScaleKnown)) {
        // Multiplied axis by axis, ignoring rotation: parent (2, 2, 2) with local (1, 3, 1) gives
        // (2, 6, 2).
        worldScale = parent ? parent->LossyScale() * localScale : localScale;
        MarkRead();
        known |= kScaleKnown;
    }
    return worldScale;
}

void Transform::SetPosition(const Vector3& world) {
    localPosition = parent ? parent->InverseTransformPoint(world) : world;
    MarkDirty();
}

void Transform::SetRotation(const Quaternion& world) {
    // Solves parent * local = world for local. With the parent turned 90 degrees about y and a
    // wanted 120 about y, local becomes 30.
    localRotation = parent ? glm::normalize(glm::inverse(parent->Rotation()) * world) : glm::normalize(world);
    MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    SetPosition(p);
    SetRotation(r);
}

void Transform::SetUp(const Vector3& up) {
    SetRotation(Quat::FromToRotation(Vec3::up, up));
}

void Transform::SetForward(const Vector3& forward) {
    SetRotation(Quat::LookRotation(forward, Vec3::up));
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    if (!(known & kMatrixKnown)) {
        // Applies scale, then rotation, then translation, the same order as TransformPoint.
        Matrix4x4 local = glm::translate(Matrix4x4(1.f), localPosition) * glm::mat4_cast(localRotation) *
                          glm::scale(Matrix4x4(1.f), localScale);
        worldMatrix = parent ? parent->LocalToWorldMatrix() * local : local;
        MarkRead();
        known |= kMatrixKnown;
    }
    return worldMatrix;
}

Matrix4x4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    Vector3 p = localRotation * (localScale * local) + localPosition;
    return parent ? parent->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    // Undoes the ancestors first, from the root down, then this transform's translation, rotation
    // and scale, the reverse of TransformPoint.
    Vector3 p = parent ? parent->InverseTransformPoint(world) : world;
    Vector3 unrotated = glm::inverse(localRotation) * (p - localPosition);
    // An axis scaled to 0 has no inverse; it yields 0 rather than infinity or NaN.
    auto safeDiv = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
    return {safeDiv(unrotated.x, localScale.x), safeDiv(unrotated.y, localScale.y),
            safeDiv(unrotated.z, localScale.z)};
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return glm::inverse(Rotation()) * world;
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    // SetPosition expects world space, so a local delta is rotated first; it is not scaled.
    SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    Quaternion q = Quat::Euler(eulerDegrees);
    if (worldSpace)
        SetRotation(q * Rotation());
    else {
        // Multiplying on the right turns about the object's own axes; the world branch multiplies
        // on the left.
        localRotation = glm::normalize(localRotation * q);
        MarkDirty();
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quat::AngleAxis(degrees, axis);
    // Orbits the offset from the point, then turns the object by the same amount. At (3, 0, 0),
    // 180 degrees about y around (1, 0, 0) turns offset 2 into -2 and lands on (-1, 0, 0).
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    Vector3 d = worldPoint - Position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (SqrMagnitude(d) > 0.f) SetRotation(Quat::LookRotation(d, up));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent) t = t->parent;
    return *t;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    // World values have to be read before the parent changes. Reading them also leaves this
    // transform clean, so the MarkDirty below is sure to reach the descendants.
    Vector3 p = Position();
    Quaternion r = Rotation();
    Vector3 s = LossyScale();
    if (parent) parent->RemoveChild(this);
    parent = newParent;
    if (parent) {
        slotInParent = static_cast<int>(parent->children.size());
        parent->children.push_back(this);
    }
    MarkDirty();
    if (worldPositionStays) {
        SetPosition(p);
        SetRotation(r);
        Vector3 ps = parent ? parent->LossyScale() : Vec3::one;
        // Under a parent scale of 0 the world scale is kept as the local one: 6 under 2 gives 3, 6
        // under 0 gives 6.
        auto safeDiv = [](float a, float b) { return b != 0.f ? a / b : a; };
        localScale = {safeDiv(s.x, ps.x), safeDiv(s.y, ps.y), safeDiv(s.z, ps.z)};
        MarkDirty();
    }
    owner->OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return Children()[index];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    // Takes one name per pass and follows the first child that matches, without backtracking to a
    // later sibling of the same name. "a/" finds the same child as "a"; an empty path gives null.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* found = nullptr;
        for (Transform* c : t->Children())
            if (c->gameObject().GetName() == name) {
                found = c;
                break;
            }
        if (!found) return nullptr;
        t = found;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent) return 0;
    const std::vector<Transform*>& siblings = parent->Children();
    // The stored slot is used only if it still points at this; otherwise the list is searched.
    if (slotInParent >= 0 && slotInParent < static_cast<int>(siblings.size()) &&
        siblings[slotInParent] == this)
        return slotInParent;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    if (!parent) return;
    // Called for its side effect: closing the holes makes the index count real children only.
    parent->Children();
    auto& c = parent->children;
    c.erase(std::find(c.begin(), c.end(), this));
    // Clamped after the erase, so the size itself is a valid index and means the end. Among three
    // siblings, 1 << 30 becomes 2, which SetAsLastSibling relies on.
    index = std::clamp(index, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + index, this);
    parent->RenumberChildren();
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

void Transform::RemoveChild(Transform* child) {
    const int slot = child->slotInParent;
    child->slotInParent = -1;
    // The slot may be out of date, so it is verified before use; the search below covers a
    // mismatch.
    if (slot >= 0 && slot < static_cast<int>(children.size()) && children[slot] == child) {
        children[slot] = nullptr;
        ++childHoles;
        return;
    }
    auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end()) {
        *it = nullptr;
        ++childHoles;
    }
}

void Transform::CloseChildHoles() const {
    // Holes must go before renumbering, which dereferences each entry.
    std::erase(children, nullptr);
    childHoles = 0;
    RenumberChildren();
}

void Transform::RenumberChildren() const {
    for (size_t i = 0; i < children.size(); ++i) children[i]->slotInParent = static_cast<int>(i);
}

}  // namespace engine
