#pragma once
// The scene's screen of UI documents: once per frame, after the tweens have moved things, it lays out
// the active documents that changed (Element::needsLayout; all of them after a resize), routes the frame's
// presses and releases to buttons, and refills the overlay.
// Documents with a higher sort order draw over lower ones and take presses first; equal ones keep the
// order they were created in.
//
// A click is a press and a release on the same shown button (laid out and visible, not display none),
// by the same finger or the mouse's primary button; the release may come frames later. A press that
// starts on no button, or ends on another, clicks nothing. Click listeners hear every click the screen
// makes, before the button's own handlers run (a click sound for every button, whatever it does).

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Callback.h"
#include "engine/scene/SceneService.h"
#include "engine/ui/Element.h"
#include "engine/ui/UILayout.h"

namespace eng {

class Button;
class Element;
class Scene;
class UIDocument;

class UIScreen : public SceneService {
  public:
    explicit UIScreen(Scene& scene);

    // Called by UIDocument when it is created.
    void add(UIDocument& document);

    void advance() override;

    // The layout of the current screen size.
    UILayout layout() const;
    // The topmost shown button under a screen point (pixels, bottom-left origin), or nullptr; as of the
    // last layout.
    Button* buttonAt(Vec2 pixels);
    // Clicks the shown button named `name` in the topmost document that has one (input scripts' `click`).
    // Logs an error and returns false when there is none.
    bool click(std::string_view name);
    // Where the shown button named `name` lies on the screen (topmost document first), as of the last
    // layout; nullopt when no such button is shown. A player, or a bot, presses there.
    std::optional<ScreenRect> shownButtonRect(std::string_view name);
    // Adds a listener of every click (see above); listeners whose owner is gone are skipped.
    void onClick(Callback<> listener);

  private:
    static constexpr int kMousePointer = -1;
    struct Press {
        int pointer;
        std::weak_ptr<UIDocument> document;
        Button* button;
    };

    // The shown button named `name` in the topmost document that has one, or nullptr.
    Button* shownButton(std::string_view name);
    // Active documents, topmost first.
    std::vector<UIDocument*> documentsTopFirst();
    // Lays out the documents whose trees changed since their last layout, and all of them when the
    // screen's size did.
    void layoutAll(const std::vector<UIDocument*>& documents);
    // Returns whether a click ran.
    bool routeInput();
    void press(int pointer, Vec2 at);
    bool release(int pointer, Vec2 at);
    void paintAll(const std::vector<UIDocument*>& documents);
    void clickButton(Button& button);

    Scene& scene_;
    std::vector<std::weak_ptr<UIDocument>> documents_;
    std::vector<Press> presses_;
    std::vector<Callback<>> clickListeners_;
    Vec2 laidOutFor_{-1.0f};  // the screen size of the last layout
};

}  // namespace eng
