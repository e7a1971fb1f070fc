/*
 * Names the two phases of the game: loading and playing.
 */
#pragma once

namespace game {

enum class GameState : int {
    Loading = 0,
    Playing = 1,
};

}  // namespace game
