/*
 * Keeps a queue of reusable copies for each tag and hands them out in rotation. Awake fills one
 * queue per entry of pools, and AddPool adds more later. SpawnFromPool takes the head, activates
 * it and puts it straight back at the tail, so a copy stays queued while it is in use and its
 * active flag alone tells whether it is free. FillPool enters a tag in poolDictionary and
 * objectReferenceDict together, and the spawn path relies on that.
 */
#include "game/progression/resource_manager.h"

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/core/templates.h"
#include "game/progression/i_pooled_object.h"

engine::RuntimeField<engine::Ref<ResourceManager>> ResourceManager::Instance;

ResourceManager::~ResourceManager() = default;

void ResourceManager::Awake() {
    // Set before the pools are filled, so code that runs while copies are made can already reach
    // the manager.
    Instance = engine::Ref<ResourceManager>(this);
    Init();
}

engine::GameObject* ResourceManager::MakeCopy(const std::string& objectTemplate) {
    engine::GameObject* copy = engine::Templates::Instantiate(objectTemplate);
    if (!copy) return nullptr;  // the template registry has logged it
    if (copy->scene() != gameObject().scene())
        engine::Scenes().MoveGameObjectToScene(copy, gameObject().scene());
    return copy;
}

void ResourceManager::Init() {
    poolDictionary.clear();
    objectReferenceDict.clear();
    for (const Pool& pool : pools) FillPool(pool);
}

void ResourceManager::FillPool(const Pool& pool) {
    if (poolDictionary.find(pool.tag) != poolDictionary.end()) {
        engine::Debug::LogError("Pool tag " + pool.tag + " is used twice; the later pool is left out", this);
        return;
    }
    PoolQueue queue;
    for (int i = 0; i < pool.size; ++i) {
        engine::GameObject* copy = MakeCopy(pool.objectTemplate);
        // A failed copy ends the loop, but the tag is still entered with what was made. A queue
        // left empty, as with size 0, gets its first copy from SpawnFromPool on demand.
        if (!copy) break;
        copy->SetActive(false);
        queue.PushBack(engine::Ref<engine::GameObject>(copy));
    }
    poolDictionary.emplace(pool.tag, std::move(queue));
    objectReferenceDict.emplace(pool.tag, pool.objectTemplate);
}

void ResourceManager::AddPool(const Pool& pool) {
    // Tested before the push so that a refused pool is not recorded in pools, the list Init fills
    // from.
    if (poolDictionary.find(pool.tag) != poolDictionary.end()) {
        engine::Debug::LogError("Pool tag " + pool.tag + " is used twice; the later pool is left out", this);
        return;
    }
    pools.push_back(pool);
    FillPool(pool);
}

engine::GameObject* ResourceManager::SpawnFromPool(std::string_view tag, const engine::Vector3& position) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        engine::Debug::Log("Pool does not exist " + std::string(tag));
        return nullptr;
    }
    PoolQueue& queue = it->second;
    // An object asked to be destroyed this frame is as good as gone.
    while (!queue.Empty() && (!queue.Front() || queue.Front()->IsDestroying())) queue.PopFront();

    engine::GameObject* object = nullptr;
    // With three copies all active, a fourth spawn builds a new one and the queue grows to four.
    // Only the head is tested, so an idle copy further back waits for its turn.
    if (queue.Empty() || queue.Front()->ActiveSelf()) {
        object = MakeCopy(objectReferenceDict.find(tag)->second);
        if (!object) return nullptr;
    } else {
        object = queue.PopFront().Get();
    }
    object->SetActive(true);
    object->transform().SetPosition(position);
    // The hook comes last, so it finds the object active and already in place.
    if (auto* pooled = object->GetComponent<IPooledObject>()) pooled->OnObjectSpawn();
    // The spawn hook may have destroyed it; the head check above drops it later.
    queue.PushBack(engine::Ref<engine::GameObject>(object));
    return object;
}

void ResourceManager::UpdatePool(std::string_view tag, const std::string& objectTemplate) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        engine::Debug::LogError("Pool does not exist " + std::string(tag), this);
        return;
    }
    PoolQueue& queue = it->second;
    // Taken before the queue is drained, so growth is kept: a pool of 5 that has grown to 7 gets 7
    // new copies. Active copies are destroyed along with idle ones.
    const std::size_t count = queue.Count();
    while (!queue.Empty())
        if (auto old = queue.PopFront()) engine::Destroy(old.Get());
    for (std::size_t i = 0; i < count; ++i) {
        engine::GameObject* copy = engine::Templates::Instantiate(objectTemplate);
        if (!copy) break;
        copy->SetActive(false);
        queue.PushBack(engine::Ref<engine::GameObject>(copy));
    }
}

std::vector<engine::Ref<engine::GameObject>> ResourceManager::GetObjectReferenceList(
    std::string_view tag) const {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        engine::Debug::LogError("Pool does not exist " + std::string(tag), this);
        return {};
    }
    return it->second.ToList();
}
