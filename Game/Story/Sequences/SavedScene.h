#pragma once
// The scene a start or the end of the opening leads to: the scene the player left, as
// the map saved it, or the first map scene when none is saved. The saved text comes from
// the save (which a cloud copy may replace), so a scene the build does not hold is not
// loaded: a warning, and the first map scene instead.

#include <string>

namespace Game::Story
{
class SavedScene
{
public:
    // The saved scene the player left, which the map writes.
    static constexpr const char* kLastSceneKey = "LastScene";
    static constexpr const char* kUnknownSceneWarning = "The saved scene is not in the build; going on in the first map scene instead of ";

    // The saved scene (logged with the prefix) when one is saved and the build holds it,
    // else the first map scene.
    static std::string SceneToLoad(const char* logPrefix);
};
} // namespace Game::Story
