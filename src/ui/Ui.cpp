#include "ui/Ui.h"

#include <string>

#include "core/Constants.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "core/Util.h"
#include "engine/scene/Engine.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UITween.h"
#include "input/TouchHandler.h"

namespace game {

namespace {

constexpr eng::Vec4 kFlashRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr eng::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The tutorial hand swings along its "left" offset between these two points.
constexpr float kHandRight = 205.0f;
constexpr float kHandLeft = 85.0f;
constexpr float kHandLegSeconds = 0.75f;

// A document without one of the HUD's elements is a content fault, reported like a broken file.
template <class T>
T& required(const eng::Element& root, const char* name) {
    T* element = root.find<T>(name);
    if (!element)
        throw eng::ContentError(std::string("Ui: the UI document has no element \"") + name +
                                "\" of the kind the HUD needs");
    return *element;
}

}  // namespace

Ui::Ui(const Ui& other) : eng::ComponentOf<Ui>(other), staticJoystick(other.staticJoystick) {}

void Ui::start() {
    findElements();
    registerHubListeners();
    attachButtons();
    tutorialHand->setVisible(false);
    // The dive from the universe map shows the map first: the level's controls wait for the landing,
    // and the coins read as stored from the first frame rather than 0 until the level announces them.
    levelControls->setVisible(fastBoot());
    moneyLabel->setText(std::to_string(DataHandler::Instance()->GetInt(DataType::Coins)));
    startRoutine(Util::Schedule([this] { enable(); }, startDelay()));
    Hub::on(HubEvent::NoPlayer, HubCallback::bind(this, &Ui::OnNoPlayer));
}

void Ui::findElements() {
    auto* document = getComponent<eng::UIDocument>();
    if (!document)
        throw eng::ContentError("Ui: node \"" + node().name() + "\" has no UIDocument");
    const eng::Element& root = document->root();
    joystickEdge = &required<eng::Element>(root, "JoystickEdge");
    joystickCenter = &required<eng::Element>(root, "JoystickCenter");
    showJoystick(false);
    victoryText = &required<eng::Element>(root, "VictoryText");
    victoryText->setVisible(false);
    failurePanel = &required<eng::Element>(root, "FailurePanel");
    failurePanel->setVisible(false);
    levelControls = &required<eng::Element>(root, "LevelControls");
    moneyLabel = &required<eng::Label>(root, "MoneyLabel");
    continueButton = &required<eng::Button>(root, "ContinueButton");
    retryButton = &required<eng::Button>(root, "RetryButton");
    playButton = &required<eng::Button>(root, "PlayButton");
    tutorialHand = &required<eng::Element>(root, "TutorialHand");
}

void Ui::registerHubListeners() {
    Hub::on(HubEvent::MoneyUpdate, HubCallback::bind(this, &Ui::OnMoneyUpdate));
    Hub::on(HubEvent::BuyNotEnoughMoney, HubCallback::bind(this, &Ui::OnBuyNotEnoughMoney));
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &Ui::OnCoreExplosionBegin));
    Hub::on(HubEvent::LevelFailed, HubCallback::bind(this, &Ui::OnLevelFailed));
}

void Ui::attachButtons() {
    for (eng::Button* button : {continueButton, retryButton, playButton})
        button->setDisplay(eng::Display::None);
    continueButton->onClick(eng::Callback<>::bind(this, &Ui::ContinuePressed));
    retryButton->onClick(eng::Callback<>::bind(this, &Ui::RetryPressed));
    playButton->onClick(eng::Callback<>::bind(this, &Ui::PlayPressed));
}

bool Ui::fastBoot() const {
    auto store = DataHandler::Instance();
    if (!store)
        throw eng::ContentError("Ui: there is no DataHandler in the scene");
    return store->GetBool(DataType::FastBoot);
}

// After the flight in from the universe map, touches start to act just after the camera has landed.
float Ui::startDelay() const {
    return fastBoot() ? kFastBootDelay : Constants::UniverseTransitionDuration * 1.05f;
}

void Ui::enable() {
    TouchHandler::on(TouchEventType::Move, TouchCallback::bind(this, &Ui::HandleTouchMove));
    TouchHandler::on(TouchEventType::End, TouchCallback::bind(this, &Ui::HandleTouchEnd));
    TouchHandler::on(TouchEventType::Began, TouchCallback::bind(this, &Ui::HandleTouchBegan));
    levelControls->setVisible(true);
    tutorialHand->setVisible(true);
    startTutorialTween();
    Hub::on(HubEvent::StartMoving, HubCallback::bind(this, &Ui::OnStartMoving));
}

