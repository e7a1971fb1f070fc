#pragma once
// One shell of a planet, as a designer sets it on the planet template.

#include "engine/math/Math.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Refs.h"
#include "planet/Pattern.h"

namespace game {

struct LayerData {
    Pattern pattern = Pattern::One;
    // Model size factors of the hexagonal and the pentagonal blocks.
    float blockScale = 1.0f;
    float pentaScale = 1.0f;
    // The shell's radius: a cell's centre (just inside the unit sphere) is placed at centre × surfaceScale.
    float surfaceScale = 0.0f;
    eng::TemplateRef hexa;
    eng::TemplateRef penta;
    // Euler angles in degrees, turning the whole shell once it is built.
    eng::Vec3 rotation{0.0f};

    void describe(eng::Fields& f) {
        f.field("pattern", pattern);
        f.field("blockScale", blockScale);
        f.field("pentaScale", pentaScale);
        f.field("surfaceScale", surfaceScale);
        f.field("hexa", hexa);
        f.field("penta", penta);
        f.field("rotation", rotation);
    }
};

}  // namespace game
