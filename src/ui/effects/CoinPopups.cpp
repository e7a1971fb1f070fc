/*
 * Spawns a text label for a payout and hands its whole life to tweens and a timed removal, so it
 * needs no update of its own. created publishes the component through a weak pointer that Instance
 * locks; Show then clones the template, sizes the text by its distance from the camera and starts
 * the move and the fade.
 */
#include "ui/effects/CoinPopups.h"

#include <cmath>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"

namespace game {

namespace {
// The label holds its colour for this share of its time, then fades out.
constexpr float kSolidShare = 0.45f;
}  // namespace

std::weak_ptr<CoinPopups> CoinPopups::instance_;

std::shared_ptr<CoinPopups> CoinPopups::Instance() {
    return instance_.lock();
}

void CoinPopups::describe(eng::Fields& f) {
    f.field("labelTemplate", labelTemplate);
    f.field("startHeight", startHeight);
    f.field("rise", rise);
    f.field("duration", duration);
    f.field("heightShare", heightShare);
}

void CoinPopups::created() {
    instance_ = std::static_pointer_cast<CoinPopups>(shared_from_this());
}

void CoinPopups::Show(const eng::Vec3& position, const eng::Vec3& up, int coins) {
    if (!labelTemplate)
        return;
    eng::Vec3 from = position + up * startHeight;
    auto label = scene().instantiate(labelTemplate, from, eng::kIdentity);
    auto* text = label->getComponent<eng::TextMesh>();
    if (!text)
        throw eng::ContentError("CoinPopups on " + node().path() + ": the label template " +
                                labelTemplate.name() + " has no TextMesh");
    text->text = "+" + std::to_string(coins);
    text->size = labelSize(from, text->size);

    auto& tweens = scene().service<eng::Tweens>();
    tweens.move(*label, from + up * rise, duration).ease(eng::Ease::OutSine);
    const eng::Vec4 colour = text->color;
    const eng::Vec4 outline = text->outlineColor;
    // With a duration of 1.1 the fade waits 0.495 s and runs 0.605 s, ending together with the
    // move and the removal. It scales the captured alphas, so a translucent template fades from
    // its own opacity.
    tweens
        .value(*text, 1.0f, 0.0f, duration * (1.0f - kSolidShare),
               [text, colour, outline](float alpha) {
                   text->color.a = colour.a * alpha;
                   text->outlineColor.a = outline.a * alpha;
               })
        .delay(duration * kSolidShare)
        .ease(eng::Ease::Linear);
    scene().remove(*label, duration);
}

float CoinPopups::labelSize(const eng::Vec3& at, float templateSize) const {
    eng::Camera* camera = eng::Camera::main(scene());
    if (!camera || heightShare <= 0.0f)
        return templateSize;
    float distance = glm::distance(camera->node().position(), at);
    // Height of the view at that distance: 10 units away with a 60 degree field of view it is
    // about 11.55, so a share of 0.045 gives a size of about 0.52.
    float viewHeight = 2.0f * distance * std::tan(0.5f * camera->fieldOfView * eng::kDegToRad);
    return heightShare * viewHeight;
}

}  // namespace game
