#pragma once
// The enabled components of one type, in the order they were enabled. Components add
// themselves in OnEnable and remove themselves in OnDisable and their destructor, so the render
// system walks a short list instead of every object in every scene. Callers that run game code
// while walking (events) walk a copy.
#include <algorithm>
#include <vector>

namespace engine {

template <typename T>
class InstanceList {
public:
    static void Add(T* item) {
        auto& list = Storage();
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    static void Remove(T* item) {
        auto& list = Storage();
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }
    static const std::vector<T*>& Items() { return Storage(); }

private:
    static std::vector<T*>& Storage() {
        static std::vector<T*> list;
        return list;
    }
};

}  // namespace engine
