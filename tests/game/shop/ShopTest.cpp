#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/TextMesh.h"
#include "game/BlockGame.h"
#include "shop/BuyOrder.h"
#include "shop/FloatButton.h"
#include "shop/Shop.h"

namespace game {
namespace {

using eng::Vec3;

// A stand built in code with known geometry: its root 10 units up the y axis (so outward is +y and its
// down is -y), two ray points half a unit to either side, the button on its pivot, a floor of blocks
// whose top lies exactly floatingHeight below the ray points, a camera and the miner's body.
class ShopStand {
  public:
    static constexpr float kHeight = 10.0f;

    ShopStand() {
        for (HubEvent e : {HubEvent::Buy, HubEvent::BuyNotEnoughMoney})
            Hub::on(e, HubCallback::function([this, e](const std::any& payload) {
                        game.heard.push_back({e, payload});
                    }));
        eng::Scene& scene = game.scene();
        camera = scene.createNode("Camera");
        camera->setPosition({0.0f, 14.0f, -8.0f});
        body = scene.createNode("Body");
        body->setPosition({0.0f, kHeight, 50.0f});

        root = scene.createNode("Shop");
        root->setPosition({0.0f, kHeight, 0.0f});
        auto pivot = root->createChild("ButtonPivot");
        pivot->setLocalPosition({0.0f, 1.0f, 0.0f});
        button = pivot->createChild("Button");
        button->setLocalPosition({0.0f, 0.5f, 0.0f});
        button->setLocalScale(Vec3(0.8f));
        button->attach(eng::Collider::box({1.0f, 1.0f, 0.1f}, "Button"));
        auto spawn = root->createChild("ItemSpawnPoint");
        spawn->setLocalPosition({0.0f, 0.5f, 0.3f});
        auto text = button->createChild("Price");

        shop = &root->addComponent<Shop>();
        shop->price = 30;
        shop->priceIncrease = 15;
        shop->floatingHeight = 1.0f;
        shop->maxOpenDistance = 4.0f;
        shop->buttonPivot = pivot;
        shop->button = button;
        shop->itemSpawnPoint = spawn;
        shop->cameraObject = camera;
        shop->playerBody = body;
        for (float x : {-0.5f, 0.5f}) {
            auto ray = root->createChild("Ray");
            ray->setLocalPosition({x, 0.0f, 0.0f});
            shop->rayPoints.push_back(ray);
        }
        button->addComponent<FloatButton>();
        shop->floatButton = button->getShared<FloatButton>();
        text->addComponent<eng::TextMesh>();
        shop->priceText = text->getShared<eng::TextMesh>();

        floor = block({0.0f, kHeight - 1.0f - 0.5f, 0.0f});
        game.step();
    }

    // A 4 × 1 × 4 block on the "Target" layer, centred at `center`.
    std::shared_ptr<eng::Node> block(const Vec3& center) {
        auto node = game.scene().createNode("Block");
        node->setPosition(center);
        node->attach(eng::Collider::box({4.0f, 1.0f, 4.0f}, "Target"));
        return node;
    }

    void moveMinerTo(float distance) { body->setPosition(root->position() + Vec3(0.0f, 0.0f, distance)); }
    bool press() { return button->getComponent<FloatButton>()->OnClick(); }
    const std::string& priceText() { return shop->priceText->text; }
    float height() { return root->position().y; }

