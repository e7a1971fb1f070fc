#include "autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>

#include "autoplay/BotSight.h"
#include "core/DataHandler.h"
#include "core/GameHandler.h"
#include "core/Hub.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UIScreen.h"
#include "mining/Block.h"
#include "mining/Player.h"
#include "shop/FloatButton.h"
#include "shop/Shop.h"

namespace game {

namespace {

// The level's opening (the dive from the universe map takes 1.65 s) is watched, not played.
constexpr double kSettleTime = 2.0;
// A look at the scene at most this often: the bot's own cost stays well below the game's.
constexpr double kThinkingPause = 0.1;
// Between two gestures, as a quick player would pause.
constexpr double kGesturePause = 0.25;
// After continue, the map needs a moment before its play button shows.
constexpr double kButtonPause = 0.5;

// A stick blasts 0.8 units around where it lands and throws the miner if the miner is inside: aim well
// clear of that, but near enough that the blast helps the miner down.
constexpr float kSafeBlastDistance = 2.0f;
constexpr float kFarthestThrow = 4.5f;
constexpr double kThrowPause = 3.0;
// A level not won after this long is lost on purpose with a stick at the miner's feet, which lands
// within the blast's reach of the miner.
constexpr double kSacrificeAfter = 300.0;
constexpr float kSacrificeReach = 1.0f;
constexpr float kBlastReach = 0.7f;
// No walking while a stick flies or blows, so the miner never walks into its own blast.
constexpr double kStillAfterThrow = 2.5;
constexpr size_t kSticksWanted = 4;
constexpr double kBuyPause = 1.0;
// Drills go into blocks within this reach of the miner.
constexpr float kDrillReach = 1.6f;
constexpr double kDrillPause = 1.5;
constexpr double kBombPause = 2.5;

// With nothing to dig for this long, the miner walks on.
constexpr double kIdleBeforeWalk = 1.0;
// A drag of this share of the screen width walks at full speed, about this many units a second.
constexpr float kWalkDragShare = 0.12f;
constexpr double kWalkSpeed = 2.0;
constexpr double kShortestWalk = 0.4;
constexpr double kLongestWalk = 2.5;
constexpr double kWalkPause = 0.8;
// Blocks this close are the one underfoot; goals further than this are not worth the walk.
constexpr float kUnderFoot = 0.35f;
constexpr float kFarthestGoal = 6.0f;
constexpr int kWalksPerGoal = 4;
constexpr double kEscapeAfter = 12.0;
constexpr double kEscapeWalk = 3.0;

constexpr float kScreenMargin = 40.0f;
constexpr int kCandidatesTried = 8;

int storedInt(DataType key) {
    auto store = DataHandler::Instance();
    return store ? store->GetInt(key) : 0;
}

}  // namespace

AutoplayBot::AutoplayBot(eng::Engine& engine, int levels)
    : engine_(engine), levels_(levels), pointer_(eng::InputScript{}) {}

eng::Scene& AutoplayBot::scene() const {
    return engine_.scene();
}

double AutoplayBot::levelTime() const {
    return engine_.clock().time() - levelStart_;
}

void AutoplayBot::beforeFrame() {
    if (engine_.sceneLoads() != seenSceneLoads_)
        beginLevel();
    if (!done_) {
        BotSight sight(scene());
        decide(sight);
    }
    pointer_.advance(engine_.input(), engine_.clock().time());
}

void AutoplayBot::frameDone(double gameLogicSeconds) {
    if (current_)
        current_->frameCosts.push_back(gameLogicSeconds);
}

void AutoplayBot::beginLevel() {
    seenSceneLoads_ = engine_.sceneLoads();
    // A new scene has a new hub: listen again.
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &AutoplayBot::OnCoreExplosionBegin));
    Hub::on(HubEvent::LevelFailed, HubCallback::bind(this, &AutoplayBot::OnLevelFailed));
    levelStart_ = engine_.clock().time();
    blocksAtStart_ = -1;
    outcomeKnown_ = false;
    nextAction_ = nextThought_ = nextThrow_ = nextBuy_ = nextWalk_ = lastDigging_ = 0.0;
    walksToGoal_.clear();
    unreachable_.clear();
    current_.emplace();
    current_->level = storedInt(DataType::Level) + 1;
    current_->coinsAtStart = storedInt(DataType::Coins);
}

