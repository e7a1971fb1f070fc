/*
 * Looks up a resource type's name; unlisted values give "?".
 */
#include "planet/ResourceType.h"

namespace game {

const char* resourceTypeName(ResourceType type) {
    // Names are string literals, so data() is null-terminated and stays valid.
    for (const eng::EnumName& entry : enumNames(type))
        if (entry.value == static_cast<int>(type))
            return entry.name.data();
    return "?";
}

}  // namespace game
