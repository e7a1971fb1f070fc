#pragma once
// A map from borrowed pointers to indices, in one flat table: the registries of a scene (things to draw,
// collision bodies) hold one entry per block of a planet, and a node-based hash map would make and free
// an allocation for every entry when a planet is built and torn down.
//
// Open addressing with linear probing; an erase shifts the entries after it back, so no tombstones build
// up however often entries come and go.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

template <class T>
class PointerSlots {
  public:
    // The index stored for `key`, or nullptr.
    const size_t* find(const T* key) const {
        if (table_.empty() || !key)
            return nullptr;
        for (size_t at = home(key);; at = next(at)) {
            const Entry& entry = table_[at];
            if (entry.key == key)
                return &entry.index;
            if (!entry.key)
                return nullptr;
        }
    }
    size_t* find(const T* key) {
        return const_cast<size_t*>(static_cast<const PointerSlots&>(*this).find(key));
    }
    bool contains(const T* key) const { return find(key) != nullptr; }

    // Sets the index of `key` (not null), adding it if it is not there.
    void set(const T* key, size_t index) {
        if ((count_ + 1) * 4 > table_.size() * 3)
            grow();
        for (size_t at = home(key);; at = next(at)) {
            Entry& entry = table_[at];
            if (entry.key == key) {
                entry.index = index;
                return;
            }
            if (!entry.key) {
                entry = {key, index};
                ++count_;
                return;
            }
        }
    }

    void erase(const T* key) {
        if (table_.empty() || !key)
            return;
        size_t hole = home(key);
        while (table_[hole].key != key) {
            if (!table_[hole].key)
                return;
            hole = next(hole);
        }
        // Entries after the hole whose probe passed through it move back into it.
        for (size_t at = next(hole); table_[at].key; at = next(at)) {
            size_t wanted = home(table_[at].key);
            bool passesHole = hole <= at ? (wanted <= hole || wanted > at) : (wanted <= hole && wanted > at);
            if (passesHole) {
                table_[hole] = table_[at];
                hole = at;
            }
        }
        table_[hole] = Entry{};
        --count_;
    }

    size_t size() const { return count_; }

  private:
    struct Entry {
        const T* key = nullptr;
        size_t index = 0;
    };

    size_t home(const T* key) const {
        // Pointers to objects of one size differ in their high bits; a multiplicative hash spreads them.
        uint64_t bits = reinterpret_cast<uintptr_t>(key);
        bits ^= bits >> 29;
        bits *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(bits >> 32) & (table_.size() - 1);
    }
    size_t next(size_t at) const { return (at + 1) & (table_.size() - 1); }

    void grow() {
        std::vector<Entry> old = std::move(table_);
        table_.assign(old.empty() ? 16 : old.size() * 2, Entry{});
        count_ = 0;
        for (const Entry& entry : old)
            if (entry.key)
                set(entry.key, entry.index);
    }

    std::vector<Entry> table_;
    size_t count_ = 0;
};

}  // namespace eng
