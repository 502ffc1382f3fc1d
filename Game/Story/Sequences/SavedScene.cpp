/*
 * Reads the scene name from the save and looks it up in the build's scene list; an empty or
 * unlisted name gives way to the map scene.
 */
#include "Game/Story/Sequences/SavedScene.h"

#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"

namespace Game::Story
{
std::string SavedScene::SceneToLoad(const char* logPrefix)
{
    const std::string saved = Game::Figures::SaveSystem::GetString(kLastSceneKey, std::string());
    if (saved.empty())
        return Game::Map::GameContext::MapSceneName()->ToUtf8();
    // A path the build does not hold has a negative index, so this test must precede the return.
    if (NuvroEngine::SceneManagement::SceneUtility::GetBuildIndexByScenePath(System::String::New(saved)) < 0)
    {
        NuvroEngine::Debug::LogWarning(System::String::New(kUnknownSceneWarning + saved));
        return Game::Map::GameContext::MapSceneName()->ToUtf8();
    }
    NuvroEngine::Debug::Log(System::String::New(std::string(logPrefix) + saved));
    return saved;
}
} // namespace Game::Story
