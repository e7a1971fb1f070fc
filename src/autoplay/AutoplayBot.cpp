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
// A level where no block has broken for this long is lost on purpose with a stick at the miner's feet,
// which lands within the blast's reach of the miner. No level of the list comes near it.
constexpr double kSacrificeAfter = 240.0;
constexpr float kSacrificeReach = 1.0f;
constexpr float kBlastReach = 0.7f;
// While a stick flies and blows the miner walks to no goal near where it lands.
constexpr double kBlastWait = 2.0;
constexpr size_t kSticksWanted = 4;
constexpr double kBuyPause = 1.0;
constexpr double kDrillPause = 0.6;
constexpr double kBombPause = 2.5;
// A drag of this share of the screen width turns the planet by about a sixth of a right angle.
constexpr float kTurnDragShare = 0.15f;
constexpr double kTurnDrag = 0.5;

// A drag of this share of the screen width walks at full speed; short walks, looked at again after each,
// keep the miner on its goal. The speed is what a drag that builds up to full speed averages.
constexpr float kWalkDragShare = 0.12f;
constexpr double kWalkSpeed = 1.5;
constexpr double kShortestWalk = 0.2;
constexpr double kLongestWalk = 1.0;
constexpr double kWalkPause = 0.05;
constexpr float kSlowWithin = 0.6f;
constexpr float kSlowestShare = 0.3f;
// A miner whose height dropped this much since the last look is falling: it is left to land.
constexpr float kFalling = 0.005f;
constexpr int kWalksPerGoal = 8;
constexpr double kUnreachableFor = 20.0;
// With nothing broken for this long the bot looks for a column again; longer, it walks away first.
constexpr double kRethinkAfter = 15.0;
constexpr double kEscapeAfter = 35.0;
constexpr double kEscapeWalk = 2.0;

constexpr float kScreenMargin = 40.0f;
// The miner digs the column a layer at a time, the outermost first: blocks this much lower than the
// outermost open one wait, so it never sinks into a pit whose rim still has work it cannot climb to.
constexpr float kLayerSlack = 0.3f;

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
        BotSight sight(scene(), &planetBlocks_);
        decide(sight);
        // Between looks too: a search goes on in pieces, one a frame. The level's first column is acted
        // on as soon as it is chosen.
        bool choosingFirst = !column_.chosen();
        column_.step(scene());
        if (choosingFirst && column_.chosen())
            nextThought_ = 0.0;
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
    nextAction_ = nextThought_ = nextThrow_ = nextBuy_ = nextWalk_ = 0.0;
    column_.reset();
    blocksLeft_ = -1;
    lastProgress_ = lastRethink_ = 0.0;
    lastHeight_ = 0.0f;
    blastUntil_ = 0.0;
    goal_ = nullptr;
    walksToGoal_ = 0;
    unreachable_.clear();
    drilledUntil_.clear();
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
        current_->blocksBroken = blocksAtStart_ - BotSight(scene(), &planetBlocks_).unbrokenBlockCount();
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
        bombColumn(sight);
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
    if (!miner.body)
        return;
    noteProgress(sight);
    column_.update(
        scene(), [&] { return sight.planetBlocks(); }, miner.body->position(), levelTime());
    // The first column of the level is still being chosen.
    if (!column_.chosen() && column_.searching())
        return;
    if (levelTime() - lastProgress_ > kSacrificeAfter && GameHandler::UseDynamite) {
        if (!sacrificeMiner(miner, sight))
            buyDynamite(miner, sight);
        return;
    }
    if (GameHandler::UseDynamite && buyDynamite(miner, sight))
        return;
    bool acted = GameHandler::UseDynamite ? throwDynamite(miner, sight) : fixDrill(miner, sight);
    if (!acted)
        walkToWork(miner);
}

