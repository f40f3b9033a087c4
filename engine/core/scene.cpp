/*
 * Keeps the list of loadable scenes, queues requests to load and unload them, and carries the
 * requests out from the frame loop. A request is looked up and pushed to `pending`; `Process`
 * takes the front entry and passes it to `Build` or `Unload`, then finishes the operation the
 * caller holds. Scenes own their objects through `Adopt` and `Release`, which keep each object's
 * scene pointer and index in step with the vector. Scene pointers go stale after an unload, so
 * `pending` and `active` are cleaned up there.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {
// Builders and listeners are game code: an error in one is logged and the load goes on.
template <typename F>
void Guarded(const std::string& what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogError(what + " failed: " + e.what());
    } catch (...) {
        Debug::LogError(what + " failed with an unknown error");
    }
}
}  // namespace

// Defined here, where GameObject is a complete type, because destroying the vector of unique
// pointers needs its destructor.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (auto& go : objects)
        if (!go->transform().Parent()) roots.push_back(go.get());
    return roots;
}

// `sceneIndex` must equal the object's slot in `objects`; `Release` relies on it to find the
// object without a search.
void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->owningScene = this;
    object->sceneIndex = objects.size();
    objects.push_back(std::move(object));
}

// Removes in constant time by moving the last object into the gap, so the order of `objects` is
// not kept. With four objects, releasing index 1 puts the object from slot 3 in slot 1 and sets
// its index to 1. Returns null when the stored index doesn't lead back to this object.
std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    size_t i = object->sceneIndex;
    if (i >= objects.size() || objects[i].get() != object) return nullptr;
    std::unique_ptr<GameObject> out = std::move(objects[i]);
    // The last object needs no replacement; moving it onto its own slot would leave nothing useful
    // to reindex.
    if (i + 1 != objects.size()) {
        objects[i] = std::move(objects.back());
        objects[i]->sceneIndex = i;
    }
    objects.pop_back();
    out->owningScene = nullptr;
    return out;
}

// Stops routines and unregisters each component before the scene frees it, so the runtime isn't
// left working with destroyed components. No object is destroyed here: that happens when the Scene
// itself goes.
void Scene::ForgetRemaining() {
    Runtime* runtime = Runtime::Current();
    for (auto& go : objects) {
        for (auto& c : go->components) {
            c->MarkDestroying();
            if (runtime) {
                runtime->Routines().StopAll(c.get());
                runtime->Unregister(c.get());
            }
            c->Detach();
        }
        go->MarkDestroying();
        go->Detach();
    }
}

// The persistent scene is held apart from `loaded`, so lookups, `SceneCount` and single-mode
// unloading pass it by.
SceneManager::SceneManager() : persistent(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    persistent->loaded = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterScene(std::string name, int buildIndex, Builder builder) {
    for (auto& r : registered)
        if (r.name == name) {
            // Overwrites the entry in place, so a load already queued still points at a valid
            // entry and will run the new builder.
            r.buildIndex = buildIndex;
            r.builder = std::move(builder);
            return;
        }
    registered.push_back({std::move(name), buildIndex, std::move(builder)});
}

bool SceneManager::HasScene(const std::string& name) const {
    return Find(name) != nullptr;
}

const SceneManager::Registered* SceneManager::Find(const std::string& name) const {
    for (auto& r : registered)
        if (r.name == name) return &r;
    return nullptr;
}

const SceneManager::Registered* SceneManager::Find(int buildIndex) const {
    // Several scenes may share -1, so a negative index must not match the first of them.
    if (buildIndex < 0) return nullptr;
    for (auto& r : registered)
        if (r.buildIndex == buildIndex) return &r;
    return nullptr;
}

AsyncOperationPtr SceneManager::QueueLoad(const Registered* scene, LoadSceneMode mode,
                                          const std::string& what) {
    auto op = std::make_shared<AsyncOperation>();
    // An unknown scene still yields an operation, already finished with an error, so callers
    // needn't test for null.
    if (!scene) {
        Debug::LogError("Scene '" + what + "' couldn't be loaded because it has not been registered");
        op->Finish("unknown scene " + what);
        return op;
    }
    pending.push_back({Pending::Load, scene, nullptr, mode, op, 0, false});
    return op;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    return QueueLoad(Find(name), mode, name);
}

AsyncOperationPtr SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    std::string what = "#";  // built in two steps: GCC 12 warns falsely on "#" + std::to_string at -O2
    what += std::to_string(buildIndex);
    return QueueLoad(Find(buildIndex), mode, what);
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    auto op = LoadSceneAsync(name, mode);
    // A failed lookup queues nothing, and the last entry may then belong to another request;
    // comparing operations keeps that one from being marked.
    if (!pending.empty() && pending.back().op == op) pending.back().immediate = true;
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    auto op = LoadSceneAsync(buildIndex, mode);
    if (!pending.empty() && pending.back().op == op) pending.back().immediate = true;
}

Scene* SceneManager::Build(const Registered& r, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Single) {
        // `Unload` erases from `loaded`, so the loop walks a copy.
        std::vector<Scene*> old;
        for (auto& s : loaded) old.push_back(s.get());
        for (Scene* s : old) Unload(s);
    }
    loaded.push_back(std::make_unique<Scene>(r.name, r.buildIndex));
    Scene* scene = loaded.back().get();
    scene->loaded = true;
    // Objects the builder creates go into the new scene; an additive load keeps the active scene.
    Scene* previousActive = active;
    active = scene;
    Runtime* runtime = Runtime::Current();
    if (runtime) runtime->BeginBuild();
    // A builder that throws leaves the scene loaded with whatever it had made, and `EndBuild` and
    // the listeners still run.
    if (r.builder) Guarded("Building scene '" + r.name + "'", [&] { r.builder(*scene); });
    // After a single-mode load, or an additive one with no active scene before it, the new scene
    // stays active.
    if (mode == LoadSceneMode::Additive && previousActive && previousActive->loaded) active = previousActive;
    if (runtime) runtime->EndBuild();
    Guarded("A scene-loaded listener for '" + r.name + "'", [&] { SceneLoaded.Invoke(*scene, mode); });
    return scene;
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(const std::string& name) {
    return UnloadSceneAsync(GetSceneByName(name));
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(int buildIndex) {
    return UnloadSceneAsync(GetSceneByBuildIndex(buildIndex));
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(Scene* scene) {
    auto op = std::make_shared<AsyncOperation>();
    bool known =
        scene && std::any_of(loaded.begin(), loaded.end(), [&](auto& s) { return s.get() == scene; });
    // The pointer is read only after it was found in `loaded`. The flag set below makes a second
    // request for the same scene fail instead of queueing twice.
    if (!known || scene->unloading) {
        Debug::LogError("Scene to unload is invalid or already unloading");
        op->Finish("invalid scene");
        return op;
    }
    scene->unloading = true;
    pending.push_back({Pending::Unload, nullptr, scene, LoadSceneMode::Additive, op, 0, false});
    return op;
}

void SceneManager::Unload(Scene* scene) {
    Runtime* runtime = Runtime::Current();
    if (runtime) {
        // An OnDestroy may make objects in the scene that is going (or destroy other roots at once):
        // walk handles, and go round again for the newcomers, a few times at most.
        for (int round = 0; round < 8 && !scene->objects.empty(); ++round) {
            // Destroying one root may destroy others; a handle to one of those tests false and is
            // skipped, where a raw pointer would dangle.
            std::vector<Ref<GameObject>> roots;
            for (GameObject* root : scene->GetRootGameObjects()) roots.emplace_back(root);
            for (auto& root : roots)
                if (root) runtime->DestroyImmediate(root.Get());
        }
        if (!scene->objects.empty()) {
            Debug::LogError("Scene '" + scene->name +
                            "' kept making objects while it unloaded; the rest go without OnDestroy");
            scene->ForgetRemaining();
        }
    }
    std::string name = scene->name;
    scene->loaded = false;
    auto it = std::find_if(loaded.begin(), loaded.end(), [&](auto& s) { return s.get() == scene; });
    // Holds the scene until this function returns, so `scene` remains valid while the references
    // to it are cleared and the listeners run.
    std::unique_ptr<Scene> keep;
    if (it != loaded.end()) {
        keep = std::move(*it);
        loaded.erase(it);
    }
    // An unload queued for this scene loses its target but keeps its place; `Process` then just
    // finishes its operation.
    for (auto& p : pending)
        if (p.target == scene) p.target = nullptr;
    if (active == scene) active = loaded.empty() ? nullptr : loaded.front().get();
    Guarded("A scene-unloaded listener for '" + name + "'", [&] { SceneUnloaded.Invoke(name); });
}

Scene* SceneManager::CreateScene(const std::string& name) {
    loaded.push_back(std::make_unique<Scene>(name, -1));
    Scene* s = loaded.back().get();
    s->loaded = true;
    if (!active) active = s;
    return s;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    for (auto& s : loaded)
        if (s.get() == scene) {
            active = scene;
            return true;
        }
    return false;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (auto& s : loaded)
        if (s->name == name) return s.get();
    return nullptr;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
    for (auto& s : loaded)
        if (s->buildIndex == buildIndex) return s.get();
    return nullptr;
}

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= SceneCount()) return nullptr;
    return loaded[index].get();
}

std::vector<Scene*> SceneManager::AllScenes() const {
    std::vector<Scene*> all;
    for (auto& s : loaded) all.push_back(s.get());
    all.push_back(persistent.get());
    return all;
}

void SceneManager::MoveGameObjectToScene(GameObject* object, Scene* scene) {
    if (!object || !scene || object->transform().Parent()) {
        Debug::LogError("Only a root game object can be moved to another scene");
        return;
    }
    if (object->scene() == scene) return;
    // Gathered before anything moves, since only then does each object change owner. Parent links
    // aren't touched, so the hierarchy arrives whole.
    std::vector<GameObject*> subtree;
    object->VisitImpl(true, [&](const GameObject& g) {
        subtree.push_back(const_cast<GameObject*>(&g));
        return true;
    });
    for (GameObject* g : subtree) scene->Adopt(g->owningScene->Release(g));
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Only roots can move, so passing a child makes its whole tree persistent.
    MoveGameObjectToScene(&object->transform().Root().gameObject(), persistent.get());
}

void SceneManager::Process() {
    // Loads and unloads run one at a time, in the order they were asked for.
    if (pending.empty()) return;
    Pending& p = pending.front();
    if (p.kind == Pending::Load) {
        ++p.framesDone;
        float fraction = std::min(1.f, static_cast<float>(p.framesDone) / static_cast<float>(loadFrames));
        // Progress stops at 0.9 until the scene is built. With `loadFrames` at 4, successive calls
        // give 0.225, 0.45, 0.675 and 0.9, and the fourth builds. An immediate load skips the
        // frame count but still waits for activation to be allowed, and a load held back this way
        // holds up everything queued behind it.
        p.op->SetProgress(0.9f * fraction);
        if ((!p.immediate && p.framesDone < loadFrames) || !p.op->AllowSceneActivation()) return;
        // Copied out because erasing the entry invalidates `p`, and because builders and listeners
        // may queue further requests while this one runs.
        auto op = p.op;
        const Registered* r = p.scene;
        LoadSceneMode mode = p.mode;
        pending.erase(pending.begin());
        Build(*r, mode);
        Guarded("A listener of the load of '" + r->name + "'", [&] { op->Finish(); });
    } else {
        auto op = p.op;
        Scene* target = p.target;
        pending.erase(pending.begin());
        if (target) Unload(target);
        Guarded("A listener of a scene unload", [&] { op->Finish(); });
    }
}

void SceneManager::Shutdown() {
    pending.clear();
    std::vector<Scene*> all;
    for (auto& s : loaded) all.push_back(s.get());
    for (Scene* s : all) Unload(s);
    // Persistent objects go last, so they are still there while the other scenes' objects are
    // being destroyed.
    Runtime* runtime = Runtime::Current();
    if (runtime)
        for (GameObject* root : persistent->GetRootGameObjects()) runtime->DestroyImmediate(root);
    active = nullptr;
}

}  // namespace engine
