#pragma once
// The player's first scene: the scene manager the player owns, an empty active scene,
// then the first scene of the build ("level0") loaded through the preload manager in
// the first-scene mode, its roots logged. Main thread.

// False, after printing why, when the build lists no scene or its level file cannot be
// loaded.
bool PlayerLoadFirstScene(const char* dataPath);
// Finishes or drops the loads still queued and unloads every scene; before the engine's
// clean-up.
void PlayerStopLoading();
// Releases and unloads every loaded scene.
void PlayerUnloadScenes();
// Frees the scene manager; after the engine's clean-up destroyed the scenes' objects.
void PlayerReleaseScenes();