void AutoplayBot::OnCoreExplosionBegin(const std::any&) {
    noteOutcome(LevelOutcome::Won);
}

void AutoplayBot::OnLevelFailed(const std::any&) {
    noteOutcome(LevelOutcome::Failed);
}

void AutoplayBot::noteOutcome(LevelOutcome outcome) {
    if (!current_ || outcomeKnown_)
        return;
    outcomeKnown_ = true;
    current_->outcome = outcome;
    current_->seconds = levelTime();
    if (blocksAtStart_ >= 0)
        current_->blocksBroken = blocksAtStart_ - BotSight(scene()).unbrokenBlockCount();
}

void AutoplayBot::reportLevel() {
    if (!current_)
        return;
    current_->coins = storedInt(DataType::Coins);
    reports_.push_back(std::move(*current_));
    current_.reset();
    if (onReport)
        onReport(reports_.back());
    if (levels_ > 0 && static_cast<int>(reports_.size()) >= levels_)
        done_ = true;
}

void AutoplayBot::giveUp() {
    noteOutcome(LevelOutcome::Stuck);
    reportLevel();
    gaveUp_ = true;
    done_ = true;
}

void AutoplayBot::decide(BotSight& sight) {
    double t = levelTime();
    if (!pointer_.finished() || t < nextAction_ || t < nextThought_)
        return;
    nextThought_ = t + kThinkingPause;
    if (blocksAtStart_ < 0 && t >= kSettleTime)
        blocksAtStart_ = sight.unbrokenBlockCount();
    if (pressShownButton() || outcomeKnown_ || t < kSettleTime)
        return;
    if (t > kGiveUpAfter) {
        giveUp();
        return;
    }
    eng::Node* minerNode = scene().find("Miner");
    Player* miner = minerNode ? minerNode->getComponent<Player>() : nullptr;
    if (miner && !miner->gameEnded())
        playMiner(*miner, sight);
    else if (!miner)
        bombDeepestOpenBlock(sight);
}

// Continue after a win; on the universe map play, after a failure retry: the level is left when play or
// retry shows, so its report holds the reward that continue paid.
bool AutoplayBot::pressShownButton() {
    auto& ui = scene().service<eng::UIScreen>();
    if (auto rect = ui.shownButtonRect("ContinueButton")) {
        tap(rect->center());
        nextAction_ = levelTime() + kButtonPause;
        return true;
    }
    for (const char* name : {"PlayButton", "RetryButton"}) {
        auto rect = ui.shownButtonRect(name);
        if (!rect)
            continue;
        reportLevel();
        if (!done_)
            tap(rect->center());
        nextAction_ = levelTime() + kButtonPause;
        return true;
    }
    return false;
}

void AutoplayBot::playMiner(Player& miner, BotSight& sight) {
    // Giving up, the miner stands still so the stick lands beside it.
    if (levelTime() > kSacrificeAfter && GameHandler::UseDynamite) {
        if (!sacrificeMiner(miner, sight))
            buyDynamite(miner, sight);
        return;
    }
    if (buyDynamite(miner, sight))
        return;
    bool acted = GameHandler::UseDynamite ? throwDynamite(miner, sight) : fixDrill(miner, sight);
    if (!acted)
        walkOnIfNothingToDig(miner, sight);
}

bool AutoplayBot::buyDynamite(Player& miner, BotSight& sight) {
    eng::Node* shopNode = scene().find("ShopPivot/Shop");
    Shop* shop = shopNode ? shopNode->getComponent<Shop>() : nullptr;
    if (!shop || shop->closed() || !shop->floatButton || levelTime() < nextBuy_)
        return false;
    if (shop->currentMoney() < shop->price || miner.dynamitePackContent().size() >= kSticksWanted)
        return false;
    auto at = sight.onScreen(shop->floatButton->node().position(), kScreenMargin);
    if (!at || !sight.tapHitsButton(*at))
        return false;
    tap(*at);
    nextBuy_ = levelTime() + kBuyPause;
    return true;
}

