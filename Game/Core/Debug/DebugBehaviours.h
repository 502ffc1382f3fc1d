#pragma once
// Small behaviours placed in scenes by hand in development builds: a scene cycler that
// steps through the build's scenes, a log echo that writes every log message and its stack
// back as two plain lines, a billboard that turns away from the main camera, and a
// two-state switch that plays a sound. Release builds hold
// none of them.

#include <cstdint>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

#if NUVRO_DEVELOPMENT_TOOLS

namespace NuvroEngine
{
class AudioClip;
class GameObject;
} // namespace NuvroEngine

namespace Game::Core
{
class SceneCycler : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kBootScene = "Boot";

    // The first cycler is kept across scene loads; in the boot scene of a build with more
    // than one scene it moves on at once.
    void Start();
    // The next scene of the build, the first after the last.
    static void LoadNext();
    static int32_t NextSceneIndex(int32_t activeIndex, int32_t sceneCount);
    static ScriptRuntime::Ref<SceneCycler> Instance();
    static void ResetStatics();
};

class LogEcho : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kMessagePrefix = "Echo: ";
    static constexpr const char* kStackPrefix = "Echo stack: ";

    void Start();
    void OnDestroy();
    // Writes the message and its stack as two plain lines; the lines it writes itself are
    // not echoed again.
    void OnLogMessage(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::String> stackTrace, NuvroEngine::LogType type);

    bool echoing;
};

// Turns its object away from the main camera every frame, keeping it upright: it looks at
// the camera's position mirrored through the world's vertical axis, at its own height.
class FacingBillboard : public NuvroEngine::NovaBehaviour
{
public:
    void Update() { Turn(); }
    void Turn();
};

class ToggleObjects : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NuvroEngine::GameObject> OffObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> OnObject;
};

class SoundToggle : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kSwitchLog = "SoundToggle: switched";

    // Hides the off object, shows the on object and, unless silent, plays the clip on the
    // effects group at priority 128 and full volume.
    void Switch(bool silent);

    ScriptRuntime::Ref<NuvroEngine::AudioClip> Clip;
    ScriptRuntime::Ref<ScriptRuntime::Object> Reserved;
    ScriptRuntime::Ref<ToggleObjects> Objects;
};
} // namespace Game::Core

#endif
