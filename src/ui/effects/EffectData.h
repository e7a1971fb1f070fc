#pragma once

#include "engine/scene/Fields.h"
#include "ui/effects/EffectType.h"

namespace game {

// One kind of effect in the effect handler's catalogue: its template and the size of its pool.
struct EffectData {
    EffectType type = EffectType::ButterflyCatch;
    eng::TemplateRef effectTemplate;
    int count = 1;

    void describe(eng::Fields& f) {
        f.field("type", type);
        f.field("effectTemplate", effectTemplate);
        f.field("count", count);
    }
};

}  // namespace game