bool AutoplayBot::throwDynamite(Player& miner, BotSight& sight) {
    // The last stick stays in the pack for a level the bot cannot finish.
    if (levelTime() < nextThrow_ || miner.dynamitePackContent().size() <= 1 || miner.throwing() ||
        !miner.body)
        return false;
    eng::Vec3 minerAt = miner.body->position();
    std::vector<Block*> candidates;
    for (Block* block : sight.planetBlocks()) {
        float distance = glm::length(block->node().position() - minerAt);
        if (!block->isCore && BotSight::worthAiming(*block) && distance >= kSafeBlastDistance &&
            distance <= kFarthestThrow)
            candidates.push_back(block);
    }
    // The deepest first: those blasts open the way down.
    std::sort(candidates.begin(), candidates.end(), [](const Block* a, const Block* b) {
        return glm::length(a->node().position()) < glm::length(b->node().position());
    });
    int tried = 0;
    for (Block* block : candidates) {
        if (tried >= kCandidatesTried)
            break;
        if (block->IsBlocked())
            continue;
        ++tried;
        // The stick lands on the first block the camera's ray meets, which may be another one.
        auto aim = sight.aimAt(block->node().position(), kScreenMargin);
        if (!aim || glm::length(aim->landing - minerAt) < kSafeBlastDistance)
            continue;
        tap(aim->screen);
        nextThrow_ = levelTime() + kThrowPause;
        nextWalk_ = std::max(nextWalk_, levelTime() + kStillAfterThrow);
        return true;
    }
    return false;
}

bool AutoplayBot::fixDrill(Player& miner, BotSight& sight) {
    if (levelTime() < nextThrow_ || !miner.body)
        return false;
    eng::Vec3 minerAt = miner.body->position();
    // The deepest open block within reach.
    Block* best = nullptr;
    for (Block* block : sight.planetBlocks()) {
        bool inReach = glm::length(block->node().position() - minerAt) <= kDrillReach;
        if (!inReach || !BotSight::worthAiming(*block) || block->drilling())
            continue;
        bool deeper = !best || glm::length(block->node().position()) < glm::length(best->node().position());
        if (deeper && !block->IsBlocked())
            best = block;
    }
    auto aim = best ? sight.aimAt(best->node().position(), kScreenMargin) : std::nullopt;
    if (!aim)
        return false;
    tap(aim->screen);
    nextThrow_ = levelTime() + kDrillPause;
    return true;
}

bool AutoplayBot::walkOnIfNothingToDig(Player& miner, BotSight& sight) {
    double t = levelTime();
    // The miner digs only once it has walked, so the first walk comes at once.
    if (miner.animationState() == AnimationState::Dig || miner.fallSpeed() > 0.0f)
        lastDigging_ = t;
    if (t - lastDigging_ < kIdleBeforeWalk || t < nextWalk_ || !miner.body)
        return false;
    eng::Vec3 minerAt = miner.body->position();
    // Long without digging, the miner is in a pit whose walls are out of its reach: it leaves on a long
    // walk instead of heading for the nearest block again.
    bool escaping = t - lastDigging_ > kEscapeAfter;
    Block* goal = escaping ? nullptr : nearestDiggable(minerAt, sight);
    std::optional<eng::Vec2> direction;
    float metres = 1.0f;
    if (goal) {
        auto minerOnScreen = sight.onScreen(minerAt, 0.0f);
        auto goalOnScreen = sight.onScreen(goal->node().position(), 0.0f);
        if (minerOnScreen && goalOnScreen && glm::length(*goalOnScreen - *minerOnScreen) > 1.0f)
            direction = glm::normalize(*goalOnScreen - *minerOnScreen);
        metres = glm::length(goal->node().position() - minerAt);
        // A goal the miner keeps walking to without digging is out of its reach: try others.
        if (++walksToGoal_[goal] > kWalksPerGoal)
            unreachable_.push_back(goal);
    }
    if (!direction) {
        // Nothing in sight to head for: somewhere else each time, a little turned every round.
        float angle = static_cast<float>(walkTurn_++) * 1.7f;
        direction = eng::Vec2(std::cos(angle), std::sin(angle));
    }
    eng::Vec2 size = engine_.screenSize();
    eng::Vec2 from(size.x * 0.5f, size.y * 0.3f);
    double seconds = escaping
                         ? kEscapeWalk
                         : std::clamp(static_cast<double>(metres) / kWalkSpeed, kShortestWalk, kLongestWalk);
    drag(from, from + *direction * (size.x * kWalkDragShare), seconds);
    nextWalk_ = t + seconds + kWalkPause;
    return true;
}

