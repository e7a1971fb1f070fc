#pragma once
// The "+N" that rises out of a block as it pays its coins, so a player sees where the coins came from
// and how many, not only the count jumping in the corner. Blocks are cloned by the hundred, so they
// reach the scene's one CoinPopups through Instance(); each popup is a clone of `labelTemplate` (a node
// with a TextMesh) that floats outwards, fades and goes.

#include <memory>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace game {

class CoinPopups : public eng::ComponentOf<CoinPopups> {
  public:
    static constexpr const char* kTypeName = "CoinPopups";

    eng::TemplateRef labelTemplate;
    // Where the label appears above the block's centre, how far it rises and for how long it shows.
    float startHeight = 0.25f;
    float rise = 0.6f;
    float duration = 1.1f;
    // The label's line takes this share of the view's height wherever the camera stands (the camera
    // stands further off the larger planets); 0 keeps the template's size.
    float heightShare = 0.045f;

    // The popups of the scene loaded last; none before it is created.
    static std::shared_ptr<CoinPopups> Instance();

    void describe(eng::Fields& f) override;
    void created() override;

    // A "+coins" label at `position`, rising along `up` (a unit vector).
    void Show(const eng::Vec3& position, const eng::Vec3& up, int coins);

  private:
    float labelSize(const eng::Vec3& at, float templateSize) const;

    static std::weak_ptr<CoinPopups> instance_;
};

}  // namespace game
