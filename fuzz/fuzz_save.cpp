// The save set as the store reads it at start-up. The first byte picks which of the five files the rest
// of the input replaces ('0' the integers ... '4' the vectors), or '5' for the journal of a write cut
// short; the other files hold a set the game writes itself. The store must come up with every key it
// reads, from the files or from the initial values; whatever it holds it must save in a form it reads
// back unchanged. A journal the save writer accepts must read back as written and be finished as it
// holds it, within the data folder.

#include <memory>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "core/DataHandler.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveJournal.h"
#include "engine/platform/SaveWriter.h"
#include "engine/scene/Engine.h"

namespace {

using game::DataHandler;
using game::DataType;

struct SaveFile {
    const char* name;
    const char* text;
};

// The set the game writes on its first start.
constexpr SaveFile kGameSet[] = {
    {DataHandler::kIntFile, R"({"keys":[3,0,6,1],"values":[6,0,0,0]})"},
    {DataHandler::kFloatFile, R"({"keys":[5],"values":[1]})"},
    {DataHandler::kStringFile, R"({"keys":[],"values":[]})"},
    {DataHandler::kBoolFile, R"({"keys":[4],"values":[true]})"},
    {DataHandler::kVector3File, R"({"keys":[2],"values":[{"x":0,"y":0,"z":0}]})"},
};

struct StoredValues {
    int level, coins, universeSize, universeLevel;
    float universeScale;
    bool fastBoot;
    eng::Vec3 universeOffset;

    // Every key the game reads without a fallback; a missing one throws KeyNotFoundError.
    static StoredValues of(const DataHandler& store) {
        return {store.GetInt(DataType::Level),
                store.GetInt(DataType::Coins),
                store.GetInt(DataType::UniverseSize),
                store.GetInt(DataType::UniverseLevel),
                store.GetFloat(DataType::UniverseScale),
                store.GetBool(DataType::FastBoot),
                store.GetVector3(DataType::UniverseOffset)};
    }
    bool operator==(const StoredValues&) const = default;
};

bool loggedErrorContaining(std::string_view text) {
    for (const eng::LogLine& line : eng::Log::lines())
        if (line.level == eng::LogLevel::Error && line.text.find(text) != std::string::npos)
            return true;
    return false;
}

class SaveHarness {
  public:
    SaveHarness() : data_(fuzz::scratchFolder("save")) {
        eng::EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        config.dataDir = data_;
        engine_ = std::make_unique<eng::Engine>(config, eng::ComponentRegistry{});
    }

    static constexpr size_t kJournal = std::size(kGameSet);

    void run(size_t replaced, std::string_view text) {
        fuzz::quietLog();
        fuzz::emptyFolder(data_);
        for (size_t i = 0; i < std::size(kGameSet); ++i)
            fuzz::writeFile(data_ + kGameSet[i].name, i == replaced ? text : kGameSet[i].text);
        if (replaced == kJournal)
            finishJournal(std::string(text));

        DataHandler& store = startStore();
        StoredValues loaded = StoredValues::of(store);
        store.SaveData();
        engine_->saveWriter().flush();
        DataHandler& again = startStore();
        if (loggedErrorContaining("cannot be read"))
            fuzz::broken("the store cannot read the set it saved itself");
        if (!(StoredValues::of(again) == loaded))
            fuzz::broken("the values changed on the way through the save files");
        engine_->saveWriter().flush();
    }

  private:
    // What a writer opening the folder does with the journal `text` left there.
    void finishJournal(const std::string& text) {
        fuzz::writeFile(data_ + "/" + eng::SaveJournal::kFileName, text);
        std::optional<eng::SaveSet> set = eng::SaveJournal::decode(text, data_);
        if (set && eng::SaveJournal::encode(*set, data_) != text)
            fuzz::broken("the journal does not read back as it was written");
        { eng::SaveWriter writer(data_, eng::SaveWriter::Mode::Inline); }
        if (!set)
            return;
        for (const eng::SaveFile& file : set->files) {
            if (eng::SaveJournal::nameIn(data_, file.path) == std::nullopt)
                fuzz::broken("the journal names a file outside the data folder: " + file.path);
            if (eng::DataDirectory::readAllText(file.path) != file.text)
                fuzz::broken("the journal's file " + file.path + " was not written as the journal holds it");
        }
    }

    DataHandler& startStore() {
        engine_->resetScene();
        eng::Log::clear();
        auto node = std::make_shared<eng::Node>("Hub");
        auto& store = node->addComponent<DataHandler>();
        engine_->scene().add(node);
        engine_->step();  // the store announces its values at the end of its first frame
        return store;
    }

    std::string data_;
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static SaveHarness harness;
    size_t replaced = static_cast<unsigned char>(data[0] - '0') % (SaveHarness::kJournal + 1);
    harness.run(replaced, fuzz::textOf(data + 1, size - 1));
    return 0;
}
