#pragma once
// The script side of the scene manager as far as the engine calls it: the scene value
// (a handle, 0 for none) and the three notifications the runtime scene manager sends.
// The events scripts subscribe to are raised from here once the script API has them;
// for now the last notification of each kind is kept.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine::SceneManagement
{
struct Scene
{
    int32_t m_Handle = 0;
};

class SceneManager : public ScriptRuntime::Object
{
public:
    static void Internal_SceneLoaded(Scene scene, int32_t mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previous, Scene next);

    struct Notifications
    {
        int32_t loadedCount = 0;
        Scene lastLoaded;
        int32_t lastLoadMode = -1;
        int32_t unloadedCount = 0;
        Scene lastUnloaded;
        int32_t activeChangedCount = 0;
        Scene previousActive;
        Scene active;
    };
    static const Notifications& GetNotifications();
    static void ResetNotifications();
};
} // namespace NuvroEngine::SceneManagement
