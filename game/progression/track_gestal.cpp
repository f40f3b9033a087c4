/*
 * While a target exists, LateUpdate works the position out afresh from it, so a position set
 * elsewhere does not last.
 */
#include "game/progression/track_gestal.h"

TrackGestal::~TrackGestal() = default;

void TrackGestal::LateUpdate() {
    if (trackedObject) {
        transform().SetPosition(trackedObject->transform().Position() + offset);
        if (childObject)
            transform().SetPosition(transform().Position() + childObject->transform().Position());
    } else if (destroyWithParent) {
        gameObject().SetActive(false);
    }
}
