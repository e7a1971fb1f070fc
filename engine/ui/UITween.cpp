/*
 * Hands the tween runner a getter and a setter for one element property each, so the runner's
 * generic tweens can drive it.
 */
#include "engine/ui/UITween.h"

namespace eng {

TweenHandle UITween::offset(Tweens& tweens, TweenOwner owner, Element& element, Edge edge, float to,
                            float duration) {
    // The lambdas outlive this call and copy this bare pointer, which does not keep the element
    // alive.
    Element* e = &element;
    return tweens.to(
        std::move(owner), [e, edge] { return e->offset(edge); },
        [e, edge](float v) { e->setOffset(edge, v); }, to, duration);
}

TweenHandle UITween::opacity(Tweens& tweens, TweenOwner owner, Element& element, float to, float duration) {
    Element* e = &element;
    return tweens.to(
        std::move(owner), [e] { return e->opacity(); }, [e](float v) { e->setOpacity(v); }, to, duration);
}

TweenHandle UITween::textColor(Tweens& tweens, TweenOwner owner, Label& label, Vec4 to, float duration) {
    Label* l = &label;
    return tweens.to(
        std::move(owner), [l] { return l->textColor(); }, [l](Vec4 v) { l->setTextColor(v); }, to, duration);
}

}  // namespace eng