void AutoplayBot::noteProgress(BotSight& sight) {
    int left = sight.unbrokenBlockCount();
    if (blocksLeft_ < 0 || left < blocksLeft_) {
        blocksLeft_ = left;
        lastProgress_ = levelTime();
    }
    double stillFor = levelTime() - std::max(lastProgress_, lastRethink_);
    // Long without a block breaking, the column or the way to it is wrong: look again from where the
    // miner stands, and give every goal another chance.
    if (stillFor > kRethinkAfter) {
        lastRethink_ = levelTime();
        column_.rethink();
        unreachable_.clear();
    }
}

bool AutoplayBot::buyDynamite(Player& miner, BotSight& sight) {
    eng::Node* shopNode = scene().find("ShopPivot/Shop");
    Shop* shop = shopNode ? shopNode->getComponent<Shop>() : nullptr;
    if (!shop || shop->closed() || !shop->floatButton || levelTime() < nextBuy_)
        return false;
    if (shop->currentMoney() < shop->price || miner.dynamitePackContent().size() >= kSticksWanted)
        return false;
    auto at = sight.onScreen(shop->floatButton->node().position(), kScreenMargin);
    if (!at || !sight.tapHitsButton(*at) || sight.nearOverlayButton(*at))
        return false;
    tap(*at);
    nextBuy_ = levelTime() + kBuyPause;
    return true;
}

std::vector<Block*> AutoplayBot::openColumnBlocks(const eng::Vec3& minerAt) const {
    std::vector<std::pair<float, Block*>> open;
    for (Block* block : column_.remaining())
        if (BotSight::worthAiming(*block) && !block->IsBlocked())
            open.emplace_back(glm::length(block->node().position() - minerAt), block);
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Block*> blocks;
    for (const auto& [distance, block] : open)
        blocks.push_back(block);
    return blocks;
}

float AutoplayBot::outermostReachable(const std::vector<Block*>& open) const {
    float outermost = 0.0f;
    for (Block* block : open)
        if (reachable(*block))
            outermost = std::max(outermost, glm::length(block->node().position()));
    return outermost;
}

bool AutoplayBot::throwDynamite(Player& miner, BotSight& sight) {
    if (levelTime() < nextThrow_ || miner.dynamitePackContent().empty() || miner.throwing())
        return false;
    eng::Vec3 minerAt = miner.body->position();
    std::vector<Block*> candidates;
    for (Block* block : openColumnBlocks(minerAt)) {
        float distance = glm::length(block->node().position() - minerAt);
        if (distance >= kSafeBlastDistance && distance <= kFarthestThrow)
            candidates.push_back(block);
    }
    // The deepest first: those blasts open the way down.
    std::sort(candidates.begin(), candidates.end(), [](const Block* a, const Block* b) {
        return glm::length(a->node().position()) < glm::length(b->node().position());
    });
    for (Block* block : candidates) {
        // The stick lands on the first block the camera's ray meets, which may be another one.
        auto aim = sight.aimAt(block->node().position(), kScreenMargin);
        if (!aim || !aim->block || glm::length(aim->landing - minerAt) < kSafeBlastDistance)
            continue;
        tap(aim->screen);
        nextThrow_ = levelTime() + kThrowPause;
        blastAt_ = aim->landing;
        blastUntil_ = levelTime() + kBlastWait;
        return true;
    }
    return false;
}

bool AutoplayBot::fixDrill(Player& miner, BotSight& sight) {
    if (levelTime() < nextThrow_)
        return false;
    for (Block* block : openColumnBlocks(miner.body->position())) {
        // A block's own drilling flag falls after 0.3 s, long before its drill is through.
        auto drilled = drilledUntil_.find(block);
        if (drilled != drilledUntil_.end() && drilled->second > levelTime())
            continue;
        auto aim = sight.aimAt(block->node().position(), kScreenMargin);
        if (!aim || aim->block != block)
            continue;
        tap(aim->screen);
        drilledUntil_[block] = levelTime() + block->initialHealth + kDrillPause;
        nextThrow_ = levelTime() + kDrillPause;
        return true;
    }
    return false;
}

