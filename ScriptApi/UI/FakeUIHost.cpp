#include "ScriptApi/UI/FakeUIHost.h"

#include <algorithm>

#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace NuvroEngine::UI
{
using ScriptRuntime::Object;

FakeUIHost::FakeUIHost()
{
    NuvroEngine::AddFakeLogCall(fakes, &log);
    fakes.Add<Ref<Object>(Object*)>("NuvroEngine.Component::get_gameObject()", [this](Object* component) {
        Host* host = Find(component);
        return host != nullptr ? Ref<Object>(host->gameObject.Get()) : Ref<Object>();
    });
    fakes.Add<bool(Object*)>("NuvroEngine.GameObject::get_activeInHierarchy()", [this](Object* gameObject) {
        for (const Host& host : m_Hosts)
            if (host.gameObject.Get() == gameObject)
                return host.active;
        return false;
    });
    fakes.Add<bool(Object*)>("NuvroEngine.NovaBehaviour::IsObjectNovaBehaviour(NuvroEngine.Object)", [](Object*) { return true; }).Static();
    fakes.Add<Ref<Object>(Object*, Object*)>("NuvroEngine.NovaBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)",
                                            [this](Object*, Object* routine) {
                                                ++m_StartedCount;
                                                ScriptRuntime::IEnumerator enumerator(static_cast<ScriptRuntime::Enumerator*>(routine));
                                                // The engine runs the first step at once.
                                                if (enumerator->MoveNext())
                                                    m_Running.push_back(enumerator);
                                                return Ref<Object>();
                                            });
    fakes.Add<void(Object*, Object*)>("NuvroEngine.NovaBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)",
                                      [this](Object*, Object* routine) {
                                          ++m_StoppedCount;
                                          std::erase_if(m_Running, [&](const ScriptRuntime::IEnumerator& running) { return running.Get() == routine; });
                                      });
    fakes.Add<float()>("NuvroEngine.Time::get_deltaTime()", [this] { return deltaTime; });
    fakes.Add<float()>("NuvroEngine.Time::get_unscaledDeltaTime()", [this] { return unscaledDeltaTime; });
}

FakeUIHost::~FakeUIHost()
{
    m_Running.clear();
    m_Hosts.clear();
}

Ref<NuvroEngine::NovaBehaviour> FakeUIHost::NewBehaviour()
{
    Host host;
    host.behaviour = NuvroEngine::NewFakeEngineObject<NuvroEngine::NovaBehaviour>();
    host.gameObject = NuvroEngine::NewFakeEngineObject<NuvroEngine::GameObject>();
    m_Hosts.push_back(host);
    return host.behaviour;
}

void FakeUIHost::SetActive(NuvroEngine::Component* component, bool active)
{
    if (Host* host = Find(component))
        host->active = active;
}

void FakeUIHost::StepCoroutines()
{
    std::vector<ScriptRuntime::IEnumerator> stepping = m_Running;
    for (const ScriptRuntime::IEnumerator& routine : stepping)
        if (!routine->MoveNext())
            std::erase_if(m_Running, [&](const ScriptRuntime::IEnumerator& running) { return running.Get() == routine.Get(); });
}

FakeUIHost::Host* FakeUIHost::Find(const Object* component)
{
    for (Host& host : m_Hosts)
        if (host.behaviour.Get() == component)
            return &host;
    return nullptr;
}
} // namespace NuvroEngine::UI
