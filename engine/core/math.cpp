/*
 * Vector and quaternion helpers on top of glm, with angles in degrees at the interface. Degenerate
 * input, such as a zero direction, gives a defined result like the zero vector or identity.
 * Several rotation builders rely on Normalized for this, so its length threshold is theirs too.
 * Euler and ToEuler are a pair and must keep the same rotation order.
 */
#include "engine/core/math.h"

namespace engine {

float Magnitude(const Vector3& v) {
    return std::sqrt(glm::dot(v, v));
}
float SqrMagnitude(const Vector3& v) {
    return glm::dot(v, v);
}

Vector3 Normalized(const Vector3& v) {
    float m = Magnitude(v);
    return m > 1e-5f ? v / m : Vec3::zero;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float sq = SqrMagnitude(v);
    // Comparing squares saves the root for short vectors. For (3, 4, 0) and a limit of 2, 25 > 4,
    // so the result is (1.2, 1.6, 0).
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float sq = SqrMagnitude(d);
    // A negative delta moves away from the target. Its sign is tested because squaring would make
    // -5 look like a reach of 5. The zero test prevents a division by zero below.
    if (sq == 0.f || (maxDistanceDelta >= 0.f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
float Distance(const Vector3& a, const Vector3& b) {
    return Magnitude(a - b);
}

float Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denom < 1e-15f) return 0.f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    float dot = Mathf::Clamp(glm::dot(from, to) / denom, -1.f, 1.f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float unsignedAngle = Angle(from, to);
    Vector3 c = glm::cross(from, to);
    // From +x to +y the cross product is +z, so the angle is 90 about +z and -90 about -z.
    float sign = glm::dot(axis, c) < 0.f ? -1.f : 1.f;
    return unsignedAngle * sign;
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
    float sq = SqrMagnitude(normal);
    if (sq < Mathf::Epsilon) return v;
    // Dividing by the squared length lets the normal have any usable length: (1, 2, 3) with normal
    // (0, 2, 0) gives (1, 0, 3).
    return v - normal * glm::dot(v, normal) / sq;
}

namespace Quat {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Normalized(axis);
    if (n == Vec3::zero) return identity;
    return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

Quaternion Euler(float x, float y, float z) {
    // The rightmost factor acts on a vector first: roll about z, then pitch about x, then yaw
    // about y.
    return AngleAxis(y, Vec3::up) * AngleAxis(x, Vec3::right) * AngleAxis(z, Vec3::forward);
}

Vector3 ToEuler(const Quaternion& qIn) {
    // Inverse of Euler's y * x * z order, in double: near a straight pitch the yaw and roll come
    // from small matrix entries, and float rounding there shows as a visible turn.
    glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(qIn)));
    // m[col][row]; row 1 is (cos x sin z, cos x cos z, -sin x).
    double sx = -m[2][1];
    // This root equals |cos x| and is not negative, so the pitch stays within -90 to 90 degrees.
    double cx = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
    double x = std::atan2(sx, cx);
    double y, z;
    if (cx > 1e-9) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Straight up or down: only yaw minus roll is defined; put it all in the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0;
    }
    auto wrap = [](float deg) {
        float r = std::fmod(deg, 360.f);
        if (r < 0.f) r += 360.f;
        // Adding 360 to a tiny negative such as -0.000001 rounds to exactly 360 in float; this
        // brings it back to 0.
        if (r >= 360.f) r -= 360.f;
        return r;
    };
    constexpr double toDegrees = 180.0 / 3.14159265358979323846;
    return {wrap(static_cast<float>(x * toDegrees)), wrap(static_cast<float>(y * toDegrees)),
            wrap(static_cast<float>(z * toDegrees))};
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
    Vector3 f = Normalized(forwardIn);
    if (f == Vec3::zero) return identity;
    Vector3 r = glm::cross(upIn, f);
    if (SqrMagnitude(r) < 1e-10f) {
        // Forward is parallel to up: pick any right.
        r = glm::cross(std::abs(f.y) < 0.99f ? Vec3::up : Vec3::forward, f);
    }
    r = Normalized(r);
    // Rebuilt from the other two axes, so all three are perpendicular even when upIn leans towards
    // forward.
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = Normalized(from), b = Normalized(to);
    if (a == Vec3::zero || b == Vec3::zero) return identity;
    return glm::rotation(a, b);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, Mathf::Clamp01(t)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // A quaternion and its negation are the same rotation, so the sign of the dot product is
    // dropped.
    float dot = std::min(std::abs(glm::dot(a, b)), 1.f);
    return dot > 1.f - 1e-6f ? 0.f : std::acos(dot) * 2.f * Mathf::Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Angle returns exactly 0 for nearly equal rotations, which also keeps the division below from
    // dividing by zero.
    if (angle == 0.f) return to;
    // For 90 degrees apart and a step of 30, the fraction is 1/3; the cap at 1 prevents
    // overshooting.
    return glm::normalize(glm::slerp(from, to, std::min(1.f, maxDegrees / angle)));
}

}  // namespace Quat
}  // namespace engine
