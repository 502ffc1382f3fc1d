#pragma once
// Test support: the engine calls UI script code makes of its host behaviours, on a fake
// call table: each behaviour's game object with an active flag the test sets, coroutines
// the test steps itself (started ones in start order, stopped ones dropped), the frame's
// scaled and unscaled delta time, and the log.

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine::UI
{
class FakeUIHost
{
public:
    // Call after the script domain started; destroy before it stops.
    FakeUIHost();
    ~FakeUIHost();

    // A behaviour on a game object of its own, active unless the test says otherwise.
    Ref<NuvroEngine::NovaBehaviour> NewBehaviour();
    void SetActive(NuvroEngine::Component* component, bool active);

    // One step of every running coroutine, in start order; finished ones are dropped.
    void StepCoroutines();
    int RunningCoroutineCount() const { return static_cast<int>(m_Running.size()); }
    int StartedCoroutineCount() const { return m_StartedCount; }
    int StoppedCoroutineCount() const { return m_StoppedCount; }

    float deltaTime = 0.125f;
    float unscaledDeltaTime = 0.25f;
    std::vector<std::string> log;
    ScriptRuntime::FakeInternalCalls fakes;

private:
    struct Host
    {
        Ref<NuvroEngine::NovaBehaviour> behaviour;
        Ref<NuvroEngine::GameObject> gameObject;
        bool active = true;
    };
    Host* Find(const ScriptRuntime::Object* component);

    std::vector<Host> m_Hosts;
    std::vector<ScriptRuntime::IEnumerator> m_Running;
    int m_StartedCount = 0;
    int m_StoppedCount = 0;
};
} // namespace NuvroEngine::UI
