#pragma once
// An ordered list of borrowed pointers in which removal costs the same however long the list is: a
// removed entry leaves a hole that walks skip, and the holes are squeezed out only once they make up a
// good share of the list. A scene's teardown removes every entry one by one, so a search per removal
// would make it quadratic in the scene's size.

#include <cstddef>
#include <vector>

#include "engine/scene/PointerSlots.h"

namespace eng {

template <class T>
class IndexedList {
  public:
    class Iterator {
      public:
        Iterator(T* const* at, T* const* end) : at_(at), end_(end) { skipHoles(); }
        T* operator*() const { return *at_; }
        Iterator& operator++() {
            ++at_;
            skipHoles();
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

      private:
        void skipHoles() {
            while (at_ != end_ && *at_ == nullptr)
                ++at_;
        }
        T* const* at_;
        T* const* end_;
    };

    // Appends `item`; an item already listed keeps its place.
    void add(T* item) {
        if (!item || slots_.contains(item))
            return;
        slots_.set(item, items_.size());
        items_.push_back(item);
    }
    void remove(T* item) {
        const size_t* slot = slots_.find(item);
        if (!slot)
            return;
        items_[*slot] = nullptr;
        slots_.erase(item);
        if (++holes_ > kMinHolesToSqueeze && holes_ * 2 > items_.size())
            squeeze();
    }
    bool contains(const T* item) const { return slots_.contains(item); }

    size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.size() == 0; }
    T* front() const { return empty() ? nullptr : *begin(); }
    Iterator begin() const { return Iterator(items_.data(), items_.data() + items_.size()); }
    Iterator end() const { return Iterator(items_.data() + items_.size(), items_.data() + items_.size()); }

  private:
    static constexpr size_t kMinHolesToSqueeze = 32;

    // Linear, but only after at least as many constant-time removals, so removal stays constant on average.
    void squeeze() {
        size_t kept = 0;
        for (T* item : items_) {
            if (!item)
                continue;
            slots_.set(item, kept);
            items_[kept++] = item;
        }
        items_.resize(kept);
        holes_ = 0;
    }

    std::vector<T*> items_;
    PointerSlots<T> slots_;
    size_t holes_ = 0;
};

}  // namespace eng
