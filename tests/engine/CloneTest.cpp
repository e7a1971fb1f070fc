#include <gtest/gtest.h>

#include <vector>

#include "TestEngine.h"
#include "engine/scene/Clone.h"

namespace eng {
namespace {

struct Aim {
    NodeRef target;
    float weight = 1.0f;
    void describe(Fields& f) {
        f.field("target", target);
        f.field("weight", weight);
    }
};

// A reference only inside a list, the way a block keeps its ray points, or only inside a record.
class Pointers : public ComponentOf<Pointers> {
  public:
    static constexpr const char* kTypeName = "Pointers";
    std::vector<NodeRef> points;
    void describe(Fields& f) override { f.field("points", points); }
};

class Aimed : public ComponentOf<Aimed> {
  public:
    static constexpr const char* kTypeName = "Aimed";
    Aim aim;
    void describe(Fields& f) override { f.field("aim", aim); }
};

// Plain values only: nothing to remap.
class Plain : public ComponentOf<Plain> {
  public:
    static constexpr const char* kTypeName = "Plain";
    float size = 2.0f;
    void describe(Fields& f) override { f.field("size", size); }
};

TEST(Clone, ReferencesInListsAndRecordsFollowTheCopyWhateverTheFirstCloneOfTheClassHeld) {
    // The first clone of the class has an empty list and an unset record: what it shows of its class must
    // not let later clones skip their references.
    auto empty = std::make_shared<Node>("empty");
    empty->addComponent<Pointers>();
    empty->addComponent<Aimed>();
    empty->addComponent<Plain>();
    auto emptyCopy = cloneTree(*empty);
    EXPECT_TRUE(emptyCopy->getComponent<Pointers>()->points.empty());
    EXPECT_EQ(emptyCopy->getComponent<Plain>()->size, 2.0f);

    auto outside = std::make_shared<Node>("outside");
    auto prototype = std::make_shared<Node>("block");
    auto ray0 = prototype->createChild("Ray0");
    auto ray1 = prototype->createChild("Ray1");
    prototype->addComponent<Pointers>().points = {NodeRef(ray0), NodeRef(ray1), NodeRef(outside)};
    prototype->addComponent<Aimed>().aim.target = ray1;
    auto copy = cloneTree(*prototype);
    const auto& copied = copy->getComponent<Pointers>()->points;
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(copied[0].lock().get(), copy->child(0));
    EXPECT_EQ(copied[1].lock().get(), copy->child(1));
    EXPECT_EQ(copied[2].lock().get(), outside.get()) << "a reference out of the clone stays";
    EXPECT_EQ(copy->getComponent<Aimed>()->aim.target.lock().get(), copy->child(1));
}

}  // namespace
}  // namespace eng
