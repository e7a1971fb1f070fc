/*
 * Loads small JSON scenes, templates and clips from a temporary directory with a real engine, and
 * checks how the text becomes nodes, components and references. One component type with fields of
 * several kinds is the probe, and the keys in the JSON are the field names it describes. A test
 * writes its files, builds an engine over that directory, then loads the scene either in one call
 * or by repeating step() until it returns true. A fault in the files arrives as a ContentError,
 * whose message is compared by fragments.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <span>

#include "TestEngine.h"
#include "engine/anim/ClipLibrary.h"
#include "engine/scene/SceneLoading.h"

namespace eng {
namespace {

// The numbers leave a gap, so a name that is read as its place in the list shows.
enum class Shape { Round = 0, Square = 1, Spiky = 4 };

// The parameter picks the overload by its type and its value is not used. The table is static
// because the span that is returned does not own it. Its order shows in fault messages: "none of
// Round, Square, Spiky".
std::span<const EnumName> enumNames(Shape) {
    static constexpr EnumName kNames[] = {{"Round", 0}, {"Square", 1}, {"Spiky", 4}};
    return kNames;
}

class Holder : public ComponentOf<Holder> {
  public:
    // The "type" key in the JSON below names the component by this string.
    static constexpr const char* kTypeName = "Holder";
    NodeRef target;
    Ref<Holder> other;
    TemplateRef prefab;
    // The default counts: the untouched template is expected to still show 1.0, since its file
    // sets no speed.
    float speed = 1.0f;
    std::vector<int> numbers;
    Shape shape = Shape::Round;
    std::vector<Shape> shapes;
    // Nothing in the type says that this string may name a clip. The clip test puts paths here, so
    // the loading has to find them from the text alone.
    std::string note;
    // The strings given here are the keys that scene and template files must use. A key that
    // matches none of them, such as "sped", is a fault and is not skipped.
    void describe(Fields& f) override {
        f.field("target", target);
        f.field("other", other);
        f.field("prefab", prefab);
        f.field("speed", speed);
        f.field("numbers", numbers);
        f.field("shape", shape);
        f.field("shapes", shapes);
        f.field("note", note);
    }
};

class ContentFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = TestEngine::makeTempDir();
        std::filesystem::create_directories(dir_ + "/scenes");
        std::filesystem::create_directories(dir_ + "/templates");
    }
    // Creates the folders in between, so nested names such as templates/parts/Inner.json work, and
    // replaces a file that is already there. The stream is a temporary, closed at the end of its
    // statement, so the text is on disk before the next line loads it.
    void write(const std::string& relative, const std::string& text) {
        std::filesystem::path file = dir_ + "/" + relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Gives a new engine with its own registry on every call, which lets the fault test rewrite
    // scenes/S.json and load it afresh for each case. Call it after the files a load needs are
    // written, or write them before that load starts.
    std::unique_ptr<Engine> engine() {
        ComponentRegistry registry;
        registry.add<Holder>();
        EngineConfig config;
        config.fixedDelta = 0.1;
        config.contentDir = dir_;
        config.dataDir = dir_ + "/data";
        return std::make_unique<Engine>(config, std::move(registry));
    }
    std::string dir_;
};

TEST_F(ContentFiles, SceneResolvesReferencesAndTemplates) {
    write("templates/Thing.json", R"({"name": "Thing", "components": [{"type": "Holder", "target": "Inner"}],
        "children": [{"name": "Inner", "position": [0, 1, 0]}]})");
    // A refers to B and B/C, which come later in the list, so references can be resolved only once
    // the nodes they name exist. The scene's paths start at its root, while the template's "Inner"
    // is looked up inside the template.
    write("scenes/S.json", R"({"nodes": [
        {"name": "A", "components": [{"type": "Holder", "target": "B/C", "other": "B", "prefab": "Thing",
                                      "speed": 2.5, "numbers": [1, 2, 3]}]},
        {"name": "B", "rotation": [0, 90, 0], "components": [{"type": "Holder"}],
         "children": [{"name": "C"}]},
        {"name": "T", "template": "Thing", "position": [5, 0, 0]}]})");
    auto e = engine();
    e->loadSceneNow("S");
    Scene& s = e->scene();
    auto* a = s.find("A")->getComponent<Holder>();
    EXPECT_EQ(a->target.get(), s.find("B/C"));
    EXPECT_EQ(a->other.get(), s.find("B")->getComponent<Holder>());
    EXPECT_FLOAT_EQ(a->speed, 2.5f);
    EXPECT_EQ(a->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(a->prefab);
    // An instance made at run time must point at its own Inner. Had the reference been copied as
    // it stands, it would still lead to the template's child.
    auto clone = s.instantiate(a->prefab);
    EXPECT_EQ(clone->getComponent<Holder>()->target.get(), clone->childByName("Inner"));
    auto* placed = s.find("T")->getComponent<Holder>();
    EXPECT_EQ(placed->target.get(), s.find("T/Inner"));
    // Inner sits at x 0 under a node placed at x 5, so position() has to include the parent: 5 + 0
    // = 5.
    EXPECT_NEAR(s.find("T/Inner")->position().x, 5.0f, 1e-5f);
}

TEST_F(ContentFiles, ATemplatedNodeSetsFieldsOfTheTemplatesOwnComponentsAndAddsOthers) {
    write("templates/Thing.json", R"({"name": "Thing", "components": [{"type": "Holder", "target": "Inner"}],
        "children": [{"name": "Inner"}]})");
    // T names a component type its template already has. The entry is laid over that component:
    // "other" and "speed" are set, "target" is left as the template gave it.
    write("scenes/S.json", R"({"nodes": [
        {"name": "B", "components": [{"type": "Holder"}]},
        {"name": "T", "template": "Thing", "components": [{"type": "Holder", "other": "B", "speed": 3}]}]})");
    auto e = engine();
    e->loadSceneNow("S");
    Scene& s = e->scene();
    Node& placed = *s.find("T");
    // A second Holder here would mean the scene's entry was added beside the template's own. This
    // is an ASSERT because the checks below rely on there being just one.
    ASSERT_EQ(placed.components().size(), 1u);
    auto* holder = placed.getComponent<Holder>();
    EXPECT_EQ(holder->target.get(), s.find("T/Inner")) << "the template's own reference stays";
    EXPECT_EQ(holder->other.get(), s.find("B")->getComponent<Holder>());
    EXPECT_FLOAT_EQ(holder->speed, 3.0f);
    EXPECT_FLOAT_EQ(e->content().loadTemplate("Thing").root()->getComponent<Holder>()->speed, 1.0f)
        << "the template itself is untouched";
}

TEST_F(ContentFiles, AnEnumerationReadsByNameAndByNumber) {
    write("scenes/S.json", R"({"nodes": [
        {"name": "A", "components": [{"type": "Holder", "shape": "Spiky", "shapes": ["Square", 4, "Round", 9]}]}]})");
    auto e = engine();
    e->loadSceneNow("S");
    auto* a = e->scene().find("A")->getComponent<Holder>();
    // Spiky stands third in the table but has the value 4, so reading it by place would give 2. In
    // the list, the plain number 4 must give Spiky too.
    EXPECT_EQ(a->shape, Shape::Spiky);
    EXPECT_EQ(a->shapes,
              (std::vector<Shape>{Shape::Square, Shape::Spiky, Shape::Round, static_cast<Shape>(9)}))
        << "a number outside the names still reads, as older files rely on";
}

TEST_F(ContentFiles, FaultsAreReportedWithTheirPlace) {
    struct Case {
        std::string scene;
        std::string expected;
    };
    // Pairs a scene with a fragment its message must contain. "None" is a well-formed template
    // name without a file, while "../x" is refused for the name itself. 1e400 is too large for a
    // double. The last case has its fault inside a template, and the message must name that file
    // as well as the scene.
    const Case cases[] = {
        {R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "unknown component type \"Nope\""},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "sped": 1}]}]})",
         "unknown field \"sped\""},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "target": "Missing"}]}]})",
         "no node at \"Missing\""},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "speed": "fast"}]}]})",
         "expected a number"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "prefab": "None"}]}]})",
         "cannot be read"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "prefab": "../x"}]}]})",
         "bad template name"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "shape": "Hexagon"}]}]})",
         "field \"shape\": \"Hexagon\" is none of Round, Square, Spiky"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "shape": 1.5}]}]})",
         "field \"shape\": expected one of Round, Square, Spiky (or its number)"},
        {R"({"nodes": [{"name": "A", "colour": 1}]})", "unknown node key \"colour\""},
        {R"({"nodes": [{"name": ["A"]}]})", "\"name\" must be a string"},
        {R"({"nodes": [)", "parse error"},
        {R"({"nodes": [{"name": "A", "position": [0, 1e400, 0]}]})", "number overflow"},
        {R"([1, 2])", "a scene file is"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "prefab": "Broken"}]}]})",
         "templates/Broken.json"},
    };
    write("templates/Broken.json", R"({"name": "Broken", "components": [{"type": "Nope"}]})");
    // At once, and a piece at a time: the same fault, from the same place.
    const std::function<void(Engine&)> loads[] = {
        [](Engine& e) { e.loadSceneNow("S"); },
        [](Engine& e) {
            // The loop needs no body, since step() does the work; a fault leaves it as an
            // exception.
            SceneLoading loading(e, "S");
            while (!loading.step()) {
            }
        },
    };
    // Runs all 14 cases through both ways of loading, 28 loads in total.
    for (const auto& load : loads)
        for (const auto& c : cases) {
            write("scenes/S.json", c.scene);
            // Built outside the try block, so that a ContentError is accepted from the load alone
            // and not from setting up the engine.
            auto e = engine();
            try {
                load(*e);
                // Records the failure without leaving the test, so the remaining cases still run.
                ADD_FAILURE() << "accepted: " << c.scene;
            } catch (const ContentError& error) {
                EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
                EXPECT_NE(std::string(error.what()).find("scenes/S.json"), std::string::npos) << error.what();
            }
        }
}

// Each template in a step of its own, the ones a template names before it, the scene after them; a string
// that only looks like a template's name (here a broken one's) is no fault of a scene that never uses it.
// Templates in folders of their own are known by their path.
TEST_F(ContentFiles, ASceneLoadedInStepsBuildsItsTemplatesFirstOneAtATime) {
    write("templates/parts/Inner.json", R"({"name": "Inner"})");
    write("templates/Outer.json", R"({"name": "Outer", "children": [{"template": "parts/Inner"}]})");
    write("templates/Broken.json", R"({"name": "Broken", "components": [{"type": "Nope"}]})");
    // The second node is called Broken, like the spoiled template, but uses parts/Inner. That
    // template is therefore needed twice, through Outer and through the prefab field.
    write("scenes/S.json", R"({"nodes": [{"name": "A", "template": "Outer"},
                                         {"name": "Broken", "components": [{"type": "Holder", "prefab": "parts/Inner"}]}]})");
    auto e = engine();
    Content& content = e->content();
    SceneLoading loading(*e, "S");
    int steps = 0;
    int cached = 0;
    while (!loading.step()) {
        ++steps;
        // Stops a loading that never finishes from hanging the test.
        ASSERT_LT(steps, 20);
        // The two bools add up to the number of templates built so far, 0 to 2; the growth since
        // the last step shows how many this step built.
        int now = content.hasTemplate("parts/Inner") + content.hasTemplate("Outer");
        if (e->scene().find("A")) {
            EXPECT_EQ(now, 2) << "the scene is built after its templates";
        }
        EXPECT_LE(now - cached, 1) << "never two templates in one step";
        cached = now;
        if (content.hasTemplate("Outer")) {
            EXPECT_TRUE(content.hasTemplate("parts/Inner"));
        }
    }
    // The loop body does not run after the step that returns true, so this count was taken before
    // the final step: both templates were there by then.
    EXPECT_EQ(cached, 2) << "both built ahead of the scene";
    // Counts the calls that returned false, so the loading took at least five calls with the last
    // one.
    EXPECT_GE(steps, 4);
    Node* a = e->scene().find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->children().size(), 1u);
    EXPECT_TRUE(loading.step()) << "done stays done";
}

// Its animators would read each clip the first time they play it, in a frame of play: the clips its files
// name are read during the loading, one a step, after the templates; a broken one is left for the
// animator to report. The next scene reads none of them again.
TEST_F(ContentFiles, ASceneLoadedInStepsReadsTheClipsItNamesAhead) {
    write("clips/a/Wave.json", R"({"length": 1})");
    write("clips/Hop.json", R"({"length": 2})");
    // Cut off after the colon, so it cannot be parsed. Clips/none.json, named by the scene below,
    // has no file at all. Neither may stop the loading.
    write("clips/Bad.json", R"({"length": )");
    // Hop is named only by a child inside the template, so the search for clips has to go below
    // the root node.
    write("templates/Mover.json", R"({"name": "Mover", "components": [{"type": "Holder",
        "note": "clips/a/Wave.json"}], "children": [{"name": "Leg", "components": [{"type": "Holder", "note": "clips/Hop.json"}]}]})");
    write("scenes/S.json", R"({"nodes": [{"name": "A", "template": "Mover"},
        {"name": "B", "components": [{"type": "Holder", "note": "clips/Bad.json"}]},
        {"name": "C", "components": [{"type": "Holder", "note": "clips/none.json"}]}]})");
    auto e = engine();
    ClipLibrary& clips = e->clips();
    SceneLoading loading(*e, "S");
    int cached = 0;
    for (int steps = 0; !loading.step(); ++steps) {
        ASSERT_LT(steps, 20);
        int now = clips.has("clips/a/Wave.json") + clips.has("clips/Hop.json");
        EXPECT_LE(now - cached, 1) << "never two clips in one step";
        if (now > 0) {
            EXPECT_TRUE(e->content().hasTemplate("Mover")) << "the templates come first";
        }
        cached = now;
    }
    EXPECT_EQ(cached, 2);
    EXPECT_FALSE(clips.has("clips/Bad.json"));
    ASSERT_NE(e->scene().find("B"), nullptr);
    // The loading passed over this clip, yet asking for it directly still throws, so the fault is
    // put off and not lost.
    EXPECT_THROW(clips.load("clips/Bad.json"), ContentError);

    const AnimationClip* wave = clips.load("clips/a/Wave.json").get();
    // The file now says 5. Getting the same pointer back with length 1 shows that the second scene
    // load used the clip already held and did not read the file again.
    write("clips/a/Wave.json", R"({"length": 5})");
    e->loadSceneNow("S");
    EXPECT_EQ(clips.load("clips/a/Wave.json").get(), wave);
    EXPECT_FLOAT_EQ(wave->length, 1.0f);
}

TEST_F(ContentFiles, TemplateThatContainsItselfIsRefused) {
    // Building Loop needs Loop as its own child, which would go on without end if it were not
    // refused.
    write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    auto e = engine();
    EXPECT_THROW(e->content().loadTemplate("Loop"), ContentError);
}

}  // namespace
}  // namespace eng
