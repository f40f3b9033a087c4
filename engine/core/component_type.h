#pragma once
// Compact ids for component classes, and the casts that use them, so finding a component by type
// compares integers instead of walking the class hierarchy (a dynamic_cast) on every call.
//
// Every class gets an id the first time it is named (TypeId<T>). A component remembers the id of
// the class it was made as (AddComponent knows it), and what that class is, its bases and the
// interfaces it implements, is learnt the first time anyone asks: one dynamic_cast per pair of
// made-as class and asked-for type in the process, its answer (the subobject's byte offset, or
// "not one") kept in a table. A class is laid out once for all its objects, so the offset holds
// for every object made as that class. Nothing is registered by hand, so no new component can be
// forgotten.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class ComponentType {
public:
    using Id = uint32_t;
    static constexpr Id kUnknown = 0;  // made some other way: casts fall back to dynamic_cast

    template <typename T>
    static Id Of() {
        static const Id id = NextId();
        return id;
    }

    // T's subobject in an object made as `made` (which is `object`), or null.
    template <typename T, typename From>
    static T* Cast(From* object, Id made) {
        if constexpr (std::is_base_of_v<T, From>) {
            return object;
        } else {
            if (made == kUnknown) return dynamic_cast<T*>(object);
            const Id asked = Of<T>();
            int32_t offset = Lookup(made, asked);
            if (offset == kNotLearnt) {
                T* cast = dynamic_cast<T*>(object);
                offset = cast ? static_cast<int32_t>(reinterpret_cast<const char*>(cast) -
                                                     reinterpret_cast<const char*>(object))
                              : kNotOne;
                Learn(made, asked, offset);
            }
            if (offset == kNotOne) return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
        }
    }

private:
    static constexpr int32_t kNotLearnt = INT32_MIN;
    static constexpr int32_t kNotOne = INT32_MIN + 1;

    static Id NextId();
    static int32_t Lookup(Id made, Id asked) {
        const std::vector<std::vector<int32_t>>& rows = Table();
        if (made >= rows.size()) return kNotLearnt;
        const std::vector<int32_t>& row = rows[made];
        return asked < row.size() ? row[asked] : kNotLearnt;
    }
    static void Learn(Id made, Id asked, int32_t offset);
    // Per thread, so runtimes on different threads never share a table being grown.
    static std::vector<std::vector<int32_t>>& Table() {
        thread_local std::vector<std::vector<int32_t>> table;
        return table;
    }
};

}  // namespace engine