Block* AutoplayBot::nearestDiggable(const eng::Vec3& minerAt, BotSight& sight) {
    std::vector<std::pair<float, Block*>> near;
    for (Block* block : sight.planetBlocks()) {
        float distance = glm::length(block->node().position() - minerAt);
        if (BotSight::worthAiming(*block) && distance > kUnderFoot && distance < kFarthestGoal &&
            std::find(unreachable_.begin(), unreachable_.end(), block) == unreachable_.end())
            near.emplace_back(distance, block);
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    int tried = 0;
    for (const auto& [distance, block] : near) {
        if (tried++ >= kCandidatesTried)
            break;
        if (!block->IsBlocked())
            return block;
    }
    return nullptr;
}

// A level the bot has not won in a long time it loses on purpose, as a stuck player would: a stick at
// its own feet throws the miner off the planet, and retry starts the level afresh.
bool AutoplayBot::sacrificeMiner(Player& miner, BotSight& sight) {
    if (levelTime() < nextThrow_ || miner.dynamitePackContent().empty() || miner.throwing() || !miner.body)
        return false;
    eng::Vec3 minerAt = miner.body->position();
    // The blocks around the miner first, then where it stands (the camera's ray passes the miner and meets
    // the block under it): a blast underfoot may drop the miner out of its reach before it ends.
    std::vector<eng::Vec3> aims;
    for (Block* block : sight.planetBlocks())
        if (BotSight::worthAiming(*block) &&
            glm::length(block->node().position() - minerAt) <= kSacrificeReach)
            aims.push_back(block->node().position());
    aims.push_back(minerAt);
    for (const eng::Vec3& point : aims) {
        auto aim = sight.aimAt(point, kScreenMargin);
        if (!aim || glm::length(aim->landing - minerAt) > kBlastReach)
            continue;
        tap(aim->screen);
        nextThrow_ = levelTime() + kThrowPause;
        return true;
    }
    return false;
}

bool AutoplayBot::bombDeepestOpenBlock(BotSight& sight) {
    if (levelTime() < nextThrow_)
        return false;
    auto aim = sight.deepestOpenBlockInView(kScreenMargin);
    if (!aim)
        return false;
    tap(*aim);
    nextThrow_ = levelTime() + kBombPause;
    return true;
}

void AutoplayBot::tap(eng::Vec2 pixels) {
    eng::InputCommand command;
    command.kind = eng::InputCommand::Kind::Tap;
    command.time = engine_.clock().time();
    command.position = pixels;
    pointer_.appendGesture(command);
    nextAction_ = std::max(nextAction_, levelTime() + kGesturePause);
}

void AutoplayBot::drag(eng::Vec2 from, eng::Vec2 to, double seconds) {
    eng::InputCommand command;
    command.kind = eng::InputCommand::Kind::Drag;
    command.time = engine_.clock().time();
    command.position = from;
    command.end = to;
    command.duration = seconds;
    pointer_.appendGesture(command);
    nextAction_ = std::max(nextAction_, levelTime() + seconds + kGesturePause);
}

}  // namespace game
