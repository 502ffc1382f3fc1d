#pragma once
// Registers "NuvroEngine.Application::Quit" (exit code: the input manager's quit
// request), "get_isPlaying", "get_platform" (8 here), "set_runInBackground" (no effect),
// "get_nuvroVersion", "get_version" and "get_identifier" (the bundle's), "get_cloudProjectId"
// (the player settings'), "OpenURL", "set_targetFrameRate" (unclamped) and
// "set_backgroundLoadingPriority" (the preload thread's, creating the preload manager).
void RegisterApplicationCallInternalCalls();
