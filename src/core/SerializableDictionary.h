#pragma once
// A map that keeps its entries in the order their keys were first added, and that can be written as two
// parallel lists (`keys`, `values`), which is the shape of the save files.

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace game {

// Asking a map for a key it does not hold. The store has no defaults, so this is always a fault.
class KeyNotFoundError : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

// Lists read from a file that do not make a map.
class DeserializationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

template <class K, class V>
class SerializableDictionary {
  public:
    // Only meaningful between beforeSerialize() and the write, or between the read and afterDeserialize().
    std::vector<K> keys;
    std::vector<V> values;

    // Adds a new entry at the end; a key that is already there is refused.
    void add(const K& key, V value) {
        if (find(key) != entries_.end())
            throw DeserializationError(repeatedKey(key));
        entries_.emplace_back(key, std::move(value));
    }
    // Adds or replaces; a replaced value keeps its place.
    void set(const K& key, V value) {
        auto it = find(key);
        if (it != entries_.end())
            it->second = std::move(value);
        else
            entries_.emplace_back(key, std::move(value));
    }
    const V& at(const K& key) const {
        auto it = find(key);
        if (it == entries_.end())
            throw KeyNotFoundError("the key " + keyText(key) + " is not in the map");
        return it->second;
    }
    bool contains(const K& key) const { return find(key) != entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    void beforeSerialize() {
        keys.clear();
        values.clear();
        for (const auto& [key, value] : entries_) {
            keys.push_back(key);
            values.push_back(value);
        }
    }

    void afterDeserialize() {
        entries_.clear();
        if (keys.size() != values.size())
            throw DeserializationError(countMismatch(keys.size(), values.size()));
        for (size_t i = 0; i < keys.size(); ++i)
            add(keys[i], values[i]);
    }

    static std::string countMismatch(size_t keyCount, size_t valueCount) {
        return "there are " + std::to_string(keyCount) + " keys and " + std::to_string(valueCount) +
               " values after deserialization. Make sure that both key and value types are serializable.";
    }
    static std::string repeatedKey(const K& key) {
        return "the key " + keyText(key) + " appears more than once";
    }

  private:
    // A handful of entries: a linear search beats any tree or hash here.
    auto find(const K& key) const {
        auto it = entries_.begin();
        while (it != entries_.end() && !(it->first == key))
            ++it;
        return it;
    }
    auto find(const K& key) {
        auto it = entries_.begin();
        while (it != entries_.end() && !(it->first == key))
            ++it;
        return it;
    }

    static std::string keyText(const K& key) {
        if constexpr (std::is_enum_v<K>)
            return std::to_string(static_cast<long long>(key));
        else if constexpr (std::is_arithmetic_v<K>)
            return std::to_string(key);
        else
            return "?";
    }

    std::vector<std::pair<K, V>> entries_;
};

}  // namespace game
