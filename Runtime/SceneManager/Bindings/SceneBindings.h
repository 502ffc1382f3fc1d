#pragma once
// The internal calls of the script Scene and SceneManager, over the runtime scene
// manager the player installed (without one there are no scenes). A scene crosses as
// its 32-bit handle, 0 for none; load parameters as two 32-bit integers, the load mode
// (0 single, 1 additive) and the local physics mode.
//
//   "NuvroEngine.SceneManagement.Scene::GetNameInternal" (handle) -> the name, null for
//       no scene; "...::GetBuildIndexInternal" (handle) -> the build index, -1 for none
//   "NuvroEngine.SceneManagement.SceneManager::get_sceneCount",
//       "...::get_sceneCountInBuildSettings"
//   "...::GetActiveScene_Injected" (out handle): 0 when no scene is active
//   "...::SetActiveScene_Injected" (ref handle) -> bool: a missing scene, the
//       "DontDestroyOnLoad" scene and a scene not loaded raise ArgumentException
//   "...::GetSceneByName_Injected" (name, out handle): a name without "/" is compared
//       with the scenes' names, one with "/" with their paths, ignoring ASCII case
//   "...::GetSceneAt_Injected" (index, out handle): outside the list raises
//       IndexOutOfRangeException
//   "...::LoadSceneAsyncNameIndexInternal_Injected" (name, build index, ref parameters,
//       must complete next frame) -> a script AsyncOperation over the load, or null
//       (the manager logged why)
//   "...::MoveGameObjectToScene_Injected" (game object, ref handle): the root joins the
//       destination's roots and the scene change is announced
//
// Main thread only.

void RegisterSceneInternalCalls();
void AddSceneBindingsRegistrar();
