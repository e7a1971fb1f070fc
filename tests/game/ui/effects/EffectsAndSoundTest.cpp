/*
 * Drives the effect pool and the sounds found by name inside a small test engine. Each test builds
 * its own engine and node, attaches the handler, fills in its data and steps once before calling
 * it. The effect tests share helpers that register a single effect kind, while the audio test
 * builds its child nodes itself.
 */
#include <gtest/gtest.h>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "ui/audio/AudioHandler.h"
#include "ui/effects/EffectHandler.h"

namespace game {
namespace {

eng::TemplateRef sparkTemplate() {
    auto root = std::make_shared<eng::Node>("Spark");
    root->addComponent<eng::ParticleSystem>();
    return eng::TemplateRef("Spark", root);
}

// The handler is returned by reference while the local node handle goes away, so it is usable only
// as long as the scene in t keeps the node.
EffectHandler& effectHandler(eng::TestEngine& t, int count) {
    auto node = t.scene().createNode("Effects");
    auto& handler = node->addComponent<EffectHandler>();
    handler.effects.push_back({EffectType::BlueOneCatch, sparkTemplate(), count});
    t.step();
    return handler;
}

TEST(EffectHandler, PlaysThePoolInTurnAndTakesOverTheOldest) {
    eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
    auto& handler = effectHandler(t, 3);
    auto pool = handler.pool(EffectType::BlueOneCatch);
    ASSERT_EQ(pool.size(), 3u);
    t.step();
    for (auto* effect : pool)
        EXPECT_FALSE(effect->isPlaying()) << "copies wait to be played";

    // One place more than there are copies: plays 0, 1 and 2 take copies 0, 1 and 2, then play 3
    // wraps round to copy 0 and overwrites its first place.
    const eng::Vec3 places[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    for (const auto& place : places)
        handler.PlayEffect(EffectType::BlueOneCatch, place);
    EXPECT_EQ(pool[0]->node().position(), places[3]) << "the fourth play moves copy 0 again";
    EXPECT_EQ(pool[1]->node().position(), places[1]);
    EXPECT_EQ(pool[2]->node().position(), places[2]);
    for (auto* effect : pool)
        EXPECT_TRUE(effect->isPlaying());
}

TEST(EffectHandler, SingleCopyReplaysAndUnknownKindPlaysNothing) {
    eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
    auto& handler = effectHandler(t, 1);
    handler.PlayEffect(EffectType::BlueOneCatch, {1, 0, 0});
    handler.PlayEffect(EffectType::BlueOneCatch, {5, 0, 0});
    EXPECT_EQ(handler.pool(EffectType::BlueOneCatch)[0]->node().position(), eng::Vec3(5, 0, 0));
    // Only BlueOneCatch was registered, so this kind has no copies to play and must end in a
    // logged error.
    handler.PlayEffect(EffectType::MonarchCatch, {1, 0, 0});
    EXPECT_TRUE(eng::Log::contains("EffectHandler: no effect of kind 1", eng::LogLevel::Error));
}

TEST(AudioHandler, PlaysAndStopsByChildName) {
    eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
    auto node = t.scene().createNode("Audio");
    auto& handler = node->addComponent<AudioHandler>();
    for (const char* name : {"coin", "fuse"}) {
        auto child = t.scene().createNode(name, node.get());
        child->addComponent<eng::SoundSource>().clip = std::string("sounds/") + name + ".ogg";
    }
    t.step();
    eng::SoundSource* coin = handler.playSound("coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_TRUE(coin->isPlaying());
    EXPECT_EQ(handler.playSound("missing"), nullptr);
    eng::SoundSource* fuse = handler.playSoundWithFade("fuse", 2.0f);
    ASSERT_NE(fuse, nullptr);
    EXPECT_TRUE(fuse->isPlaying()) << "the fade is not applied: the sound starts at once";
    handler.stopSound("coin");
    handler.stopSound("missing");
    EXPECT_FALSE(coin->isPlaying());
    EXPECT_TRUE(fuse->isPlaying()) << "only the named sound stops";
    // The event names the method and its argument as text. Coin is stopped and fuse is playing
    // here, so each event has a visible change to make.
    handler.onAnimationEvent({0.0f, "playSound", "coin"});
    EXPECT_TRUE(coin->isPlaying());
    handler.onAnimationEvent({0.0f, "stopSound", "fuse"});
    EXPECT_FALSE(fuse->isPlaying());
    EXPECT_TRUE(coin->isPlaying());
}

}  // namespace
}  // namespace game
