/*
 * Restarts the animation on each spawn and hides the object when the "OnAnimationCompleted"
 * message, bound in the constructor, arrives.
 */
#include "game/progression/resource_managed_animated_object.h"

#include "engine/core/game_object.h"

ResourceManagedAnimatedObject::ResourceManagedAnimatedObject() {
    AddMessageHandler("OnAnimationCompleted", [this](const std::string&) { OnAnimationCompleted(); });
}

ResourceManagedAnimatedObject::~ResourceManagedAnimatedObject() = default;

void ResourceManagedAnimatedObject::OnObjectSpawn() {
    // Comes before Play, because the previous run left the object inactive.
    gameObject().SetActive(true);
    if (anim) anim->Play(BaseAnimationStateName, 0.f);
}

void ResourceManagedAnimatedObject::OnAnimationCompleted() {
    gameObject().SetActive(false);
}
