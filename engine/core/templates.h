#pragma once
// Templates: named factories that build an object tree from authored data. Instantiating one
// builds the whole tree before any of its components wakes, so each sees its siblings.
// `Addressables` instantiates by name on a later frame and releases what it made.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;

class Templates {
public:
    // The factory fills the root object it is given (name already set to the template's name).
    using Factory = std::function<void(GameObject& root)>;

    static void Register(const std::string& name, Factory factory);
    static bool Has(const std::string& name);
    static void Clear();

    // Unknown names log an error and give nothing.
    static GameObject* Instantiate(const std::string& name, Transform* parent = nullptr);
    static GameObject* Instantiate(const std::string& name, const Vector3& position,
                                   const Quaternion& rotation, Transform* parent = nullptr);
};

class InstantiateOperation : public AsyncOperation {
public:
    Ref<GameObject> Result;
    std::string Name;
};
using InstantiateHandle = std::shared_ptr<InstantiateOperation>;

class Addressables {
public:
    // Done at the start of the next frame; a failed one carries its error and no result.
    static InstantiateHandle InstantiateAsync(const std::string& name, Transform* parent = nullptr);
    // Destroys the instance the handle made, if it still exists.
    static void Release(const InstantiateHandle& handle);
    static bool ReleaseInstance(GameObject* instance);
    static int LiveInstances();
};

}  // namespace engine
