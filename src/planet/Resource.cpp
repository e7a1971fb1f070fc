/*
 * Lists a resource's four fields by name, so its template can set them.
 */
#include "planet/Resource.h"

namespace game {

void Resource::describe(eng::Fields& f) {
    f.field("resourceType", resourceType);
    f.field("value", value);
    f.field("model", model);
    f.field("destroyEffect", destroyEffect);
}

}  // namespace game
