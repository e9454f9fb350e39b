#pragma once
// Identity for everything that can be destroyed. References between nodes and
// components are Refs: they read as empty once the target is gone, never dangle.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

struct LifeToken {
    bool alive = true;
};

class Object {
  public:
    Object() : life_(std::make_shared<LifeToken>()) { ++live_; }
    // A copy is a new object with a life of its own.
    Object(const Object&) : life_(std::make_shared<LifeToken>()) { ++live_; }
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() {
        life_->alive = false;
        --live_;
    }

    const std::shared_ptr<LifeToken>& Life() const { return life_; }

    // Nodes and components alive in the process: what a long session must not pile up.
    static int64_t LiveObjects() { return live_; }

  private:
    std::shared_ptr<LifeToken> life_;
    // Objects are made and destroyed on the main thread only.
    static inline int64_t live_ = 0;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) life_ = target->Life();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

// Maps originals to their copies while a subtree is instantiated, so references
// that point inside the copied subtree follow the copy and the rest stay as they are.
// A flat open-addressed table: the engine keeps one and clears it between copies, so
// instantiating allocates nothing here once the table has grown to the largest subtree.
class Remapper {
  public:
    void Add(const Object* original, Object* copy) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        Insert(original, copy);
    }
    void Clear() {
        if (count_ == 0) return;
        std::fill(slots_.begin(), slots_.end(), Slot{});
        count_ = 0;
    }
    size_t Size() const { return count_; }

    template <class T>
    void operator()(Ref<T>& ref) const {
        T* target = ref.Get();
        if (!target) return;
        if (Object* copy = Find(target)) ref = Ref<T>(static_cast<T*>(copy));
    }
    template <class T>
    void operator()(std::vector<Ref<T>>& refs) const {
        for (auto& r : refs) (*this)(r);
    }
    template <class T>
    T* Map(T* original) const {
        Object* copy = Find(original);
        return copy ? static_cast<T*>(copy) : original;
    }

  private:
    struct Slot {
        const Object* original = nullptr;
        Object* copy = nullptr;
    };
    static size_t Hash(const Object* p) {
        auto v = reinterpret_cast<std::uintptr_t>(p);
        v ^= v >> 17;
        v *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(v ^ (v >> 29));
    }
    void Insert(const Object* original, Object* copy) {
        size_t mask = slots_.size() - 1;
        for (size_t i = Hash(original) & mask;; i = (i + 1) & mask) {
            if (!slots_[i].original) {
                slots_[i] = {original, copy};
                ++count_;
                return;
            }
            if (slots_[i].original == original) {
                slots_[i].copy = copy;
                return;
            }
        }
    }
    Object* Find(const Object* original) const {
        if (slots_.empty()) return nullptr;
        size_t mask = slots_.size() - 1;
        for (size_t i = Hash(original) & mask;; i = (i + 1) & mask) {
            if (!slots_[i].original) return nullptr;
            if (slots_[i].original == original) return slots_[i].copy;
        }
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
        count_ = 0;
        for (const Slot& s : old)
            if (s.original) Insert(s.original, s.copy);
    }
    std::vector<Slot> slots_;  // size is a power of two, at most half full
    size_t count_ = 0;
};

}  // namespace engine
