/*
 * Finds a type's factory by name and runs it for a new component; the ordered map makes names()
 * come out sorted.
 */
#include "engine/scene/ComponentRegistry.h"

namespace eng {

std::shared_ptr<Component> ComponentRegistry::make(std::string_view type) const {
    auto it = factories_.find(type);
    return it == factories_.end() ? nullptr : it->second();
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, factory] : factories_)
        out.push_back(name);
    return out;
}

}  // namespace eng
