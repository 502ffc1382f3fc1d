#pragma once
// The behaviour of the small loading scene that every load passes through: it releases
// the sprite collections its table names for the scene change under way (the first entry
// matching the current and the target scene, later ones unread), sweeps unused assets
// and then reports itself ready, which the loading overlay waits for.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
// One entry of the clean-up table: the sprite collections (by resource path) to release
// when the game goes from one scene to the other.
class SceneChangeCleanup : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> fromScene;
    ScriptRuntime::Ref<System::String> toScene;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> spriteCollections;
};

class LoadingSceneController : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kCleanupLogText = "LoadingSceneController: releasing the sprite collections of ";

    static bool Ready();
    static void SetReady(bool ready);

    ScriptRuntime::IEnumerator Start();
    // The index of the entry that applies to the current change, or -1.
    int32_t MatchingCleanup() const;

    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<SceneChangeCleanup>>> cleanups;
};
} // namespace Game::FrontEnd
