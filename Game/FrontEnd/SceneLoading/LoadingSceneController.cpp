/*
 * Frees what the scene being left no longer needs while the small loading scene is up. Start looks
 * up the table entry for the scene change in SceneLoader's state, releases its collections, sweeps
 * unused assets and raises a static flag. SceneLoader lowers that flag before it loads this scene
 * and starts the target only once it is up again.
 */
#include "Game/FrontEnd/SceneLoading/LoadingSceneController.h"

#include <string>

#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/SceneLoading/SpriteCollectionRelease.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;

namespace
{
bool s_LoadingSceneReady = false;

// A null text matches nothing, not even an empty name.
bool SameText(const Ref<System::String>& text, const std::string& value)
{
    return text.Get() != nullptr && text->ToUtf8() == value;
}
} // namespace

bool LoadingSceneController::Ready()
{
    return s_LoadingSceneReady;
}

void LoadingSceneController::SetReady(bool ready)
{
    s_LoadingSceneReady = ready;
}

// Both names must match. With entries Map to Battle, then Map to Map, a change from Map to Map
// gives 1; a missing table or no match gives -1, and null entries are passed over.
int32_t LoadingSceneController::MatchingCleanup() const
{
    if (cleanups.Get() == nullptr)
        return -1;
    const int32_t count = static_cast<int32_t>(cleanups->Length());
    for (int32_t i = 0; i < count; ++i)
    {
        const Ref<SceneChangeCleanup>& entry = (*cleanups)[i];
        if (entry.Get() != nullptr && SameText(entry->fromScene, SceneLoader::CurrentScene()) && SameText(entry->toScene, SceneLoader::TargetScene()))
            return i;
    }
    return -1;
}

ScriptRuntime::IEnumerator LoadingSceneController::Start()
{
    const int32_t match = MatchingCleanup();
    if (match >= 0)
    {
        Ref<SceneChangeCleanup> entry = (*cleanups)[match];
        NuvroEngine::Debug::Log(System::String::New(std::string(kCleanupLogText) + SceneLoader::CurrentScene() + " -> " + SceneLoader::TargetScene()));
        if (entry->spriteCollections.Get() != nullptr)
        {
            const int32_t count = static_cast<int32_t>(entry->spriteCollections->Length());
            for (int32_t i = 0; i < count; ++i)
            {
                const Ref<System::String>& path = (*entry->spriteCollections)[i];
                if (path.Get() != nullptr)
                    ReleaseSpriteCollectionAt(path->ToUtf8());
            }
        }
    }
    // The releases come before the sweep, so that it can also collect what they let go of.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield NuvroEngine::Resources::UnloadUnusedAssets();
    // Raised on every run, with or without a matching entry, because SceneLoader's routine waits
    // for it without a limit.
    SetReady(true);
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::SceneChangeCleanup, ScriptRuntime::Object, "Game.FrontEnd.dll", "Game.FrontEnd", "SceneChangeCleanup")
{
    // Stored with the loading scene's controller.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("fromScene", &Game::FrontEnd::SceneChangeCleanup::fromScene);
    c.Field("toScene", &Game::FrontEnd::SceneChangeCleanup::toScene);
    c.Field("spriteCollections", &Game::FrontEnd::SceneChangeCleanup::spriteCollections);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::LoadingSceneController, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "LoadingSceneController")
{
    c.Field("cleanups", &Game::FrontEnd::LoadingSceneController::cleanups);
    c.Method("Start", &Game::FrontEnd::LoadingSceneController::Start);
    // SetReady is not registered here, so this table gives scripts read access only.
    c.Method("get_Ready", &Game::FrontEnd::LoadingSceneController::Ready);
}
