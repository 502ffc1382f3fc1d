#pragma once
// The player's first scene: the scene manager the player owns, an empty active scene,
// then the first scene of the build ("level0") loaded through the preload manager in
// the first-scene mode (at once, or asynchronously under the start-up splash), its roots
// logged. With the boot key start-scene=NAME the build's scene of that name is then asked
// to load in the first one's place (in the next frame). Main thread.

class AsyncOperation;

// Asked after the callbacks that run before the first scene (a headset is initialised by
// then): true when it takes the first scene's load over, so that nothing loads now.
typedef bool (*PlayerFirstSceneTakeOver)();

// False, after printing why, when the build lists no scene or its level file cannot be
// loaded. With async (and somewhere to put it) the load is only started: its operation,
// holding one reference for the caller, goes to operation, and the preload queue carries
// it out; PlayerFinishFirstScene checks it once it is done. When takeOver answers true the
// answer is true with no operation and no load.
bool PlayerLoadFirstScene(const char* dataPath, bool async = false, AsyncOperation** operation = nullptr, PlayerFirstSceneTakeOver takeOver = nullptr);
// The first scene's load alone, for whoever took it over: no new empty scene and no
// callbacks; otherwise as PlayerLoadFirstScene.
bool PlayerStartFirstSceneLoad(const char* dataPath, bool async = false, AsyncOperation** operation = nullptr);
// After an asynchronous first scene's operation is done: false, after printing why, when
// the scene did not load; else its roots are logged as a loaded first scene's are.
bool PlayerFinishFirstScene();
// Finishes or drops the loads still queued and unloads every scene; before the engine's
// clean-up.
void PlayerStopLoading();
// Releases and unloads every loaded scene.
void PlayerUnloadScenes();
// Frees the scene manager; after the engine's clean-up destroyed the scenes' objects.
void PlayerReleaseScenes();