void Ui::startTutorialTween() {
    auto& tweens = scene().service<eng::Tweens>();
    eng::Element* hand = tutorialHand;
    auto setLeft = [hand](float left) { hand->setLeft(left); };
    tutorialTween = tweens.sequence();
    tutorialTween
        .append(tweens.value(*this, kHandRight, kHandLeft, kHandLegSeconds, setLeft).ease(eng::Ease::Linear))
        .append(tweens.value(*this, kHandLeft, kHandRight, kHandLegSeconds, setLeft).ease(eng::Ease::Linear));
    tutorialTween.loops(-1, eng::LoopType::Restart);
}

void Ui::End() {
    TouchHandler::off(TouchEventType::Move, TouchCallback::bind(this, &Ui::HandleTouchMove));
    TouchHandler::off(TouchEventType::End, TouchCallback::bind(this, &Ui::HandleTouchEnd));
    TouchHandler::off(TouchEventType::Began, TouchCallback::bind(this, &Ui::HandleTouchBegan));
    showJoystick(false);
    tutorialHand->setVisible(false);
    tutorialTween.kill();
}

void Ui::HandleTouchBegan(TouchData) {}

// Tested on every move, so a finger that comes back near where it went down stops moving the knob.
void Ui::HandleTouchMove(TouchData touch) {
    if (glm::distance(touch.startPosition, touch.currentPosition) <= kDeadZonePixels)
        return;
    if (!noPlayer)
        showJoystick(true);
    MoveJoystick(touch.startPosition, touch.relativeTotalDelta);
}

void Ui::HandleTouchEnd(TouchData) {
    showJoystick(false);
}

void Ui::showJoystick(bool shown) {
    joystickEdge->setVisible(shown);
    joystickCenter->setVisible(shown);
}

void Ui::MoveJoystick(eng::Vec2 startPosition, eng::Vec2 delta) {
    if (firstMove) {
        firstMove = false;
        Hub::emit(HubEvent::StartMoving);
    }
    if (noPlayer)
        return;

    // The document's frame keeps its proportions and grows along the longer side of a screen that is
    // not 9:16, so the finger's place is converted with the layout's one scale: scaling each axis by
    // its own screen size would put the ring away from the finger on a taller phone.
    eng::Vec2 edge(kStaticEdgeLeft, kStaticEdgeBottom);
    if (!staticJoystick)
        edge = eng::UILayout(engine().screenSize()).toUnits(startPosition);
    // Screen widths in both directions, so the knob moves as far up as it does sideways.
    eng::Vec2 knob = delta * eng::UILayout::kReferenceWidth;
    if (glm::length(knob) > kMaxKnobOffset)
        knob = glm::normalize(knob) * kMaxKnobOffset;

    joystickEdge->setLeft(edge.x);
    joystickEdge->setBottom(edge.y);
    joystickCenter->setLeft(knob.x);
    joystickCenter->setBottom(knob.y);
}

void Ui::OnMoneyUpdate(const std::any& payload) {
    moneyLabel->setText(std::to_string(Hub::payloadOf<int>(HubEvent::MoneyUpdate, payload)));
}

// A flash during a flash starts again from red; the older fade must not pull the colour back.
void Ui::OnBuyNotEnoughMoney(const std::any&) {
    moneyFlash.kill();
    moneyLabel->setTextColor(kFlashRed);
    moneyFlash =
        eng::UITween::textColor(scene().service<eng::Tweens>(), *this, *moneyLabel, kWhite, kFlashSeconds);
}

void Ui::OnCoreExplosionBegin(const std::any&) {
    End();
    startRoutine(Util::Schedule(
        [this] {
            victoryText->setVisible(true);
            continueButton->setDisplay(eng::Display::Flex);
        },
        Constants::CoreExplosionDuration + 2.0f));
}

void Ui::OnLevelFailed(const std::any&) {
    End();
    startRoutine(Util::Schedule(
        [this] {
            failurePanel->setVisible(true);
            retryButton->setDisplay(eng::Display::Flex);
        },
        1.5f));
}

void Ui::OnNoPlayer(const std::any&) {
    noPlayer = true;
}

void Ui::OnStartMoving(const std::any&) {
    tutorialTween.kill();
    tutorialHand->setVisible(false);
}

void Ui::ContinuePressed() {
    Hub::emit(HubEvent::ContinueClick);
    continueButton->setDisplay(eng::Display::None);
    victoryText->setVisible(false);
    startRoutine(Util::Schedule([this] { playButton->setDisplay(eng::Display::Flex); },
                                Constants::UniverseTransitionDuration + 1.5f));
}

void Ui::PlayPressed() {
    Hub::emit(HubEvent::PlayClicked);
    playButton->setDisplay(eng::Display::None);
}

// The scene reload that follows takes the button away.
void Ui::RetryPressed() {
    Hub::emit(HubEvent::RetryClicked);
}

}  // namespace game
