// The release of a sprite collection the map's screens no longer show: its textures and
// loaded data go at once, the unused assets are swept after the end of the frame.

#include "Game/Map/GameContext.h"

#include <string>

#include "Game/FrontEnd/SceneLoading/SpriteCollectionRelease.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Map
{
void GameContext::UnloadSpriteCollection(ScriptRuntime::Ref<System::String> collectionPath)
{
    // A start by name with a null value would call the routine without its parameter.
    StartCoroutine(System::String::New(kUnloadSpriteCollectionRoutine), collectionPath != nullptr ? collectionPath : System::String::New(""));
}

ScriptRuntime::IEnumerator GameContext::UnloadSpriteCollectionRoutine(ScriptRuntime::Ref<System::String> collectionPath)
{
    if (const std::string path = System::String::Utf8Of(collectionPath); !path.empty())
        Game::FrontEnd::ReleaseSpriteCollectionAt(path);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield NuvroEngine::Resources::UnloadUnusedAssets();
}
} // namespace Game::Map
