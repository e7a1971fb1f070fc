#pragma once
// The progress a won level's Continue moves on (Level, Coins, UniverseLevel, UniverseScale and
// UniverseOffset), one line of text per state, so that the continue churn tool can write down every
// state it reaches and a test can tell whether a save set it left holds one of them whole.

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "core/DataHandler.h"
#include "core/SaveFileFormat.h"

namespace game {

struct Progress {
    int level = 0;
    int coins = 0;
    int universeLevel = 0;
    float scale = 0.0f;
    eng::Vec3 offset{0.0f};

    static Progress of(const DataHandler& store) {
        return {store.GetInt(DataType::Level), store.GetInt(DataType::Coins),
                store.GetInt(DataType::UniverseLevel), store.GetFloat(DataType::UniverseScale),
                store.GetVector3(DataType::UniverseOffset)};
    }

    // "level coins universeLevel scale x y z", the floats in the save files' exact form.
    std::string line() const {
        return std::to_string(level) + " " + std::to_string(coins) + " " + std::to_string(universeLevel) +
               " " + SaveFileFormat::floatText(scale) + " " + SaveFileFormat::floatText(offset.x) + " " +
               SaveFileFormat::floatText(offset.y) + " " + SaveFileFormat::floatText(offset.z);
    }

    static std::optional<Progress> parse(const std::string& line) {
        std::istringstream in(line);
        Progress p;
        if (!(in >> p.level >> p.coins >> p.universeLevel >> p.scale >> p.offset.x >> p.offset.y >>
              p.offset.z))
            return std::nullopt;
        return p;
    }

    bool operator==(const Progress& other) const {
        return level == other.level && coins == other.coins && universeLevel == other.universeLevel &&
               scale == other.scale && offset == other.offset;
    }
};

}  // namespace game
