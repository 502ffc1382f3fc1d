/*
 * One live host is kept in a file-wide slot that Instance reads, Awake fills and OnDestroy
 * empties. Instance never writes the slot itself: adding the component to a new object runs Awake,
 * which stores the host before AddComponent returns.
 */
#include "Game/Story/Guide/CoroutineHost.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/LiveInstance.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

namespace
{
NuvroEngine::LiveInstance<CoroutineHost> s_CoroutineHost;
} // namespace

Ref<CoroutineHost> CoroutineHost::Instance()
{
    if (CoroutineHost* live = s_CoroutineHost.Get())
        return Ref<CoroutineHost>(live);
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectName));
    // The component wakes as it is added to the new, active object and becomes the host.
    return host->AddComponent<CoroutineHost>();
}

void CoroutineHost::ResetStatics()
{
    s_CoroutineHost.Clear();
}

void CoroutineHost::Awake()
{
    s_CoroutineHost.Set(this);
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
}

void CoroutineHost::OnDestroy()
{
    s_CoroutineHost.Forget(this);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::CoroutineHost, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "CoroutineHost")
{
    // Without Awake the slot would stay empty, and every call of Instance would make another
    // object.
    c.Method("Awake", &Game::Story::CoroutineHost::Awake);
    c.Method("OnDestroy", &Game::Story::CoroutineHost::OnDestroy);
}
