/*
 * Numbers objects from an atomic counter and nulls the shared anchor on destruction, because refs
 * can outlive the object.
 */
#include "engine/core/object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> nextInstanceId{1};
}

Object::Object(std::string name)
    : name(std::move(name)), instanceId(nextInstanceId++), anchor(std::make_shared<detail::Anchor>()) {
    anchor->object = this;
}

Object::~Object() {
    anchor->object = nullptr;
}

}  // namespace engine
