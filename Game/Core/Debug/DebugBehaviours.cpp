/*
 * Implements the development-only behaviours and registers them with the script runtime, all
 * inside one preprocessor guard. The scene cycler and the log echo mark their objects to survive
 * scene loads; the cycler also keeps itself in a static that Instance reads and ResetStatics
 * clears. The echo subscribes to the application's log event in Start and unsubscribes in
 * OnDestroy. The billboard and the sound toggle keep no state between calls beyond their fields.
 */
#include "Game/Core/Debug/DebugBehaviours.h"

#if NUVRO_DEVELOPMENT_TOOLS

#include <string>

#include "Game/Core/Services/SoundPlayer.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/AudioModule/AudioListener.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<SceneCycler> s_Cycler;

} // namespace

void SceneCycler::Start()
{
    // A destroyed cycler counts as none, so the next one to start takes its place. A later cycler
    // started while the first lives is neither kept nor destroyed.
    if (ScriptRuntime::IsNullOrDestroyed(s_Cycler.Get()))
    {
        s_Cycler.Set(Ref<SceneCycler>(this));
        NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
    }
    // Runs for any cycler that starts in the boot scene, kept or not. With a single scene, moving
    // on would only load the boot scene again.
    if (System::String::Utf8Of(NuvroEngine::Application::activeSceneName()) == kBootScene && NuvroEngine::Application::sceneCount() > 1)
    {
        LoadNext();
        // The boot scene's own listener goes; the next scene brings its own.
        if (Ref<NuvroEngine::AudioListener> listener = GetComponent<NuvroEngine::AudioListener>(); listener != nullptr)
            NuvroEngine::Object::Destroy(listener.Get());
    }
}

int32_t SceneCycler::NextSceneIndex(int32_t activeIndex, int32_t sceneCount)
{
    // With 3 scenes, index 2 gives 3 % 3 = 0. The count check avoids a modulo by zero, and an
    // active index of -1 gives 0.
    return sceneCount > 0 ? (activeIndex + 1) % sceneCount : 0;
}

void SceneCycler::LoadNext()
{
    NuvroEngine::Application::LoadLevel(NextSceneIndex(NuvroEngine::Application::activeSceneBuildIndex(), NuvroEngine::Application::sceneCount()));
}

Ref<SceneCycler> SceneCycler::Instance()
{
    return Ref<SceneCycler>(s_Cycler.Get());
}

void SceneCycler::ResetStatics()
{
    s_Cycler.Clear();
}

void LogEcho::Start()
{
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
    NuvroEngine::Application::add_logMessageReceived(NuvroEngine::Application::LogMessageHandler(this, &LogEcho::OnLogMessage));
}

void LogEcho::OnDestroy()
{
    // Builds a fresh handler from the same object and method as Start did; removal relies on the
    // two comparing equal.
    NuvroEngine::Application::remove_logMessageReceived(NuvroEngine::Application::LogMessageHandler(this, &LogEcho::OnLogMessage));
}

void LogEcho::OnLogMessage(Ref<System::String> message, Ref<System::String> stackTrace, NuvroEngine::LogType)
{
    // The echo's own lines come back to it, at once or later, and must not start a chain.
    const std::string text = System::String::Utf8Of(message);
    // rfind with position 0 tests only the start of the text. The flag stops lines that come back
    // during the Log calls below, the prefixes stop those that arrive after it is cleared. Any
    // other message that begins with a prefix is skipped too.
    if (echoing || text.rfind(kMessagePrefix, 0) == 0 || text.rfind(kStackPrefix, 0) == 0)
        return;
    echoing = true;
    NuvroEngine::Debug::Log(System::String::New(std::string(kMessagePrefix) + text));
    NuvroEngine::Debug::Log(System::String::New(std::string(kStackPrefix) + System::String::Utf8Of(stackTrace)));
    echoing = false;
}

void FacingBillboard::Turn()
{
    const NuvroEngine::Vector3 camera = NuvroEngine::Camera::main()->transform()->position();
    Ref<NuvroEngine::Transform> own = transform();
    const NuvroEngine::Vector3 position = own->position();
    // A camera at (2, 6, 5) and a board at height 1 give the target (-2, 1, -5). Using the board's
    // own y keeps the look direction level.
    own->LookAt(NuvroEngine::Vector3{-camera.x, position.y, -camera.z});
}

void SoundToggle::Switch(bool silent)
{
    NuvroEngine::Debug::Log(System::String::New(kSwitchLog));
    // Objects and both of its members must be set before a switch.
    Objects->OffObject->SetActive(false);
    Objects->OnObject->SetActive(true);
    // A silent switch ends before the player lookup, so it needs neither a sound player nor a
    // clip.
    if (silent)
        return;
    Ref<SoundPlayer> player = SoundPlayer::Instance();
    // A missing player surfaces as a script exception, after the two objects have already been
    // swapped.
    if (player == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    player->PlayClip(Clip, false, SoundPlayer::kDefaultPriority, SoundPlayer::kEffectsGroup, false, 1.0f, 0.0f);
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::SceneCycler, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SceneCycler")
{
    c.Method("Start", &Game::Core::SceneCycler::Start);
    c.Method("LoadNext", &Game::Core::SceneCycler::LoadNext);
}

NUVRO_SCRIPT_CLASS(Game::Core::LogEcho, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "LogEcho")
{
    c.Field("echoing", &Game::Core::LogEcho::echoing);
    c.Method("Start", &Game::Core::LogEcho::Start);
    c.Method("OnDestroy", &Game::Core::LogEcho::OnDestroy);
    c.Method("OnLogMessage", &Game::Core::LogEcho::OnLogMessage);
}

NUVRO_SCRIPT_CLASS(Game::Core::FacingBillboard, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "FacingBillboard")
{
    c.Method("Update", &Game::Core::FacingBillboard::Update);
    c.Method("Turn", &Game::Core::FacingBillboard::Turn);
}

NUVRO_SCRIPT_CLASS(Game::Core::ToggleObjects, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "ToggleObjects")
{
    c.Field("OffObject", &Game::Core::ToggleObjects::OffObject);
    c.Field("OnObject", &Game::Core::ToggleObjects::OnObject);
}

NUVRO_SCRIPT_CLASS(Game::Core::SoundToggle, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SoundToggle")
{
    c.Field("Clip", &Game::Core::SoundToggle::Clip);
    c.Field("Reserved", &Game::Core::SoundToggle::Reserved);
    c.Field("Objects", &Game::Core::SoundToggle::Objects);
    c.Method("Switch", &Game::Core::SoundToggle::Switch);
}

#endif
