#pragma once
// Tweens of element styles through the tween runner's generic float and colour tweens. `owner` is the
// component (or node) the tween answers to, usually the one that drives the document: once it is
// removed the tween stops. The element must live as long as the owner (both sit on the document's
// node in practice).
//
//   eng::UITween::opacity(tweens, *this, *panel, 0.0f, 0.3f)
//       .onComplete(eng::Callback<>::guarded(this, [this] { panel->setDisplay(eng::Display::None); }));
//   money->setTextColor({1.0f, 0.0f, 0.0f, 1.0f});  // jump to red, then fade back to white
//   eng::UITween::textColor(tweens, *this, *money, eng::Vec4(1.0f), 0.3f);
//
// A sequence of offset legs uses Tweens::value with the element's setter:
//   tweens.value(*this, 205.0f, 85.0f, 0.75f, [hand](float v) { hand->setLeft(v); })

#include "engine/tween/Tweens.h"
#include "engine/ui/Element.h"
#include "engine/ui/Label.h"

namespace eng {

class UITween {
  public:
    static TweenHandle offset(Tweens& tweens, TweenOwner owner, Element& element, Edge edge, float to,
                              float duration);
    static TweenHandle left(Tweens& tweens, TweenOwner owner, Element& element, float to, float duration) {
        return offset(tweens, owner, element, Edge::Left, to, duration);
    }
    static TweenHandle bottom(Tweens& tweens, TweenOwner owner, Element& element, float to, float duration) {
        return offset(tweens, owner, element, Edge::Bottom, to, duration);
    }
    static TweenHandle opacity(Tweens& tweens, TweenOwner owner, Element& element, float to, float duration);
    static TweenHandle textColor(Tweens& tweens, TweenOwner owner, Label& label, Vec4 to, float duration);
};

}  // namespace eng
