#pragma once
// State that belongs to one run of the game (scene singletons, remote values, static events,
// plugin states, registries filled at boot): each `Runtime` owns its own copy, made from the
// default on first use and destroyed with the runtime, so a fresh runtime starts from the
// defaults and no test keeps a list of values to put back. What a scene reload keeps stays,
// because the runtime outlives its scenes. Outside any runtime one process-wide table stands in.
// Facts that never change after start (type registries, name tables) stay plain statics.
//
// Two ways in, both one line at the place of the state:
//   static engine::RuntimeField<int> Interval;        // a static field, default in its definition
//   State& S() { return engine::RuntimeState<State>(); }  // a function-static state, by type
//
// Each field and state type has a slot number, fixed for the process; a runtime's table maps
// slot numbers to values in chunks that never move, so a read is three loads and no lock (hot
// paths read fields every frame). Only making a value takes the table's lock.
//
// The values belong to the main thread, like the scene. A worker never reads them: it takes what
// it needs (or an `engine::HandBack`) on the main thread when it starts.
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

// One runtime's values; destroyed newest first.
class RuntimeSlots {
public:
    static constexpr size_t kChunkSize = 256;
    static constexpr size_t kChunks = 256;

    RuntimeSlots() = default;
    ~RuntimeSlots();
    RuntimeSlots(const RuntimeSlots&) = delete;
    RuntimeSlots& operator=(const RuntimeSlots&) = delete;

    void* Find(size_t slot) const {
        std::atomic<void*>* chunk = chunks[slot / kChunkSize].load(std::memory_order_acquire);
        return chunk ? chunk[slot % kChunkSize].load(std::memory_order_acquire) : nullptr;
    }

    template <typename T, typename Make>
    T& Get(size_t slot, Make&& make) {
        if (void* found = Find(slot)) return *static_cast<T*>(found);
        return *static_cast<T*>(
            MakeSlot(slot, [&]() -> std::unique_ptr<Base> { return std::make_unique<Holder<T>>(make()); }));
    }

    // A value's destructor may reach another slot, even make a new one: each goes in turn.
    void Clear();

    struct Base {
        virtual ~Base() = default;
        virtual void* Address() = 0;
        size_t slot = 0;
    };

private:
    template <typename T>
    struct Holder : Base {
        explicit Holder(std::unique_ptr<T> v) : value(std::move(v)) {}
        void* Address() override { return value.get(); }
        std::unique_ptr<T> value;
    };
    template <typename F>
    void* MakeSlot(size_t slot, F&& make) {
        // Making a value may reach another slot (hence the recursive mutex).
        std::lock_guard lock(mutex);
        if (void* found = Find(slot)) return found;
        std::unique_ptr<Base> holder = make();
        return Publish(slot, std::move(holder));
    }
    void* Publish(size_t slot, std::unique_ptr<Base> holder);

    std::array<std::atomic<std::atomic<void*>*>, kChunks> chunks{};
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<Base>> owned;
    std::vector<std::unique_ptr<std::atomic<void*>[]>> chunkStore;
};

// The current runtime's table; null while none is alive.
inline constinit std::atomic<RuntimeSlots*> currentSlots{nullptr};
// The table that stands in outside any runtime (never destroyed, so exit order does not matter).
RuntimeSlots& OutsideSlots();
// A new slot number for the process.
size_t NewSlot();

inline RuntimeSlots& CurrentSlots() {
    RuntimeSlots* slots = currentSlots.load(std::memory_order_acquire);
    return slots ? *slots : OutsideSlots();
}

template <typename T>
struct IsRuntimeField : std::false_type {};

}  // namespace detail

template <typename T>
class RuntimeField;
namespace detail {
template <typename T>
struct IsRuntimeField<RuntimeField<T>> : std::true_type {};
}  // namespace detail

// The current runtime's one T, default-constructed on first use.
template <typename T>
T& RuntimeState() {
    static const size_t slot = detail::NewSlot();
    return detail::CurrentSlots().Get<T>(slot, [] { return std::make_unique<T>(); });
}

