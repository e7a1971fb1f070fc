/*
 * Turns a resource kind into text for log messages.
 */
#include "planet/ResourceType.h"

namespace game {

const char* resourceTypeName(ResourceType type) {
    switch (type) {
        case ResourceType::Gold:
            return "Gold";
        case ResourceType::Blue:
            return "Blue";
        case ResourceType::Purple:
            return "Purple";
    }
    // Reached only by values outside the enum, such as 3.
    return "?";
}

}  // namespace game
