#pragma once
// Copies a node tree with its components, outside any scene. References that point inside the copied
// tree are remapped to the copy; references that point outside keep their target.

#include <memory>

#include "engine/scene/Node.h"

namespace eng {

std::shared_ptr<Node> cloneTree(const Node& source);

}  // namespace eng