bool AutoplayBot::reachable(const Block& block) const {
    auto found = unreachable_.find(&block);
    return found == unreachable_.end() || found->second < levelTime();
}

// The miner digs whatever it stands on once it stands still, so it stands still only on the column's
// blocks (or the core) and walks on otherwise: onto the nearest open block of the column, or, with the
// column cleared, to its foot on the core.
bool AutoplayBot::walkToWork(Player& miner) {
    double t = levelTime();
    float height = glm::length(miner.body->position());
    bool falling = height < lastHeight_ - kFalling;
    lastHeight_ = height;
    if (t < nextWalk_ || miner.throwing() || falling)
        return false;
    if (t - std::max(lastProgress_, lastRethink_) > kEscapeAfter)
        return escapeWalk();
    Block* digging = miner.CanDig();
    // The miner digs only once it has walked: a first step sets it going.
    if (digging && miner.lastMoved() == 0.0f) {
        walkTowards(miner, digging->node().position());
        return true;
    }
    eng::Vec3 minerAt = miner.body->position();
    std::vector<Block*> open = openColumnBlocks(minerAt);
    float topLayer = outermostReachable(open) - kLayerSlack;
    auto inTopLayer = [&](const Block& block) { return glm::length(block.node().position()) >= topLayer; };
    if (digging && (digging->isCore || (column_.contains(*digging) && inTopLayer(*digging)))) {
        // Digging where it should: the walks to the goal start again from here.
        goal_ = nullptr;
        walksToGoal_ = 0;
        return false;
    }
    Block* goal = nullptr;
    auto nearBlast = [&](const eng::Vec3& at) {
        return t < blastUntil_ && glm::length(at - blastAt_) < kSafeBlastDistance;
    };
    for (Block* block : open)
        if (reachable(*block) && inTopLayer(*block) && !nearBlast(block->node().position())) {
            goal = block;
            break;
        }
    if (goal) {
        if (goal != goal_) {
            goal_ = goal;
            walksToGoal_ = 0;
        }
        // A goal the miner keeps walking to without digging is out of its reach for a while.
        if (++walksToGoal_ > kWalksPerGoal) {
            unreachable_[goal] = t + kUnreachableFor;
            goal_ = nullptr;
        }
        walkTowards(miner, goal->node().position());
        return true;
    }
    if (!column_.chosen() || !column_.remaining().empty())
        return t < blastUntil_ ? false : escapeWalk();
    if (nearBlast(column_.foot()))
        return false;
    walkTowards(miner, column_.foot());
    return true;
}

// A drag from the screen's lower middle: the joystick's direction is the miner's walking direction in
// its pivot's frame (x to the pivot's +x, y to its +z), so the goal is read in that frame.
void AutoplayBot::walkTowards(Player& miner, const eng::Vec3& goal) {
    eng::Vec3 minerAt = miner.body->position();
    eng::Vec3 local = glm::inverse(miner.node().rotation()) * goal;
    eng::Vec2 direction(local.x, local.z);
    if (glm::length(direction) < 1e-4f)
        direction = eng::Vec2(1.0f, 0.0f);
    direction = glm::normalize(direction);
    // Over the sphere, not through it: the goal may lie deep under the miner.
    float cosine = glm::dot(glm::normalize(minerAt), glm::normalize(goal));
    float metres = std::acos(std::clamp(cosine, -1.0f, 1.0f)) * glm::length(minerAt);
    // Near the goal a shorter drag walks slower, so a step does not overshoot it.
    float share = kWalkDragShare * std::clamp(metres / kSlowWithin, kSlowestShare, 1.0f);
    double seconds = std::clamp(static_cast<double>(metres) / kWalkSpeed, kShortestWalk, kLongestWalk);
    eng::Vec2 size = engine_.screenSize();
    eng::Vec2 from = walkStart();
    drag(from, from + direction * (size.x * share), seconds);
    nextWalk_ = levelTime() + seconds + kWalkPause;
}

