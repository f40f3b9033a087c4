#pragma once
// Scenes own their objects. Scenes are built by registered C++ builders from content, by name
// and build index; loads and unloads are asynchronous and finish on a later frame. Objects
// marked persistent live in a scene of their own ("DontDestroyOnLoad") that single-mode loads
// leave alone.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/event.h"

namespace engine {

class GameObject;

class Scene {
public:
    Scene(std::string name, int buildIndex) : name(std::move(name)), buildIndex(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }
    int BuildIndex() const { return buildIndex; }
    bool IsLoaded() const { return loaded; }
    size_t ObjectCount() const { return objects.size(); }
    std::vector<GameObject*> GetRootGameObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects; }

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Runtime;

    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject* object);
    // Makes the frame loop forget the objects still here, so they can go with the scene.
    void ForgetRemaining();

    std::string name;
    int buildIndex;
    bool loaded = false;
    bool unloading = false;
    std::vector<std::unique_ptr<GameObject>> objects;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    // Build index -1 for scenes that are loaded by name only.
    void RegisterScene(std::string name, int buildIndex, Builder builder);
    bool HasScene(const std::string& name) const;

    AsyncOperationPtr LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    AsyncOperationPtr LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at the start of the next frame, whatever SetLoadFrames says.
    void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    AsyncOperationPtr UnloadSceneAsync(const std::string& name);
    AsyncOperationPtr UnloadSceneAsync(int buildIndex);
    AsyncOperationPtr UnloadSceneAsync(Scene* scene);

    // An empty scene made at run time.
    Scene* CreateScene(const std::string& name);
    Scene* GetActiveScene() const { return active; }
    bool SetActiveScene(Scene* scene);
    Scene* GetSceneByName(const std::string& name) const;
    Scene* GetSceneByBuildIndex(int buildIndex) const;
    int SceneCount() const { return static_cast<int>(loaded.size()); }
    Scene* GetSceneAt(int index) const;
    // Every scene whose objects are alive, the persistent scene last.
    std::vector<Scene*> AllScenes() const;
    Scene& PersistentScene() { return *persistent; }

    void MoveGameObjectToScene(GameObject* object, Scene* scene);
    void DontDestroyOnLoad(GameObject* object);

    // Frames a load takes to finish (at least 1); its progress rises evenly until then.
    void SetLoadFrames(int frames) { loadFrames = frames < 1 ? 1 : frames; }

    Event<Scene&, LoadSceneMode> SceneLoaded;
    Event<const std::string&> SceneUnloaded;

    // Called by the frame loop once per frame.
    void Process();
    void Shutdown();

    SceneManager();
    ~SceneManager();

private:
    struct Registered {
        std::string name;
        int buildIndex;
        Builder builder;
    };
    struct Pending {
        enum Kind { Load, Unload } kind;
        const Registered* scene = nullptr;
        Scene* target = nullptr;
        LoadSceneMode mode = LoadSceneMode::Single;
        AsyncOperationPtr op;
        int framesDone = 0;
        bool immediate = false;
    };

    const Registered* Find(const std::string& name) const;
    const Registered* Find(int buildIndex) const;
    AsyncOperationPtr QueueLoad(const Registered* scene, LoadSceneMode mode, const std::string& what);
    Scene* Build(const Registered& scene, LoadSceneMode mode);
    void Unload(Scene* scene);

    // A deque, so the entries pending loads point at stay put when more scenes are registered.
    std::deque<Registered> registered;
    std::vector<std::unique_ptr<Scene>> loaded;
    std::unique_ptr<Scene> persistent;
    Scene* active = nullptr;
    std::vector<Pending> pending;
    int loadFrames = 1;
};

}  // namespace engine
