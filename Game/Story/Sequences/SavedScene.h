#pragma once
// The scene a start or the end of the opening leads to: the scene the player left, as
// the map saved it, or the first map scene when none is saved.

#include <string>

namespace Game::Story
{
class SavedScene
{
public:
    // The saved scene the player left, which the map writes.
    static constexpr const char* kLastSceneKey = "LastScene";

    // The saved scene (logged with the prefix) when one is saved, else the first map
    // scene.
    static std::string SceneToLoad(const char* logPrefix);
};
} // namespace Game::Story