// A static field whose value lives in the current runtime, starting from the value it is
// defined with. Reads and writes look like the plain field's.
template <typename T>
class RuntimeField {
public:
    RuntimeField() : initial() {}
    RuntimeField(T value) : initial(std::move(value)) {}
    template <typename U>
    RuntimeField(U&& value) requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                                     !std::is_same_v<std::decay_t<U>, RuntimeField>)
        : initial(std::forward<U>(value)) {}
    RuntimeField(const RuntimeField&) = delete;
    RuntimeField& operator=(const RuntimeField&) = delete;

    T& Value() const {
        return detail::CurrentSlots().Get<T>(slot, [this] {
            if constexpr (std::is_copy_constructible_v<T>)
                return std::make_unique<T>(initial);
            else
                return std::make_unique<T>();
        });
    }
    operator T&() const { return Value(); }
    decltype(auto) operator*() const requires requires(T& t) { *t; }
    { return *Value(); }
    // Chains through a handle or smart pointer held in the field.
    T& operator->() const { return Value(); }
    const T& Default() const { return initial; }

    RuntimeField& operator=(T value) {
        Value() = std::move(value);
        return *this;
    }
    template <typename U>
    RuntimeField& operator=(U&& value) requires(!std::is_same_v<std::decay_t<U>, T>) {
        Value() = std::forward<U>(value);
        return *this;
    }
    template <typename U>
    RuntimeField& operator+=(U&& value) {
        Value() += std::forward<U>(value);
        return *this;
    }
    template <typename U>
    RuntimeField& operator-=(U&& value) {
        Value() -= std::forward<U>(value);
        return *this;
    }
    template <typename U>
    RuntimeField& operator*=(U&& value) {
        Value() *= std::forward<U>(value);
        return *this;
    }
    T& operator++() requires std::is_arithmetic_v<T> { return ++Value(); }
    T operator++(int) requires std::is_arithmetic_v<T> { return Value()++; }
    T& operator--() requires std::is_arithmetic_v<T> { return --Value(); }
    T operator--(int) requires std::is_arithmetic_v<T> { return Value()--; }

    // Comparisons the held type has (generic ones, such as a test's, deduce the field's type).
    template <typename F, typename U>
    requires(std::is_same_v<F, RuntimeField> && !detail::IsRuntimeField<U>::value) friend auto operator==(
        const F& field, const U& other) -> decltype(std::declval<const T&>() == other) {
        return field.Value() == other;
    }

    // What the handles, pointers and containers held in fields are used through.
    explicit operator bool() const requires(!std::is_arithmetic_v<T>) { return static_cast<bool>(Value()); }
    auto Get() const requires requires(T& t) { t.Get(); }
    { return Value().Get(); }
    void Reset() const requires requires(T& t) { t.Reset(); }
    { Value().Reset(); }
    void reset() const requires requires(T& t) { t.reset(); }
    { Value().reset(); }
    auto get() const requires requires(T& t) { t.get(); }
    { return Value().get(); }
    void clear() const requires requires(T& t) { t.clear(); }
    { Value().clear(); }
    auto size() const requires requires(T& t) { t.size(); }
    { return Value().size(); }
    bool empty() const requires requires(T& t) { t.empty(); }
    { return Value().empty(); }
    auto begin() const requires requires(T& t) { t.begin(); }
    { return Value().begin(); }
    auto end() const requires requires(T& t) { t.end(); }
    { return Value().end(); }
    template <typename K>
    decltype(auto) operator[](K&& key) const requires requires(T& t) {
        t[std::forward<K>(key)];
    }
    { return Value()[std::forward<K>(key)]; }
    // Events held in fields.
    template <typename... A>
    decltype(auto) Subscribe(A&&... a) const requires requires(T& t) {
        t.Subscribe(std::forward<A>(a)...);
    }
    { return Value().Subscribe(std::forward<A>(a)...); }
    template <typename... A>
    void Invoke(A&&... a) const requires requires(T& t) {
        t.Invoke(std::forward<A>(a)...);
    }
    { Value().Invoke(std::forward<A>(a)...); }
    template <typename... A>
    decltype(auto) Add(A&&... a) const requires requires(T& t) {
        t.Add(std::forward<A>(a)...);
    }
    { return Value().Add(std::forward<A>(a)...); }
    template <typename... A>
    void Remove(A&&... a) const requires requires(T& t) {
        t.Remove(std::forward<A>(a)...);
    }
    { Value().Remove(std::forward<A>(a)...); }
    void Clear() const requires requires(T& t) { t.Clear(); }
    { Value().Clear(); }
    template <typename U>
    void push_back(U&& value) const requires requires(T& t) {
        t.push_back(std::forward<U>(value));
    }
    { Value().push_back(std::forward<U>(value)); }
    template <typename K>
    auto find(const K& key) const requires requires(T& t) {
        t.find(key);
    }
    { return Value().find(key); }
    template <typename K>
    auto count(const K& key) const requires requires(T& t) {
        t.count(key);
    }
    { return Value().count(key); }
    template <typename K>
    auto erase(K&& key) const requires requires(T& t) {
        t.erase(std::forward<K>(key));
    }
    { return Value().erase(std::forward<K>(key)); }
    template <typename... A>
    auto emplace(A&&... a) const requires requires(T& t) {
        t.emplace(std::forward<A>(a)...);
    }
    { return Value().emplace(std::forward<A>(a)...); }
    template <typename K>
    decltype(auto) at(const K& key) const requires requires(T& t) {
        t.at(key);
    }
    { return Value().at(key); }
    template <typename K>
    bool contains(const K& key) const requires requires(T& t) {
        t.contains(key);
    }
    { return Value().contains(key); }
    template <typename... A>
    decltype(auto) insert(A&&... a) const requires requires(T& t) {
        t.insert(std::forward<A>(a)...);
    }
    { return Value().insert(std::forward<A>(a)...); }

    // Arithmetic with the held value, for operators that are templates (vectors, colours) and so
    // never look through the conversion.
    template <typename U>
    requires(!detail::IsRuntimeField<U>::value) friend auto operator*(const U& a, const RuntimeField& f)
        -> decltype(a * std::declval<const T&>()) {
        return a * f.Value();
    }
    template <typename U>
    requires(!detail::IsRuntimeField<U>::value) friend auto operator*(const RuntimeField& f, const U& b)
        -> decltype(std::declval<const T&>() * b) {
        return f.Value() * b;
    }
    template <typename U>
    requires(!detail::IsRuntimeField<U>::value) friend auto operator/(const RuntimeField& f, const U& b)
        -> decltype(std::declval<const T&>() / b) {
        return f.Value() / b;
    }
    template <typename U>
    requires(!detail::IsRuntimeField<U>::value) friend auto operator/(const U& a, const RuntimeField& f)
        -> decltype(a / std::declval<const T&>()) {
        return a / f.Value();
    }

    // Callables held in fields.
    template <typename... A>
    decltype(auto) operator()(A&&... a) const requires std::is_invocable_v<T&, A&&...> {
        return Value()(std::forward<A>(a)...);
    }

private:
    const size_t slot = detail::NewSlot();
    const T initial;
};

}  // namespace engine
