#pragma once
// Implemented by components of pooled objects: run each time the pool hands the object out,
// after it has been activated and placed, so the object can restart its effect.
class IPooledObject {
public:
    virtual ~IPooledObject() = default;
    virtual void OnObjectSpawn() = 0;
};
