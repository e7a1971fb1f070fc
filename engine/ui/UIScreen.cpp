#include "engine/ui/UIScreen.h"

#include <algorithm>

#include "engine/platform/Log.h"
#include "engine/render/Overlay.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UIPainter.h"

namespace eng {
namespace {

constexpr int kPrimaryMouseButton = 0;

// The topmost shown button under `at` below `element`: later siblings and children draw over earlier
// ones, so the last match in tree order wins.
Button* topmostButtonIn(Element& element, Vec2 at) {
    if (!element.laidOut() || !element.visible())
        return nullptr;
    // The test comes before the decrement, so the unsigned index runs from the last child to 0 and
    // an element without children is skipped. Children are tried before the element's own box is
    // tested, so a child reaching outside its parent can still be hit.
    for (size_t i = element.childCount(); i-- > 0;)
        if (Button* below = topmostButtonIn(element.child(i), at))
            return below;
    Button* button = element.as<Button>();
    return button != nullptr && button->screenRect().contains(at) ? button : nullptr;
}

// Searches depth first and returns the first match; `root` itself is not tested. A matching name
// on something that is no button, or on a button not shown, does not end the search, which goes on
// into that element's children.
Button* shownButtonNamed(Element& root, std::string_view name) {
    for (size_t i = 0; i < root.childCount(); ++i) {
        Element& child = root.child(i);
        if (child.name() == name)
            if (Button* button = child.as<Button>(); button != nullptr && button->shownOnScreen())
                return button;
        if (Button* below = shownButtonNamed(child, name))
            return below;
    }
    return nullptr;
}

}  // namespace

UIScreen::UIScreen(Scene& scene) : scene_(scene) {
    // Services advance in the order they were made: making the tween runner first means the screen
    // always lays out and draws the values this frame's tweens have just set.
    scene.service<Tweens>();
}

// shared_from_this needs the document to be held by a shared_ptr already, so a call from the
// document's constructor would come too early.
void UIScreen::add(UIDocument& document) {
    documents_.push_back(std::static_pointer_cast<UIDocument>(document.shared_from_this()));
}

UILayout UIScreen::layout() const {
    return UILayout(scene_.engine().screenSize());
}

std::vector<UIDocument*> UIScreen::documentsTopFirst() {
    std::erase_if(documents_, [](const std::weak_ptr<UIDocument>& d) {
        auto document = d.lock();
        return !document || isRemovedComponent(document.get());
    });
    // Placed in order as they are gathered: a few documents, asked for several times a frame, and
    // std::stable_sort takes a buffer from the heap each time.
    std::vector<UIDocument*> active;
    active.reserve(documents_.size());
    for (const auto& weak : documents_) {
        auto document = weak.lock();
        if (!document->isActiveAndEnabled())
            continue;
        auto below = std::find_if(active.begin(), active.end(), [&](const UIDocument* placed) {
            return placed->sortOrder < document->sortOrder;
        });
        active.insert(below, document.get());
    }
    return active;
}

void UIScreen::advance() {
    std::vector<UIDocument*> documents = documentsTopFirst();
    layoutAll(documents);
    if (routeInput()) {
        // Handlers may have shown, hidden or moved things, or deactivated a document.
        documents = documentsTopFirst();
        layoutAll(documents);
    }
    paintAll(documents);
}

void UIScreen::layoutAll(const std::vector<UIDocument*>& documents) {
    Vec2 screen = scene_.engine().screenSize();
    // laidOutFor_ starts at -1, which no screen size equals, so the first call marks every
    // document for layout.
    if (screen != laidOutFor_) {
        // Inactive documents too: one shown later must not keep the boxes of the old size.
        for (const auto& weak : documents_)
            if (auto document = weak.lock())
                document->root().setNeedsLayout(true);
        laidOutFor_ = screen;
    }
    UILayout frame(screen);
    for (UIDocument* document : documents)
        if (document->root().needsLayout())
            frame.apply(document->root());
}

// Collects the documents afresh, so one deactivated by an earlier click of the same frame no
// longer counts.
Button* UIScreen::buttonAt(Vec2 pixels) {
    for (UIDocument* document : documentsTopFirst())
        if (Button* button = topmostButtonIn(document->root(), pixels))
            return button;
    return nullptr;
}

bool UIScreen::routeInput() {
    Input& input = scene_.engine().input();
    bool clicked = false;
    // Touches are handled in list order. A cancelled touch drops its press without a click, and
    // `|=` still calls release when an earlier touch has already clicked.
    for (const Touch& touch : input.touches) {
        if (touch.phase == TouchPhase::Began)
            press(touch.fingerId, touch.position);
        else if (touch.phase == TouchPhase::Ended)
            clicked |= release(touch.fingerId, touch.position);
        else if (touch.phase == TouchPhase::Canceled)
            std::erase_if(presses_, [&](const Press& p) { return p.pointer == touch.fingerId; });
    }
    // A finger standing in for the mouse was taken from the touch list above.
    if (input.mouseFinger >= 0)
        return clicked;
    Vec2 mouse(input.mousePosition.x, input.mousePosition.y);
    // Down is handled before up, so a mouse click that starts and ends within one frame finds its
    // own press.
    if (input.mouseButtonDown(kPrimaryMouseButton))
        press(kMousePointer, mouse);
    if (input.mouseButtonUp(kPrimaryMouseButton))
        clicked |= release(kMousePointer, mouse);
    return clicked;
}

void UIScreen::press(int pointer, Vec2 at) {
    // Keeps at most one press per pointer: a press whose release never came is replaced, even when
    // the new one hits no button.
    std::erase_if(presses_, [&](const Press& p) { return p.pointer == pointer; });
    for (UIDocument* document : documentsTopFirst()) {
        if (Button* button = topmostButtonIn(document->root(), at)) {
            presses_.push_back(
                Press{pointer, std::static_pointer_cast<UIDocument>(document->shared_from_this()), button});
            return;
        }
    }
}

bool UIScreen::release(int pointer, Vec2 at) {
    auto it =
        std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointer == pointer; });
    if (it == presses_.end())
        return false;
    // Copied because the erase invalidates the iterator. The record is used up whether or not this
    // release makes a click.
    Press pressed = *it;
    presses_.erase(it);
    // The pressed button's document may have gone meanwhile; then its button went with it.
    auto document = pressed.document.lock();
    // The remembered button is only compared here. It is followed once buttonAt has found the same
    // button in a current tree.
    if (!document || isRemovedComponent(document.get()) || buttonAt(at) != pressed.button)
        return false;
    clickButton(*pressed.button);
    return true;
}