// Walks start in the screen's lower middle, or higher up where an overlay button sits there.
eng::Vec2 AutoplayBot::walkStart() const {
    eng::Vec2 size = engine_.screenSize();
    BotSight sight(scene());
    for (float height : {0.3f, 0.45f, 0.6f}) {
        eng::Vec2 from(size.x * 0.5f, size.y * height);
        if (!sight.nearOverlayButton(from))
            return from;
    }
    return eng::Vec2(size.x * 0.5f, size.y * 0.3f);
}

// Out of a pit whose walls it cannot dig, or off a rim: a long walk somewhere else each time, a little
// turned every round, then a fresh look for a column from there.
bool AutoplayBot::escapeWalk() {
    float angle = static_cast<float>(walkTurn_++) * 1.7f;
    eng::Vec2 direction(std::cos(angle), std::sin(angle));
    eng::Vec2 size = engine_.screenSize();
    eng::Vec2 from = walkStart();
    drag(from, from + direction * (size.x * kWalkDragShare), kEscapeWalk);
    nextWalk_ = levelTime() + kEscapeWalk + kWalkPause;
    lastRethink_ = levelTime();
    column_.rethink();
    unreachable_.clear();
    return true;
}

// A level where nothing has broken for minutes the bot loses on purpose, as a stuck player would: a
// stick at its own feet throws the miner off the planet, and retry starts the level afresh.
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

// The saucer's sticks blow the core too: it bombs the deepest open block of a column under the middle of
// the view, then the core at the column's foot, and any deepest open block in view when neither shows.
bool AutoplayBot::bombColumn(BotSight& sight) {
    if (levelTime() < nextThrow_)
        return false;
    if (auto ground = sight.groundInView())
        column_.update(
            scene(), [&] { return sight.planetBlocks(); }, *ground, levelTime());
    if (!column_.chosen() && column_.searching())
        return false;
    std::vector<Block*> open = openColumnBlocks(eng::Vec3(0.0f));
    std::optional<eng::Vec2> at;
    for (Block* block : open) {
        auto aim = sight.aimAt(block->node().position(), kScreenMargin);
        if (aim && aim->block == block) {
            at = aim->screen;
            break;
        }
    }
    if (!at && column_.chosen() && column_.remaining().empty()) {
        // The camera looks down the shaft at a slant, so a block beside the shaft may hide the core;
        // a covered one takes no blast, so the tap goes for the open end of what covers it.
        auto aim = sight.aimAt(column_.foot(), kScreenMargin);
        if (aim && aim->block && aim->block->isCore)
            at = aim->screen;
        else if (aim && aim->block)
            at = BotSight::worthAiming(*aim->block) && !aim->block->IsBlocked()
                     ? std::optional<eng::Vec2>(aim->screen)
                     : sight.uncoverTap(*aim->block, kScreenMargin);
    }
    if (!at)
        at = sight.deepestOpenBlockInView(kScreenMargin);
    if (!at) {
        turnView();
        return true;
    }
    tap(*at);
    nextThrow_ = levelTime() + kBombPause;
    return true;
}

// What must break next is out of sight, or every block in view is covered: a drag turns the planet a
// little, another way each time, as a player looks around, and the column is chosen again from there.
void AutoplayBot::turnView() {
    float angle = static_cast<float>(walkTurn_++) * 1.7f;
    eng::Vec2 direction(std::cos(angle), std::sin(angle));
    eng::Vec2 size = engine_.screenSize();
    eng::Vec2 from = size * 0.5f;
    drag(from, from + direction * (size.x * kTurnDragShare), kTurnDrag);
    nextThrow_ = levelTime() + kTurnDrag + kGesturePause;
    column_.rethink();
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
    // Walks follow one another without a pause: a miner still for 0.3 s starts digging where it stands.
    nextAction_ = std::max(nextAction_, levelTime() + seconds);
}

}  // namespace game
