#include "Game/Story/Guide/CoroutineHost.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

namespace
{
// Held without a count, as the engine holds the behaviour; a destroyed host counts as
// missing, and a restarted runtime has freed the old one.
CoroutineHost* s_CoroutineHost = nullptr;
uint64_t s_CoroutineHostGeneration = 0;

CoroutineHost* LiveCoroutineHost()
{
    if (s_CoroutineHost == nullptr || s_CoroutineHostGeneration != ScriptRuntime::RuntimeGeneration())
        return nullptr;
    return s_CoroutineHost->m_CachedPtr != nullptr ? s_CoroutineHost : nullptr;
}
} // namespace

Ref<CoroutineHost> CoroutineHost::Instance()
{
    if (CoroutineHost* live = LiveCoroutineHost())
        return Ref<CoroutineHost>(live);
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectName));
    // The component wakes as it is added to the new, active object and becomes the host.
    return host->AddComponent<CoroutineHost>();
}

void CoroutineHost::ResetStatics()
{
    s_CoroutineHost = nullptr;
}

void CoroutineHost::Awake()
{
    s_CoroutineHost = this;
    s_CoroutineHostGeneration = ScriptRuntime::RuntimeGeneration();
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
}

void CoroutineHost::OnDestroy()
{
    if (s_CoroutineHost == this)
        s_CoroutineHost = nullptr;
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::CoroutineHost, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "CoroutineHost")
{
    c.Method("Awake", &Game::Story::CoroutineHost::Awake);
    c.Method("OnDestroy", &Game::Story::CoroutineHost::OnDestroy);
}
