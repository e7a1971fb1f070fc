/*
 * Checks the store that keeps the game's values by DataType key, and the text format of its save
 * files. Each value type (int, float, string, bool, vector) has its own map and its own file, and
 * the tests compare raw file text as well as values read back. The fixture puts a store into a
 * scene and can drop that scene and start a new store over the same files. Changes go out to
 * listeners within SetData but reach the disk when the frame ends. The last tests spoil files
 * between two starts and check what is salvaged, copied aside and repaired.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "core/DataHandler.h"
#include "core/SaveFileFormat.h"
#include "game/CoreGame.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The raw text of the five save files. The sets below are filled by position, so the order of
// these members must stay as it is.
struct SaveSet {
    std::string ints, floats, strings, bools, vectors;
};

// Keys are the numbers of DataType and pair with values by position: here UniverseSize (3) is 6,
// while Level (0), UniverseLevel (6) and Coins (1) are 0. The files are compared as exact text, so
// the order 3, 0, 6, 1 counts too, although it is not the numeric one.
const SaveSet kInitialSet{R"({"keys":[3,0,6,1],"values":[6,0,0,0]})", R"({"keys":[5],"values":[1]})",
                          R"({"keys":[],"values":[]})", R"({"keys":[4],"values":[true]})",
                          R"({"keys":[2],"values":[{"x":0,"y":0,"z":0}]})"};

// Same keys in the same order, but with the level and the universe level at 1, 140 coins and the
// universe map moved.
const SaveSet kFakeInitialSet{R"({"keys":[3,0,6,1],"values":[6,1,1,140]})", R"({"keys":[5],"values":[1]})",
                              R"({"keys":[],"values":[]})", R"({"keys":[4],"values":[true]})",
                              R"({"keys":[2],"values":[{"x":-42.5,"y":0,"z":-37.7}]})"};

class DataHandlerTest : public ::testing::Test {
  protected:
    // A store on a "Hub" node, created at once (as a scene load would).
    DataHandler& addStore(bool resetData = false, bool fakeInitialData = false) {
        // The flags are set while the node is still outside the scene. Adding it starts the store,
        // which reads or writes the files at once, so a flag set later would come too late.
        auto node = std::make_shared<eng::Node>("Hub");
        auto& store = node->addComponent<DataHandler>();
        store.resetData = resetData;
        store.fakeInitialData = fakeInitialData;
        game.scene().add(node);
        return store;
    }
    // A new scene with a new store over the same save files, as after a restart.
    DataHandler& restart(bool resetData = false) {
        // The old scene goes first, so two stores never share the files. The log is then cleared,
        // and tests can count the lines of the new start alone.
        game.engine().resetScene();
        eng::Log::clear();
        return addStore(resetData);
    }
    // A file that does not exist shows up as the text "<missing>", which expectCopiedAside relies
    // on.
    SaveSet saveSet() const {
        return {game.saveFile(DataHandler::kIntFile), game.saveFile(DataHandler::kFloatFile),
                game.saveFile(DataHandler::kStringFile), game.saveFile(DataHandler::kBoolFile),
                game.saveFile(DataHandler::kVector3File)};
    }
    void expectSaveSet(const SaveSet& expected) const {
        // Reads the set once and compares it file by file, so a failure shows which file differs.
        SaveSet actual = saveSet();
        EXPECT_EQ(actual.ints, expected.ints);
        EXPECT_EQ(actual.floats, expected.floats);
        EXPECT_EQ(actual.strings, expected.strings);
        EXPECT_EQ(actual.bools, expected.bools);
        EXPECT_EQ(actual.vectors, expected.vectors);
    }

    CoreGame game;
};

TEST_F(DataHandlerTest, FirstStartWritesTheInitialValues) {
    DataHandler& store = addStore();
    expectSaveSet(kInitialSet);
    EXPECT_EQ(store.GetInt(DataType::Level), 0);
    EXPECT_EQ(store.GetInt(DataType::UniverseSize), 6);
    EXPECT_TRUE(store.GetBool(DataType::FastBoot));
    EXPECT_EQ(store.GetFloat(DataType::UniverseScale), 1.0f);
    EXPECT_EQ(store.GetVector3(DataType::UniverseOffset), eng::Vec3(0.0f));
    // A first start has no files to load, and the store reports that as an error, so an error line
    // in the log does not by itself mean a spoiled set.
    EXPECT_TRUE(eng::Log::contains("There is no save data!", eng::LogLevel::Error));
    game.step();
    EXPECT_TRUE(eng::Log::contains("Game data saved!", eng::LogLevel::Info))
        << "told in the frame after the write";
}

// The files change once a frame, with everything the frame changed, and never while it runs.
TEST_F(DataHandlerTest, AFramesChangesLandInTheFilesTogetherWhenTheFrameEnds) {
    DataHandler& store = addStore();
    // The first start has a write of its own and a message that follows a frame later. Both are
    // let through and the log cleared, so that the count at the end covers only the three changes
    // below.
    game.step();
    game.flushSaves();
    game.step();  // tells of the first launch's save
    eng::Log::clear();
    store.SetData(DataType::Level, 3);
    store.SetData(DataType::UniverseScale, 2.5f);
    store.SetData(DataType::UniverseOffset, eng::Vec3(4.0f, 0.0f, -82.0f));
    // Reads the disk directly. The fixture's saveSet would not do here: other tests use saveFile
    // to see a value in the same frame in which it was set.
    EXPECT_EQ(eng::DataDirectory::readAllText(game.dataDir() + DataHandler::kIntFile), kInitialSet.ints)
        << "not while the frame runs";

    // The first step ends the frame and hands over the write, the flush waits until it is done,
    // and the second step lets the store report it.
    game.step();
    game.flushSaves();
    game.step();
    // Three changes of three types touch three files. The string and bool files must keep their
    // text, and the three writes together give one message.
    expectSaveSet({R"({"keys":[3,0,6,1],"values":[6,3,0,0]})", R"({"keys":[5],"values":[2.5]})",
                   kInitialSet.strings, kInitialSet.bools,
                   R"({"keys":[2],"values":[{"x":4,"y":0,"z":-82}]})"});
    EXPECT_EQ(eng::Log::count("Game data saved!"), 1) << "one write for the frame";
}

TEST_F(DataHandlerTest, FakeInitialDataStartsFurtherOn) {
    DataHandler& store = addStore(false, true);
    expectSaveSet(kFakeInitialSet);
    EXPECT_EQ(store.GetInt(DataType::Coins), 140);
    EXPECT_EQ(store.GetVector3(DataType::UniverseOffset), eng::Vec3(-42.5f, 0.0f, -37.7f));
}

TEST_F(DataHandlerTest, AStoredValueSurvivesARestartInItsPlace) {
    addStore().SetData(DataType::Coins, 250);
    // Only the fourth value changes, the one paired with key 1. Setting a key that is already
    // there must not move it to another place in the list.
    EXPECT_EQ(game.saveFile(DataHandler::kIntFile), R"({"keys":[3,0,6,1],"values":[6,0,0,250]})");

    DataHandler& reloaded = restart();
    EXPECT_EQ(reloaded.GetInt(DataType::Coins), 250);
    // A clean load logs this one line and nothing else. The number at its end is the loaded level.
    EXPECT_EQ(eng::Log::lines().size(), 1u);
    EXPECT_TRUE(eng::Log::contains("Game data loaded! 0", eng::LogLevel::Info));
    reloaded.SetData(DataType::UniverseOffset, eng::Vec3(-42.5f, 0.0f, -37.7f));
    reloaded.SetData(DataType::UniverseScale, 0.85f);
    // Both values were set without a step in between, so changes still waiting must reach the
    // files when the scene is dropped. The next line asks the store that this restart has just
    // created.
    EXPECT_EQ(restart().GetVector3(DataType::UniverseOffset), eng::Vec3(-42.5f, 0.0f, -37.7f));
    EXPECT_EQ(DataHandler::Instance()->GetFloat(DataType::UniverseScale), 0.85f);
}

TEST_F(DataHandlerTest, ResetDataIgnoresAndOverwritesTheSaveFiles) {
    addStore().SetData(DataType::Level, 4);
    // The level 4 saved before must be gone from the files as well as from memory; otherwise the
    // next normal start would bring it back.
    DataHandler& store = restart(true);
    EXPECT_EQ(store.GetInt(DataType::Level), 0);
    expectSaveSet(kInitialSet);
}

// Each getter looks only in the map of its own type. Level has a value, but as an int, so asking
// for its text throws instead of converting it or giving a default.
TEST_F(DataHandlerTest, AKeyMissingFromItsTypesMapIsAnError) {
    DataHandler& store = addStore();
    EXPECT_THROW(store.GetString(DataType::Level), KeyNotFoundError);
    EXPECT_THROW(store.GetInt(DataType::UniverseScale), KeyNotFoundError);
    EXPECT_THROW(store.GetVector3(DataType::Coins), KeyNotFoundError);
}

TEST_F(DataHandlerTest, InstanceIsTheStoreCreatedLastAndEmptyOnceItsSceneIsGone) {
    // This reference must not be used after restart, which drops the scene that owns the store.
    // Only Instance is asked from then on, and it turns null by itself when no store is left.
    DataHandler& first = addStore();
    EXPECT_EQ(DataHandler::Instance().get(), &first);
    DataHandler& second = restart();
    EXPECT_EQ(DataHandler::Instance().get(), &second);
    game.engine().resetScene();
    EXPECT_EQ(DataHandler::Instance(), nullptr);
}

// Notes each announced value as text with its type in front, so one comparison of lists checks
// type, value and order together.
class KeyListener : public eng::ComponentOf<KeyListener> {
  public:
    static constexpr const char* kTypeName = "KeyListener";
    std::vector<std::string> heard;
    void hear(const std::any& payload) {
        // The pointer form of any_cast gives null when the type does not match exactly, so at most
        // one branch takes the value. A vector would end up as "other".
        if (auto* i = std::any_cast<int>(&payload))
            heard.push_back("int " + std::to_string(*i));
        else if (auto* f = std::any_cast<float>(&payload))
            heard.push_back("float " + SaveFileFormat::floatText(*f));
        else if (auto* s = std::any_cast<std::string>(&payload))
            heard.push_back("text " + *s);
        else if (auto* b = std::any_cast<bool>(&payload))
            heard.push_back(*b ? "bool true" : "bool false");
        else
            heard.push_back("other");
    }
    // Builds a new callback on each call. The tests pass such a new one to off, so callbacks count
    // as equal when they bind the same object and method, not when they are the same object.
    DataCallback callback() { return DataCallback::bind(this, &KeyListener::hear); }
};

TEST_F(DataHandlerTest, LateStartAnnouncesIntFloatAndTextValuesInKeyOrderAtTheEndOfTheFrame) {
    DataHandler& store = addStore();
    auto& listener = game.scene().createNode("listener")->addComponent<KeyListener>();
    std::vector<DataType> order;
    for (int key = 0; key < kDataTypeCount; ++key) {
        // Each key gets two callbacks, because the payload carries the value but not the key: the
        // listener notes the value and the lambda notes the key, which it captures by value.
        store.on(static_cast<DataType>(key), listener.callback());
        store.on(static_cast<DataType>(key), DataCallback::guarded(&listener, [&order, key](const std::any&) {
                     order.push_back(static_cast<DataType>(key));
                 }));
    }
    game.step();
    // Level 0, Coins 1, UniverseSize 3, UniverseScale 5 and UniverseLevel 6, by rising key and not
    // in the files' order. Keys 2 (a vector) and 4 (a bool) are passed over, and the string map is
    // empty at the start.
    EXPECT_EQ(order, (std::vector<DataType>{DataType::Level, DataType::Coins, DataType::UniverseSize,
                                            DataType::UniverseScale, DataType::UniverseLevel}));
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"int 0", "int 0", "int 6", "float 1", "int 0"}));
    game.step();
    EXPECT_EQ(order.size(), 5u) << "announced once";
}

TEST_F(DataHandlerTest, SetDataAnnouncesToTheKeysListenersAndOffNeedsARegisteredCallback) {
    DataHandler& store = addStore();
    auto& listener = game.scene().createNode("listener")->addComponent<KeyListener>();
    store.on(DataType::FastBoot, listener.callback());
    // Registering the same callback twice is allowed and makes it hear each change twice. The
    // change to Coins adds nothing, since no one listens to that key.
    store.on(DataType::FastBoot, listener.callback());
    store.SetData(DataType::FastBoot, false);
    store.SetData(DataType::Coins, 3);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"bool false", "bool false"}));

    // Removes one of the two registrations, so the next change is heard once and the list grows
    // from two entries to three.
    store.off(DataType::FastBoot, listener.callback());
    store.SetData(DataType::FastBoot, true);
    EXPECT_EQ(listener.heard.back(), "bool true");
    EXPECT_EQ(listener.heard.size(), 3u);
    store.off(DataType::FastBoot, listener.callback());
    // With both registrations gone the callback is unknown to this key, so off throws. It does the
    // same for Coins, where it was never registered, so callers must pair on and off exactly.
    EXPECT_THROW(store.off(DataType::FastBoot, listener.callback()), std::invalid_argument);
    EXPECT_THROW(store.off(DataType::Coins, listener.callback()), std::invalid_argument);
}

TEST(SaveFileFormat, MismatchedListsFailWithBothCounts) {
    try {
        // read is the strict way in and throws on a faulty text, while salvage, used further down,
        // keeps what it can and lists the faults.
        SaveFileFormat::read<int>(R"({"keys":[0,1,3],"values":[1,2]})");
        // FAIL returns from the test rather than throwing, so this handler cannot swallow it; it
        // sees only the error from read.
        FAIL() << "no error";
    } catch (const DeserializationError& error) {
        EXPECT_STREQ(error.what(),
                     "there are 3 keys and 2 values after deserialization. Make sure that both key and value "
                     "types are serializable.");
    }
}

float floatFrom(const char* text) {
    float value = 0.0f;
    // Parses straight into a float, so the text is rounded once. Going through a double first
    // would round twice, which is what the last case below guards against.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

TEST(SaveFileFormat, FloatsUseTheShortestTextAndReadBackExactly) {
    struct Case {
        float value;
        const char* text;  // nullptr: any text that reads back exactly
    };
    const Case cases[] = {
        {1.0f, "1"},
        {-42.5f, "-42.5"},
        {-37.7f, "-37.7"},
        {0.1f, "0.1"},
        {0.0f, "0"},
        {FLT_MAX, nullptr},
        {FLT_TRUE_MIN, nullptr},
        // Its shortest text, read as a double, rounds to the neighbouring float.
        {floatFrom("7.038531e-26"), nullptr},
    };
    for (const Case& c : cases) {
        SerializableDictionary<DataType, float> map;
        map.set(DataType::UniverseScale, c.value);
        std::string text = SaveFileFormat::write(map);
        if (c.text) {
            // For -42.5 the whole text must be {"keys":[5],"values":[-42.5]}: no trailing zeros
            // and no spaces.
            EXPECT_EQ(text, std::string(R"({"keys":[5],"values":[)") + c.text + "]}");
        }
        auto back = SaveFileFormat::read<float>(text);
        // Exact equality is needed, for a tolerance would hide a value that came back as the
        // neighbouring float.
        EXPECT_EQ(back.at(DataType::UniverseScale), c.value) << text;
    }
}

// The edges of what a file may hold: a value just inside its type's range is kept, one just outside is
// left out and named, and a key repeated anywhere in the list, its last place too, takes none of its
// entries.
TEST(SaveFileFormat, KeepsValuesUpToTheEdgesOfTheirTypeAndNoEntryOfARepeatedKey) {
    struct IntCase {
        const char* values;
        std::optional<int> kept;
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so the
    // plain literal would have a wider type. The values in the second row are each one step past
    // the range.
    const IntCase ints[] = {
        {"[2147483647]", 2147483647},   {"[-2147483648]", -2147483647 - 1},
        {"[2147483648]", std::nullopt}, {"[-2147483649]", std::nullopt},
        {"[1.5]", std::nullopt},        {"[true]", std::nullopt},
    };
    for (const IntCase& c : ints) {
        auto salvaged =
            SaveFileFormat::salvage<int>(std::string(R"({"keys":[1],"values":)") + c.values + "}");
        EXPECT_EQ(salvaged.map.contains(DataType::Coins), c.kept.has_value()) << c.values;
        if (c.kept) {
            EXPECT_EQ(salvaged.map.at(DataType::Coins), *c.kept) << c.values;
            EXPECT_TRUE(salvaged.faults.empty()) << c.values;
        } else {
            // Too large, fractional and boolean values give the same fault text. The number in
            // brackets is the place in the list, not the key.
            EXPECT_EQ(salvaged.faults, std::vector<std::string>{"values[0] is not an integer"}) << c.values;
        }
    }
    // 3.4028234e38 is not quite the largest float but rounds to it, so it is kept. The value
    // -3.5e38 in the next check is past the lowest float and is left out.
    EXPECT_EQ(SaveFileFormat::salvage<float>(R"({"keys":[5],"values":[3.4028234e38]})")
                  .map.at(DataType::UniverseScale),
              FLT_MAX);
    EXPECT_FALSE(SaveFileFormat::salvage<float>(R"({"keys":[5],"values":[-3.5e38]})")
                     .map.contains(DataType::UniverseScale));

    // Key 0 stands at places 0 and 3 with the values 4 and 7. Neither can be preferred, so Level
    // is dropped, yet it is listed once and reported once; keys 1 and 3 keep 5 and 6.
    auto repeated = SaveFileFormat::salvage<int>(R"({"keys":[0,1,3,0],"values":[4,5,6,7]})");
    EXPECT_FALSE(repeated.map.contains(DataType::Level));
    EXPECT_EQ(repeated.map.at(DataType::Coins), 5);
    EXPECT_EQ(repeated.map.at(DataType::UniverseSize), 6);
    EXPECT_EQ(repeated.droppedKeys, std::vector<DataType>{DataType::Level});
    EXPECT_EQ(repeated.faults, std::vector<std::string>{"the key 0 appears more than once"});
}

TEST(SaveFileFormat, TextsAreEscaped) {
    SerializableDictionary<DataType, std::string> map;
    map.set(DataType::Level, "say \"hi\"\n");
    std::string text = SaveFileFormat::write(map);
    // Inside the raw literal \" and \n are two characters each, so this checks that the quote and
    // the line break are written as JSON escapes. The read that follows must turn them back.
    EXPECT_EQ(text, R"({"keys":[0],"values":["say \"hi\"\n"]})");
    EXPECT_EQ(SaveFileFormat::read<std::string>(text).at(DataType::Level), "say \"hi\"\n");
}

// A spoiled save set costs only what is spoiled: the rest is kept, the set as it was found is copied
// aside whole, and the repaired set is written back.
struct Spoiling {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must not appear twice in the table.
    const char* name;
    const char* file;
    const char* text;  // nullptr: the file is deleted
    // A piece of the message expected in the first log line, which must also name the spoiled
    // file.
    const char* fault;
    // What the store holds afterwards; before it held level 2, coins 77, scale 2.5, FastBoot false and
    // the offset (4, 0, -82).
    int level, coins;
    float scale;
    bool fastBoot;
    bool offsetKept;
};

// Level, UniverseLevel, scale and offset stand or fall together. In LevelOfWrongType the "2" is
// text, so the level drops to 0, the scale to 1 and the offset to zero, while the 77 coins stay. A
// fault in Coins, UniverseSize or FastBoot costs that value alone. Where the whole int file is
// lost, the coins go with it.
const Spoiling kSpoilings[] = {
    // The level and the universe map start again together, so the map is never laid out for another
    // planet than the one played.
    {"IntsNotJson", DataHandler::kIntFile, "{\"keys\":[3,0", "not valid JSON", 0, 0, 1.0f, false, false},
    {"IntsLengths", DataHandler::kIntFile, R"({"keys":[3,0,6,1],"values":[6,2,1]})",
     "there are 4 keys and 3 values after deserialization", 0, 0, 1.0f, false, false},
    {"CoinsMissing", DataHandler::kIntFile, R"({"keys":[3,0,6],"values":[6,2,0]})",
     "the key Coins is missing", 2, 0, 2.5f, false, true},
    {"LevelOfWrongType", DataHandler::kIntFile, R"({"keys":[3,0,6,1],"values":[6,"2",0,77]})",
     "values[1] is not an integer", 0, 77, 1.0f, false, false},
    {"KeyNotAnInteger", DataHandler::kIntFile, R"({"keys":["Level",0,6,1],"values":[6,2,0,77]})",
     "keys[0] is not an integer", 2, 77, 2.5f, false, true},
    {"FloatsMissing", DataHandler::kFloatFile, nullptr, "missing", 0, 77, 1.0f, false, false},
    {"FloatsNotText", DataHandler::kFloatFile, "\x01\xff\x7fscale", "not valid JSON", 0, 77, 1.0f, false,
     false},
    {"FloatOutOfRange", DataHandler::kFloatFile, R"({"keys":[5],"values":[1e39]})",
     "values[0] is not a number within a float's range", 0, 77, 1.0f, false, false},
    {"BoolsNotAnObject", DataHandler::kBoolFile, "[4,true]", "not a JSON object", 2, 77, 2.5f, true, true},
    {"RepeatedKey", DataHandler::kBoolFile, R"({"keys":[4,4],"values":[false,false]})",
     "the key 4 appears more than once", 2, 77, 2.5f, true, true},
    {"StringsWithoutValues", DataHandler::kStringFile, R"({"keys":[]})", "there is no \"values\" list", 2, 77,
     2.5f, false, true},
    {"OffsetOfWrongShape", DataHandler::kVector3File, R"({"keys":[2],"values":[{"x":1,"y":2}]})",
     "values[0] is not an object", 0, 77, 1.0f, false, false},
    // Values that read well but that no game could have reached.
    {"LevelFarOutside", DataHandler::kIntFile, R"({"keys":[3,0,6,1],"values":[6,2147483647,0,77]})",
     "the value of Level 2147483647 is outside 0 to 1000000", 0, 77, 1.0f, false, false},
    {"NegativeLevel", DataHandler::kIntFile, R"({"keys":[3,0,6,1],"values":[6,-1,0,77]})",
     "the value of Level -1 is outside", 0, 77, 1.0f, false, false},
    {"NegativeCoins", DataHandler::kIntFile, R"({"keys":[3,0,6,1],"values":[6,2,0,-5]})",
     "the value of Coins -5 is outside 0 to 2147483647", 2, 0, 2.5f, false, true},
    {"UniverseSizeZero", DataHandler::kIntFile, R"({"keys":[3,0,6,1],"values":[0,2,0,77]})",
     "the value of UniverseSize 0 is outside 1 to 1000", 2, 77, 2.5f, false, true},
    {"UniverseLevelBeyondTheMap", DataHandler::kIntFile, R"({"keys":[3,0,6,1],"values":[6,2,6,77]})",
     "the value of UniverseLevel 6 is not below UniverseSize 6", 0, 77, 1.0f, false, false},
    {"ScaleZero", DataHandler::kFloatFile, R"({"keys":[5],"values":[0]})",
     "the value of UniverseScale 0 is not a finite number above 0", 0, 77, 1.0f, false, false},
    {"ScaleNegative", DataHandler::kFloatFile, R"({"keys":[5],"values":[-2.5]})",
     "the value of UniverseScale -2.5 is not a finite number above 0", 0, 77, 1.0f, false, false},
    {"OffsetFarAway", DataHandler::kVector3File, R"({"keys":[2],"values":[{"x":1e30,"y":0,"z":0}]})",
     "the value of UniverseOffset a part is not within", 0, 77, 1.0f, false, false},
};

// GoogleTest finds this by its name and the argument's type and uses it to show the case in
// messages; without it a plain struct is printed as raw bytes.
void PrintTo(const Spoiling& spoiling, std::ostream* out) {
    *out << spoiling.name;
}

class SpoiledSaveSet : public DataHandlerTest, public ::testing::WithParamInterface<Spoiling> {};

// Searching backwards from position 0 can match only at the start, so this tests for a prefix. The
// iterator gives files in no fixed order, so callers must not rely on one.
std::vector<fs::path> filesWithPrefix(const std::string& directory, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

// Every file of `before` (as the set was found) has exactly one copy with the ".corrupt-" suffix.
void expectCopiedAside(const CoreGame& game, const SaveSet& before) {
    // The copies may still be waiting to be written, so they are pushed to disk before they are
    // counted.
    game.flushSaves();
    const std::pair<const char*, std::string> found[] = {
        {DataHandler::kIntFile, before.ints},        {DataHandler::kFloatFile, before.floats},
        {DataHandler::kStringFile, before.strings},  {DataHandler::kBoolFile, before.bools},
        {DataHandler::kVector3File, before.vectors},
    };
    for (const auto& [file, text] : found) {
        // The file constants are appended directly to the data directory, so they begin with a
        // separator; file + 1 steps over it to get the bare name, such as dataInt1.dat.
        auto copies = filesWithPrefix(game.dataDir(), std::string(file + 1) + ".corrupt-");
        if (text == "<missing>") {
            EXPECT_TRUE(copies.empty()) << file;
            continue;
        }
        // Must be an ASSERT, since the lines after it read copies[0].
        ASSERT_EQ(copies.size(), 1u) << file;
        EXPECT_EQ(eng::DataDirectory::readAllText(copies[0].string()), text) << file;
        // The suffix carries the time it was set aside, in UTC: .corrupt-YYYYMMDD-HHMMSS.
        EXPECT_TRUE(std::regex_match(
            copies[0].filename().string(),
            std::regex(std::string(file + 1) + R"(\.corrupt-20\d\d[01]\d[0-3]\d-[0-2]\d[0-5]\d[0-6]\d)")))
            << copies[0];
    }
}

TEST_P(SpoiledSaveSet, KeepsWhatTheOtherFilesAndKeysHold) {
    const Spoiling& c = GetParam();
    DataHandler& first = addStore();
    first.SetData(DataType::Level, 2);
    first.SetData(DataType::Coins, 77);
    first.SetData(DataType::UniverseScale, 2.5f);
    first.SetData(DataType::FastBoot, false);
    first.SetData(DataType::UniverseOffset, eng::Vec3(4.0f, 0.0f, -82.0f));
    if (c.text)
        game.writeSaveFile(c.file, c.text);
    else
        game.deleteSaveFile(c.file);
    // Taken after the spoiling and before the restart, because the restart repairs the files and
    // this text would be lost.
    SaveSet before = saveSet();

    DataHandler* store = nullptr;
    // The macro needs a statement it can wrap, so the new store's address goes into a pointer
    // declared outside it.
    ASSERT_NO_THROW(store = &restart());
    EXPECT_EQ(store->GetInt(DataType::Level), c.level);
    EXPECT_EQ(store->GetInt(DataType::Coins), c.coins);
    EXPECT_EQ(store->GetFloat(DataType::UniverseScale), c.scale);
    EXPECT_EQ(store->GetBool(DataType::FastBoot), c.fastBoot);
    EXPECT_EQ(store->GetVector3(DataType::UniverseOffset),
              c.offsetKept ? eng::Vec3(4.0f, 0.0f, -82.0f) : eng::Vec3(0.0f));
    // No case here changes the size in the end: in UniverseSizeZero the 0 is refused and the
    // initial 6 takes its place.
    EXPECT_EQ(store->GetInt(DataType::UniverseSize), 6);

    const auto& log = eng::Log::lines();
    ASSERT_FALSE(log.empty());
    // The fault must be the first thing logged, with the full path, ahead of the line that says
    // the data was loaded.
    EXPECT_EQ(log[0].level, eng::LogLevel::Error);
    EXPECT_NE(log[0].text.find(game.dataDir() + c.file), std::string::npos) << log[0].text;
    EXPECT_NE(log[0].text.find(c.fault), std::string::npos) << log[0].text;
    EXPECT_TRUE(eng::Log::contains("Game data loaded! " + std::to_string(c.level), eng::LogLevel::Info));
    expectCopiedAside(game, before);

    // A further start finds the repaired files and logs only the load line. If a fault were left
    // in them, it would be reported again and a second copy set aside.
    DataHandler& again = restart();
    EXPECT_EQ(eng::Log::lines().size(), 1u)
        << "the repaired set was written back whole: " << eng::Log::lines()[0].text;
    EXPECT_EQ(again.GetInt(DataType::Coins), c.coins);
}

INSTANTIATE_TEST_SUITE_P(DataHandler, SpoiledSaveSet, ::testing::ValuesIn(kSpoilings),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing of the set can be read: it is kept aside all the same and the game starts afresh.
TEST_F(DataHandlerTest, ASetWithNothingReadableIsKeptAsideAndTheGameStartsAfresh) {
    addStore().SetData(DataType::Level, 4);
    for (const char* file : {DataHandler::kIntFile, DataHandler::kFloatFile, DataHandler::kStringFile,
                             DataHandler::kBoolFile, DataHandler::kVector3File})
        game.writeSaveFile(file, "spoiled");
    // As above, the spoiled texts are kept for comparison before the restart replaces them with
    // the initial set.
    SaveSet before = saveSet();

    DataHandler& store = restart();
    EXPECT_EQ(store.GetInt(DataType::Level), 0);
    expectSaveSet(kInitialSet);
    EXPECT_EQ(eng::Log::lines()[0].text.find("The save file " + game.dataDir() + DataHandler::kIntFile), 0u);
    EXPECT_TRUE(std::any_of(eng::Log::lines().begin(), eng::Log::lines().end(), [](const eng::LogLine& line) {
        return line.text.starts_with("The unreadable save data was kept with the suffix .corrupt-");
    }));
    // With nothing read there is no load to report, unlike the cases above, where part of the set
    // survives and the load line still appears.
    EXPECT_FALSE(eng::Log::contains("Game data loaded! 0", eng::LogLevel::Info));
    expectCopiedAside(game, before);
}

TEST_F(DataHandlerTest, ASecondSpoiledSetDoesNotOverwriteTheFirstOne) {
    addStore();
    for (int i = 0; i < 2; ++i) {
        // Each round spoils the file that the round before has repaired. The two copies can fall
        // within the same second, to which their suffix is exact, and must still both be there.
        game.writeSaveFile(DataHandler::kIntFile, "broken " + std::to_string(i));
        restart();
    }
    game.flushSaves();
    auto copies = filesWithPrefix(game.dataDir(), "dataInt1.dat.corrupt-");
    ASSERT_EQ(copies.size(), 2u);
    // The copies come in no fixed order, so their texts are compared as a set. If one had replaced
    // the other, a text would be missing.
    std::set<std::string> texts;
    for (const auto& path : copies)
        texts.insert(eng::DataDirectory::readAllText(path.string()).value_or(""));
    EXPECT_EQ(texts, (std::set<std::string>{"broken 0", "broken 1"}));
}

}  // namespace
}  // namespace game
