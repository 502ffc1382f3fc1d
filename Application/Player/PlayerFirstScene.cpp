#include "Application/Player/PlayerFirstScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
RuntimeSceneManager* s_PlayerScenes = nullptr;
} // namespace

namespace
{
// The first scene's handle while its asynchronous load runs; 0 when none runs.
int32_t s_PendingFirstScene = 0;

// A scene of the build that replaces the first one as soon as that one is loaded (and
// its run-on-load methods have run), so that a game scene can be shown on its own.
BootConfig::Parameter<const char*> s_StartScene("start-scene", nullptr);

// Asks for the start scene, if one is named, to load in the first one's place in the
// next frame; false, after printing why, when the build has no scene of that name.
bool RequestStartScene()
{
    const char* name = s_StartScene;
    if (name == nullptr || *name == '\0')
        return true;
    if (GetBuildSettings()->GetSceneIndex(name) < 0)
    {
        PrintConsole("The start scene '%s' is not in the build settings.\n", name);
        return false;
    }
    AsyncOperation* operation = GetRuntimeSceneManager()->LoadScene(name, -1, kSceneLoadSingle, 0, true);
    if (operation == nullptr)
        return false;
    PrintConsole("Loading the start scene '%s'\n", name);
    operation->Release();
    return true;
}

// A level file that is there but cannot be read leaves the scene empty: data the player
// cannot start on.
bool ReportFirstScene(RuntimeScene* scene)
{
    const BuildSettings* build = GetBuildSettings();
    const core::string levelFile = build->GetLevelName(0);
    PathNamePersistentManager* files = GetPathNamePersistentManager();
    const int32_t levelResult = files != nullptr ? files->GetLoadResult(files->InsertPathName(levelFile.c_str(), false)) : 0;
    if (scene == nullptr || scene->GetLoadState() != kSceneLoaded || levelResult != SerializedFile::kSuccess)
    {
        PrintConsole("The first scene %s (%s) could not be loaded.\n", levelFile.c_str(), build->GetScenes()[0].c_str());
        return false;
    }
    PrintConsole("Loaded the first scene '%s' (build index %d) with %zu root objects\n", scene->GetName().c_str(), scene->GetBuildIndex(),
                 scene->GetRootCount());
    List<Transform>& roots = scene->GetRoots();
    for (ListNode<Transform>* node = roots.first(); node != nullptr && node != roots.end(); node = node->GetNext())
        PrintConsole("  root: %s\n", node->GetData()->GetGameObjectName());
    return RequestStartScene();
}

// The build's first scene and its level file are there; false after printing why not.
bool FirstSceneIsThere(const char* dataPath)
{
    const BuildSettings* build = GetBuildSettings();
    if (build == nullptr || build->GetSceneCount() == 0)
    {
        PrintConsole("No scene in the build settings: the player has no first scene to load.\n");
        return false;
    }
    const core::string levelFile = build->GetLevelName(0);
    FileEntry level((core::string(dataPath) + "/" + levelFile).c_str());
    if (level.handler == nullptr || !level.Exists() || level.IsDirectoryAndExists())
    {
        PrintConsole("The first scene's level file %s was not found in %s.\n", levelFile.c_str(), dataPath);
        return false;
    }
    return true;
}

RuntimeSceneManager& PlayerScenes()
{
    if (GetRuntimeSceneManager() == nullptr)
    {
        s_PlayerScenes = NuvroNew<RuntimeSceneManager>(kMemSceneManager);
        SetRuntimeSceneManager(s_PlayerScenes);
    }
    return *GetRuntimeSceneManager();
}

bool LoadBuildsFirstScene(bool async, AsyncOperation** operation)
{
    const BuildSettings* build = GetBuildSettings();
    const core::string levelFile = build->GetLevelName(0);
    RuntimeSceneManager& scenes = PlayerScenes();
    SceneLoadParameters parameters;
    parameters.mode = kSceneLoadFirstScene;
    if (!async || operation == nullptr)
        return ReportFirstScene(scenes.LoadSceneImmediately(build->GetScenes()[0], levelFile, "sharedassets0.assets", 0, parameters));

    const size_t index = scenes.GetSceneCount();
    AsyncOperation* started = scenes.CreateSceneAndOperation(build->GetScenes()[0], levelFile, "sharedassets0.assets", 0, parameters);
    if (started == nullptr)
    {
        PrintConsole("The first scene %s (%s) could not be loaded.\n", levelFile.c_str(), build->GetScenes()[0].c_str());
        return false;
    }
    s_PendingFirstScene = scenes.GetSceneAt(index)->GetHandle();
    *operation = started;
    return true;
}
} // namespace

bool PlayerLoadFirstScene(const char* dataPath, bool async, AsyncOperation** operation, PlayerFirstSceneTakeOver takeOver)
{
    if (operation != nullptr)
        *operation = nullptr;
    if (!FirstSceneIsThere(dataPath))
        return false;
    PlayerScenes().CreateAndActivateEmptyScene();
    GetGlobalCallbacks().playerStart.Invoke();
    if (takeOver != nullptr && takeOver())
        return true;
    return LoadBuildsFirstScene(async, operation);
}

bool PlayerStartFirstSceneLoad(const char* dataPath, bool async, AsyncOperation** operation)
{
    if (operation != nullptr)
        *operation = nullptr;
    return FirstSceneIsThere(dataPath) && LoadBuildsFirstScene(async, operation);
}

bool PlayerFinishFirstScene()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    RuntimeScene* scene = scenes != nullptr && s_PendingFirstScene != 0 ? scenes->GetSceneByHandle(s_PendingFirstScene) : nullptr;
    s_PendingFirstScene = 0;
    return ReportFirstScene(scene);
}

void PlayerStopLoading()
{
    StopPreloadManager();
    PlayerUnloadScenes();
}

void PlayerUnloadScenes()
{
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->UnloadAllScenes();
}

void PlayerReleaseScenes()
{
    DestroyPreloadManager();
    if (s_PlayerScenes != nullptr)
    {
        SetRuntimeSceneManager(nullptr);
        NuvroDelete(s_PlayerScenes, kMemSceneManager);
        s_PlayerScenes = nullptr;
    }
}
