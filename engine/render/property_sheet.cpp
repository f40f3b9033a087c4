/*
 * Looks up shader values by id with a binary search, which relies on entries staying sorted and
 * free of duplicate ids, as Set in the header keeps them. The typed getters go through Find and
 * then test what the variant holds, not the type tag, so a colour, stored as a Vector4, also reads
 * as a vector.
 */
#include "engine/render/property_sheet.h"

#include <algorithm>

namespace engine {

const PropertyValue* PropertySheet::Find(int id) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const auto& e, int key) { return e.first < key; });
    // The search stops at the first id not below the key, so with ids 3 and 8 a lookup of 5 lands
    // on 8 and must be rejected. The pointer is good only until entries are added or removed.
    return it != entries.end() && it->first == id ? &it->second : nullptr;
}

void PropertySheet::Remove(int id) {
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const auto& e, int key) { return e.first < key; });
    if (it != entries.end() && it->first == id) entries.erase(it);
}

float PropertySheet::GetFloat(int id, float fallback) const {
    const PropertyValue* p = Find(id);
    if (!p) return fallback;
    if (auto* f = std::get_if<float>(&p->value)) return *f;
    if (auto* i = std::get_if<int>(&p->value)) return static_cast<float>(*i);
    return fallback;
}

int PropertySheet::GetInt(int id, int fallback) const {
    const PropertyValue* p = Find(id);
    if (!p) return fallback;
    if (auto* i = std::get_if<int>(&p->value)) return *i;
    // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto* f = std::get_if<float>(&p->value)) return static_cast<int>(*f);
    return fallback;
}

Vector4 PropertySheet::GetVector(int id, const Vector4& fallback) const {
    const PropertyValue* p = Find(id);
    if (!p) return fallback;
    if (auto* v = std::get_if<Vector4>(&p->value)) return *v;
    return fallback;
}

Matrix4x4 PropertySheet::GetMatrix(int id, const Matrix4x4& fallback) const {
    const PropertyValue* p = Find(id);
    if (!p) return fallback;
    if (auto* m = std::get_if<Matrix4x4>(&p->value)) return *m;
    return fallback;
}

std::shared_ptr<Texture> PropertySheet::GetTexture(int id) const {
    const PropertyValue* p = Find(id);
    if (!p) return nullptr;
    // The caller gets shared ownership, so the texture outlives its removal from the sheet. A
    // stored null looks the same as a missing id here; Has tells them apart.
    if (auto* t = std::get_if<std::shared_ptr<Texture>>(&p->value)) return *t;
    return nullptr;
}

std::shared_ptr<ComputeBuffer> PropertySheet::GetBuffer(int id) const {
    const PropertyValue* p = Find(id);
    if (!p) return nullptr;
    if (auto* b = std::get_if<std::shared_ptr<ComputeBuffer>>(&p->value)) return *b;
    return nullptr;
}

std::span<const float> PropertySheet::GetFloatArray(int id) const {
    const PropertyValue* p = Find(id);
    if (!p) return {};
    // This is a view into the stored vector, not a copy, so it must not be kept across changes to
    // the sheet.
    if (auto* a = std::get_if<std::vector<float>>(&p->value)) return *a;
    return {};
}

std::span<const Vector4> PropertySheet::GetVectorArray(int id) const {
    const PropertyValue* p = Find(id);
    if (!p) return {};
    if (auto* a = std::get_if<std::vector<Vector4>>(&p->value)) return *a;
    return {};
}

}  // namespace engine
