#pragma once
// Component types by name, so that scene and template files can name them.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace eng {

class ComponentRegistry {
  public:
    template <class T>
    void add() {
        factories_[T::kTypeName] = []() -> std::shared_ptr<Component> { return std::make_shared<T>(); };
    }
    // A new component of the named type; nullptr when the type is unknown.
    std::shared_ptr<Component> make(std::string_view type) const;
    bool has(std::string_view type) const { return factories_.find(type) != factories_.end(); }
    std::vector<std::string> names() const;

  private:
    // A plain function per type: a std::function would make each its own class with a table of
    // functions and a type name.
    using Factory = std::shared_ptr<Component> (*)();
    std::map<std::string, Factory, std::less<>> factories_;
};

// The engine's own component types (renderers, colliders, sound sources, ...).
void registerEngineComponents(ComponentRegistry& registry);

}  // namespace eng