void UIScreen::onClick(Callback<> listener) {
    clickListeners_.push_back(std::move(listener));
}

void UIScreen::clickButton(Button& button) {
    std::erase_if(clickListeners_, [](const Callback<>& l) { return !l.alive(); });
    // Iterating over a copy lets a listener call onClick without upsetting the loop; the listener
    // it adds hears the next click, not this one.
    std::vector<Callback<>> listening = clickListeners_;
    for (const Callback<>& listener : listening)
        listener();
    button.click();
}

Button* UIScreen::shownButton(std::string_view name) {
    for (UIDocument* document : documentsTopFirst())
        if (Button* button = shownButtonNamed(document->root(), name))
            return button;
    return nullptr;
}

// Goes straight to clickButton with no position or press, so a button covering this one does not
// block it.
bool UIScreen::click(std::string_view name) {
    Button* button = shownButton(name);
    if (!button) {
        Log::error("No shown button named \"" + std::string(name) + "\" to click");
        return false;
    }
    clickButton(*button);
    return true;
}

std::optional<ScreenRect> UIScreen::shownButtonRect(std::string_view name) {
    Button* button = shownButton(name);
    if (!button)
        return std::nullopt;
    return button->screenRect();
}

void UIScreen::paintAll(const std::vector<UIDocument*>& documents) {
    Overlay& overlay = scene_.service<Overlay>();
    overlay.clear();
    UIPainter painter(overlay, layout().scale());
    // The list is topmost first and later overlay items draw over earlier ones, so it is walked
    // backwards: sort orders 5, 2, 0 are painted as 0, 2, 5.
    for (auto it = documents.rbegin(); it != documents.rend(); ++it)
        painter.paint((*it)->root());
}

}  // namespace eng
