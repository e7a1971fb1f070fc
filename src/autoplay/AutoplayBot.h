#pragma once
// A player made of code, for end-to-end tests, soak runs and benchmarks. It looks at the scene the way a
// player looks at the screen (where the miner stands, whether it is digging, which button shows, which
// blocks are in view) and acts only through mouse gestures fed into the platform's input state, so its
// taps and drags take the real path: the touch hub, the joystick, the camera's ray, the UI's buttons.
//
// Its play: it picks a column down to the core near the miner where the fewest blocks stand in the way
// (CoreColumn), and works that column's blocks away from the outside in, which digs a crater wide enough
// to walk down: it walks the miner onto the nearest open block of the column and lets it dig, throws
// dynamite at open blocks of the column far enough from the miner for the blast to be safe, buys dynamite
// when the stand is open and the coins suffice, and in drill mode fixes drills to them; at the column's
// foot the miner digs the core. Without a miner it has the saucer bomb a column under the view's middle. It
// presses continue, play and retry, and reports every level it leaves. Only a level where nothing has
// broken for minutes (content it cannot read) it loses on purpose, and retries.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/CoreColumn.h"
#include "autoplay/LevelReport.h"
#include "autoplay/PlanetBlocks.h"
#include "engine/math/Math.h"
#include "engine/platform/InputScriptPlayer.h"

namespace eng {
class Engine;
class Scene;
}  // namespace eng

namespace game {

class Block;
class BotSight;
class Player;

class AutoplayBot : public std::enable_shared_from_this<AutoplayBot> {
  public:
    // A level that has not ended after this much game time counts as stuck, and the bot gives up.
    static constexpr double kGiveUpAfter = 600.0;

    // `levels` <= 0: play on until the run is stopped.
    AutoplayBot(eng::Engine& engine, int levels);

    // The engine's before-frame hook: looks at the scene, decides, and feeds this frame's input.
    void beforeFrame();
    // After each frame: the seconds the game logic took (the caller leaves out the bot's own beforeFrame).
    void frameDone(double gameLogicSeconds);

    // Every level asked for has been reported, or the bot gave up.
    bool done() const { return done_; }
    bool gaveUp() const { return gaveUp_; }
    const std::vector<LevelReport>& reports() const { return reports_; }
    // Called with each report as the bot leaves the level.
    std::function<void(const LevelReport&)> onReport;

    // Hub listeners, registered again in every scene the bot sees.
    void OnCoreExplosionBegin(const std::any&);
    void OnLevelFailed(const std::any&);

  private:
    void beginLevel();
    void decide(BotSight& sight);
    bool pressShownButton();
    void noteOutcome(LevelOutcome outcome);
    void reportLevel();
    void giveUp();

    // Play with a miner.
    void playMiner(Player& miner, BotSight& sight);
    bool buyDynamite(Player& miner, BotSight& sight);
    bool throwDynamite(Player& miner, BotSight& sight);
    bool fixDrill(Player& miner, BotSight& sight);
    bool sacrificeMiner(Player& miner, BotSight& sight);
    bool walkToWork(Player& miner);
    bool escapeWalk();
    void walkTowards(Player& miner, const eng::Vec3& goal);
    eng::Vec2 walkStart() const;
    void noteProgress(BotSight& sight);
    // The column's blocks that nothing covers, nearest to `minerAt` first.
    std::vector<Block*> openColumnBlocks(const eng::Vec3& minerAt) const;
    bool reachable(const Block& block) const;
    // How far from the planet's centre the outermost of `open` lies that the miner has not given up on.
    float outermostReachable(const std::vector<Block*>& open) const;
    // Play without one: the saucer throws at a column's blocks, then its core.
    bool bombColumn(BotSight& sight);
    void turnView();

    void tap(eng::Vec2 pixels);
    void drag(eng::Vec2 from, eng::Vec2 to, double seconds);
    double levelTime() const;
    eng::Scene& scene() const;

    eng::Engine& engine_;
    int levels_;
    eng::InputScriptPlayer pointer_;
    uint64_t seenSceneLoads_ = 0;
    std::vector<LevelReport> reports_;
    std::optional<LevelReport> current_;
    bool outcomeKnown_ = false;
    bool done_ = false;
    bool gaveUp_ = false;

    double levelStart_ = 0.0;
    int blocksAtStart_ = -1;
    double nextAction_ = 0.0;
    double nextThought_ = 0.0;
    double nextThrow_ = 0.0;
    double nextBuy_ = 0.0;
    double nextWalk_ = 0.0;
    int walkTurn_ = 0;
    CoreColumn column_;
    PlanetBlocks planetBlocks_;
    // Blocks broken so far and when the last one broke: a level where nothing breaks is a stuck one.
    int blocksLeft_ = -1;
    double lastProgress_ = 0.0;
    double lastRethink_ = 0.0;
    float lastHeight_ = 0.0f;
    // Where the last stick lands, and until when it may still blow.
    eng::Vec3 blastAt_{0.0f};
    double blastUntil_ = 0.0;
    const Block* goal_ = nullptr;
    int walksToGoal_ = 0;
    // Goals walked to again and again without breaking, left alone until the given level time.
    std::map<const Block*, double> unreachable_;
    // Blocks with a drill on them, until the drill should be through.
    std::map<const Block*, double> drilledUntil_;
};

}  // namespace game
