/*
 * Steps a label through the walking, digging and core hints. Hub events and a check in update()
 * move step_ forward, and show() is the one place that changes the step and the label together.
 * Done can be reached from any step and is never left.
 */
#include "ui/FirstSteps.h"

#include "core/DataHandler.h"
#include "core/Hub.h"
#include "engine/scene/JsonFields.h"
#include "engine/ui/Label.h"
#include "mining/Player.h"
#include "ui/DocumentElements.h"

namespace game {

void FirstSteps::describe(eng::Fields& f) {
    f.field("player", player);
}

void FirstSteps::start() {
    goalText = &requiredElement<eng::Label>(*this, documentRoot(*this), "GoalText");
    auto store = DataHandler::Instance();
    if (!store)
        throw eng::ContentError("FirstSteps: there is no DataHandler in the scene");
    // show() writes to goalText, so the label must be found first. Any stored level other than 0
    // starts at Done, which hides the label.
    show(store->GetInt(DataType::Level) == 0 ? Step::Walk : Step::Done);
    Hub::on(HubEvent::StartMoving, HubCallback::bind(this, &FirstSteps::OnStartMoving));
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &FirstSteps::OnLevelEnded));
    Hub::on(HubEvent::LevelFailed, HubCallback::bind(this, &FirstSteps::OnLevelEnded));
    Hub::on(HubEvent::NoPlayer, HubCallback::bind(this, &FirstSteps::OnLevelEnded));
}

// The dig is seen in the miner's swing, which starts once it has stood still long enough.
void FirstSteps::update() {
    // A swing seen during Walk does not count: the player has to walk before digging can bring up
    // the core line.
    if (step_ != Step::Dig)
        return;
    const Player* miner = Player::on(player);
    if (miner && miner->animationState() == AnimationState::Dig)
        show(Step::Core);
}

void FirstSteps::show(Step step) {
    step_ = step;
    switch (step) {
        case Step::Walk:
            goalText->setText(kWalkText);
            break;
        case Step::Dig:
            goalText->setText(kDigText);
            break;
        case Step::Core:
            goalText->setText(kCoreText);
            break;
        case Step::Done:
            break;
    }
    goalText->setVisible(step != Step::Done);
}

void FirstSteps::OnStartMoving(const std::any&) {
    // Later moves arrive here too; without this check they would bring the digging hint back.
    if (step_ == Step::Walk)
        show(Step::Dig);
}

void FirstSteps::OnLevelEnded(const std::any&) {
    show(Step::Done);
}

}  // namespace game
