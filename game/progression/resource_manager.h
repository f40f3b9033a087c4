#pragma once
// Object pools addressed by a text tag. Copies are made from a named template at start and
// handed out in order; a copy is in use while it is active and goes back by deactivating itself.
// When the copy at the head is still in use the pool grows by one rather than take a copy that
// is still showing, so a burst of effects never cuts a running one short.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "game/progression/pool_queue.h"

class ResourceManager : public engine::Component {
public:
    struct Pool {
        std::string tag;
        std::string objectTemplate;  // the name of the template its copies are built from
        int size = 0;                // copies made at start
    };

    static engine::RuntimeField<engine::Ref<ResourceManager>> Instance;

    std::vector<Pool> pools;  // authored

    ~ResourceManager() override;

    // A copy from the tag's pool, activated at `position`; null (logged) for an unknown tag.
    engine::GameObject* SpawnFromPool(std::string_view tag, const engine::Vector3& position);
    // Replaces the pool's copies with as many deactivated copies of `objectTemplate`. Later
    // growth still uses the pool's own template.
    void UpdatePool(std::string_view tag, const std::string& objectTemplate);
    // Every copy of the tag's queue, head first; empty (logged) for an unknown tag.
    std::vector<engine::Ref<engine::GameObject>> GetObjectReferenceList(std::string_view tag) const;

    bool HasPool(std::string_view tag) const { return poolDictionary.find(tag) != poolDictionary.end(); }
    // Adds and fills a pool after start, for content built in code once the manager is awake. A
    // tag already in use is logged and left as it is.
    void AddPool(const Pool& pool);

    void Awake() override;

private:
    void Init();
    void FillPool(const Pool& pool);
    // A new copy of the tag's template, moved into this manager's scene; null when it cannot be made.
    engine::GameObject* MakeCopy(const std::string& objectTemplate);

    std::map<std::string, PoolQueue, std::less<>> poolDictionary;
    std::map<std::string, std::string, std::less<>> objectReferenceDict;
};
