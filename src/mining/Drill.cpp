#include "mining/Drill.h"

#include <limits>

#include "core/Util.h"
#include "engine/math/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "mining/Block.h"

namespace game {

void Drill::describe(eng::Fields& f) {
    f.field("damagePerSecond", damagePerSecond);
    f.field("model", model);
}

void Drill::Init(const DrillOrder& order) {
    if (eng::Node* turned = model.get()) {
        int angle = eng::Random::shared().range(-360, 360);
        turned->setLocalRotation(eng::euler(0.0f, static_cast<float>(angle), 0.0f));
    }
    // A block gone before the order arrived leaves nothing to wait for.
    float time = order.block ? drillTime(*order.block) : 0.0f;
    eng::Ref<Block> block = order.block;
    startRoutine(Util::Schedule([this, block] { finish(block); }, time));
}

float Drill::drillTime(const Block& block) const {
    return block.initialHealth / damagePerSecond;
}

// Another drill, a blast or the pickaxe may have taken the block meanwhile; then only the drill goes.
// A drilled block leaves unpaid, except the core: taken away silently it would leave a planet that can
// never be won, so it breaks as if dug and starts the core explosion.
void Drill::finish(const eng::Ref<Block>& block) {
    if (Block* drilled = block.get()) {
        if (drilled->isCore)
            drilled->DoDamage(std::numeric_limits<float>::max());
        else
            scene().remove(drilled->node());
    }
    scene().remove(node());
}

}  // namespace game