    BlockGame game;
    std::shared_ptr<eng::Node> camera, body, root, button, floor;
    Shop* shop = nullptr;
};

TEST(Shop, CoinsThatCoverThePriceBuyTheItemAndRaiseThePrice) {
    ShopStand stand;
    EXPECT_EQ(stand.priceText(), "30");
    Hub::emit(HubEvent::MoneyUpdate, 30);
    stand.game.heard.clear();

    EXPECT_TRUE(stand.press());
    ASSERT_EQ(stand.game.count(HubEvent::MoneyUpdate), 1);
    EXPECT_EQ(std::any_cast<int>(stand.game.last(HubEvent::MoneyUpdate)->payload), 0);
    ASSERT_EQ(stand.game.count(HubEvent::Buy), 1);
    EXPECT_EQ(stand.game.heard.front().event, HubEvent::MoneyUpdate) << "the coins drop before the item";
    auto order = std::any_cast<BuyOrder>(stand.game.last(HubEvent::Buy)->payload);
    EXPECT_EQ(order.itemType, ItemType::Dynamite);
    EXPECT_EQ(order.price, 30) << "the price paid, before the rise";
    EXPECT_NEAR(glm::distance(order.itemSpawnPoint, Vec3(0.0f, 10.5f, 0.3f)), 0.0f, 1e-5f);
    EXPECT_EQ(stand.shop->price, 45);
    EXPECT_EQ(stand.priceText(), "45");
    EXPECT_EQ(stand.shop->currentMoney(), 0) << "the stand heard its own total";
    EXPECT_FALSE(eng::Log::contains("Not enough money", eng::LogLevel::Info));
}

TEST(Shop, TooFewCoinsRefuseTheSaleAndChangeNothing) {
    // Refused outright, and refused after a sale left too little for the raised price.
    for (bool buyFirst : {false, true}) {
        SCOPED_TRACE(buyFirst);
        ShopStand stand;
        Hub::emit(HubEvent::MoneyUpdate, buyFirst ? 50 : 29);
        if (buyFirst)
            stand.press();
        int price = stand.shop->price;
        std::string text = stand.priceText();
        int coins = stand.shop->currentMoney();
        stand.game.heard.clear();
        eng::Log::clear();

        EXPECT_TRUE(stand.press()) << "a refused press is still handled";
        EXPECT_EQ(stand.game.count(HubEvent::BuyNotEnoughMoney), 1);
        EXPECT_EQ(stand.game.count(HubEvent::MoneyUpdate), 0);
        EXPECT_EQ(stand.game.count(HubEvent::Buy), 0);
        EXPECT_TRUE(eng::Log::contains("Not enough money", eng::LogLevel::Info));
        EXPECT_EQ(stand.shop->price, price);
        EXPECT_EQ(stand.priceText(), text);
        EXPECT_EQ(stand.shop->currentMoney(), coins);
    }
}

TEST(Shop, AFloatButtonWithoutACallbackReportsFalse) {
    BlockGame game;
    auto node = game.scene().createNode("Button");
    EXPECT_FALSE(node->addComponent<FloatButton>().OnClick());
}

TEST(Shop, OpensWithinEightTenthsOfTheDistanceAndClosesOnlyBeyondAllOfIt) {
    ShopStand stand;
    struct Step {
        float distance;
        bool closed;
    };
    // In the band between 3.2 and 4 nothing changes, whichever way the miner comes.
    const Step walk[] = {{10.0f, true}, {3.5f, true},  {3.3f, true},  {3.1f, false},
                         {3.5f, false}, {3.9f, false}, {4.1f, true},  {3.9f, true},
                         {3.3f, true},  {2.0f, false}, {3.99f, false}};
    for (const Step& step : walk) {
        SCOPED_TRACE(step.distance);
        stand.moveMinerTo(step.distance);
        stand.game.step();
        EXPECT_EQ(stand.shop->closed(), step.closed);
    }
}

TEST(Shop, TheButtonShrinksAwayWhenClosingAndGrowsBackToItsScenePoseWhenOpening) {
    ShopStand stand;
    stand.moveMinerTo(1.0f);
    stand.game.step(45);  // 0.75 s: the first opening plays towards the pose the button already has
    EXPECT_NEAR(stand.button->localScale().x, 0.8f, 1e-4f);
    EXPECT_NEAR(stand.button->localPosition().y, 0.5f, 1e-4f);

    stand.moveMinerTo(5.0f);
    stand.game.step(45);
    EXPECT_NEAR(stand.button->localScale().x, Shop::kClosedScale, 1e-4f);
    EXPECT_NEAR(glm::length(stand.button->localPosition()), 0.0f, 1e-4f);

    // Turned round half-way (closing during an opening, then opening during that closing), the button
    // runs on from where it is, with no jump.
    stand.moveMinerTo(1.0f);
    stand.game.step(21);
    stand.moveMinerTo(5.0f);
    stand.game.step(21);
    float halfWay = stand.button->localScale().x;
    EXPECT_GT(halfWay, 0.1f);
    EXPECT_LT(halfWay, 0.7f);
    stand.moveMinerTo(1.0f);
    stand.game.step();
    EXPECT_NEAR(stand.button->localScale().x, halfWay, 0.05f);
    stand.game.step(45);
    EXPECT_NEAR(stand.button->localScale().x, 0.8f, 1e-4f);
}

TEST(Shop, TheButtonTurnsAboutTheStandsVerticalAndTiltsTowardsTheCamera) {
    ShopStand stand;
    // The stand leans over on the sphere; the camera stands up and to its side.
    stand.root->setPose({0.0f, 0.0f, 10.0f}, eng::euler(90.0f, 0.0f, 0.0f));
    stand.camera->setPosition(stand.root->transformPoint({6.0f, 5.0f, 3.0f}));
    stand.game.step();
    Vec3 toCamera = glm::normalize(stand.camera->position() - stand.root->position());
    EXPECT_GT(glm::dot(stand.button->forward(), toCamera), 0.9999f);
    EXPECT_NEAR(glm::dot(stand.root->up(), stand.button->right()), 0.0f, 1e-4f) << "no roll";
    Vec3 pivotUp = stand.root->inverseTransformDirection(stand.button->parent()->up());
    EXPECT_NEAR(pivotUp.y, 1.0f, 1e-5f) << "the pivot only turns about the vertical";
}

TEST(Shop, HoversOverTheNearestBlockAndSinksWhenTheBlocksBelowAreDugAway) {
    ShopStand stand;
    stand.game.step(30);
    EXPECT_FLOAT_EQ(stand.height(), ShopStand::kHeight) << "already floatingHeight above the floor";

    // A block left under one ray point is enough to hold the stand.
    stand.floor->setPosition({2.4f, ShopStand::kHeight - 1.5f, 0.0f});
    stand.game.step(30);
    EXPECT_FLOAT_EQ(stand.height(), ShopStand::kHeight);

    // Dug away: with no block within reach it sinks by a hundredth of floatingHeight per frame...
    stand.game.scene().removeNow(*stand.floor);
    stand.game.step(10);
    EXPECT_NEAR(stand.height(), ShopStand::kHeight - 0.1f, 1e-4f);

    // ...until the next block down is about floatingHeight below it, short of the last tenth.
    float lowerTop = ShopStand::kHeight - 2.5f;
    stand.block({0.0f, lowerTop - 0.5f, 0.0f});
    stand.game.step(600);
    float gap = stand.height() - lowerTop;
    EXPECT_GE(gap, 1.0f);
    EXPECT_LT(gap, 1.1f);
    float rest = stand.height();
    stand.game.step(20);
    EXPECT_FLOAT_EQ(stand.height(), rest) << "a height error under 0.1 leaves the stand still";
}

TEST(Shop, TheCoreExplosionSendsTheStandTwentyUnitsForwardAndRemovesIt) {
    ShopStand stand;
    stand.root->setRotation(eng::euler(0.0f, 90.0f, 0.0f));  // forward is +x now
    stand.game.step();
    Vec3 from = stand.root->position();
    double t0 = stand.game.time();
    Hub::emit(HubEvent::CoreExplosionBegin);
    stand.game.stepUntil(t0, 1.5);
    EXPECT_NEAR(glm::distance(stand.root->position(), from + Vec3(20.0f, 0.0f, 0.0f)), 0.0f, 0.05f);
    EXPECT_FALSE(stand.root->isRemoved());
    // Far from any ground it no longer hovers (which would sink it): it stays where the flight ended.
    stand.game.stepUntil(t0, 1.52);
    Vec3 landed = stand.root->position();
    stand.game.stepUntil(t0, 1.58);
    EXPECT_EQ(stand.root->position(), landed);
    stand.game.stepUntil(t0, 1.65);
    EXPECT_TRUE(stand.root->isRemoved());
}

TEST(Shop, NoPlayerRemovesTheStandAndALaterCoreExplosionPassesItBy) {
    ShopStand stand;
    size_t explosionListeners = Hub::listenerCount(HubEvent::CoreExplosionBegin);
    Vec3 where = stand.root->position();
    Hub::emit(HubEvent::NoPlayer);
    EXPECT_EQ(Hub::listenerCount(HubEvent::CoreExplosionBegin), explosionListeners - 1);
    Hub::emit(HubEvent::CoreExplosionBegin);
    stand.game.step();
    EXPECT_TRUE(stand.root->isRemoved());
    EXPECT_EQ(stand.root->position(), where);
    EXPECT_FALSE(stand.press()) << "the button left with its stand";
}

TEST(Shop, TheStandTemplatesButtonIsATapTargetThatSellsDynamiteAtItsShownPrice) {
    BlockGame game;
    eng::Node& root = game.spawn("shop/Shop", {0.0f, 6.0f, 0.0f});
    game.step();
    Shop& shop = *root.getComponent<Shop>();
    EXPECT_EQ(shop.priceText->text, std::to_string(shop.price));

    // A tap's ray from in front of the stand, aimed at the button, finds the pressable shape.
    EXPECT_EQ(shop.itemType, ItemType::Dynamite);
    eng::Node& button = shop.floatButton->node();
    Vec3 eye = button.position() + Vec3(0.0f, 0.0f, -10.0f);
    auto hit = game.scene().service<eng::PhysicsWorld>().raycast(eye, button.position() - eye, 100.0f,
                                                                 eng::PhysicsWorld::layerMask({"Button"}));
    ASSERT_TRUE(hit);
    FloatButton* pressed = hit->collider->node().getComponent<FloatButton>();
    ASSERT_NE(pressed, nullptr);

    Hub::emit(HubEvent::MoneyUpdate, shop.price);
    int price = shop.price;
    EXPECT_TRUE(pressed->OnClick());
    ASSERT_EQ(game.count(HubEvent::MoneyUpdate), 2);
    EXPECT_EQ(std::any_cast<int>(game.last(HubEvent::MoneyUpdate)->payload), 0);
    EXPECT_EQ(shop.priceText->text, std::to_string(price + shop.priceIncrease));
}

}  // namespace
}  // namespace game
