#include "Game/Samples/PlayProbe.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Samples
{
namespace
{
void LogLine(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}
} // namespace

void PlayProbe::Awake()
{
    LogLine("PlayProbe Awake");
}

ScriptRuntime::IEnumerator PlayProbe::Start()
{
    LogLine("PlayProbe Start");
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.5f);
    LogLine("PlayProbe resumed");
}

void PlayProbe::Update()
{
    ++m_Updates;
    transform()->Translate(NuvroEngine::Vector3{kStep, 0.0f, 0.0f});
    LogLine("PlayProbe Update " + std::to_string(m_Updates));
    if (!m_BendSet && NuvroEngine::Time::time() >= kBendTime)
    {
        m_BendSet = true;
        BendTheFigure();
    }
}

void PlayProbe::BendTheFigure()
{
    ScriptRuntime::Ref<NuvroEngine::GameObject> figure = NuvroEngine::GameObject::Find(System::String::New("Figure"));
    if (figure == nullptr)
        return;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator = figure->GetComponent<NuvroEngine::Animator>();
    if (animator == nullptr)
        return;
    animator->SetFloat(System::String::New("Bend"), 1.0f);
    LogLine("PlayProbe bends the figure");
}
} // namespace Game::Samples

NUVRO_SCRIPT_CLASS(Game::Samples::PlayProbe, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "PlayProbe")
{
    c.Field("m_Updates", &Game::Samples::PlayProbe::m_Updates);
    c.Method("Awake", &Game::Samples::PlayProbe::Awake);
    c.Method("Start", &Game::Samples::PlayProbe::Start);
    c.Method("Update", &Game::Samples::PlayProbe::Update);
}
