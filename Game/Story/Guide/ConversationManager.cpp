#include "Game/Story/Guide/ConversationManager.h"

#include "Game/Figures/SaveSystem.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/LiveInstance.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

namespace
{
NuvroEngine::LiveInstance<ConversationManager> s_ConversationManager;
} // namespace

Ref<ConversationManager> ConversationManager::Instance()
{
    return Ref<ConversationManager>(s_ConversationManager.Get());
}

void ConversationManager::ResetStatics()
{
    s_ConversationManager.Clear();
}

std::string ConversationManager::StepKey(ConversationStep step)
{
    std::string key(ConversationStepName(step));
    key += kStepKeySuffix;
    return key;
}

bool ConversationManager::IsStepDone(ConversationStep step)
{
    return Figures::SaveSystem::GetIntOrDefault(StepKey(step), 0) == 1;
}

int32_t ConversationManager::FirstOpenStep()
{
    for (int32_t value = 1; value < kConversationStepCount; ++value)
        if (Figures::SaveSystem::GetIntOrDefault(StepKey(static_cast<ConversationStep>(value)), 0) == 0)
            return value;
    return 0;
}

void ConversationManager::MarkStepDone(ConversationStep step)
{
    Figures::SaveSystem::SetInt(StepKey(step), 1);
    if (!m_StepCompleted.IsEmpty())
        m_StepCompleted.Invoke(static_cast<int32_t>(step));
}

#if NUVRO_DEVELOPMENT_TOOLS
void ConversationManager::CompleteAllSteps()
{
    for (int32_t value = 0; value < kConversationStepCount; ++value)
        MarkStepDone(static_cast<ConversationStep>(value));
}

void ConversationManager::MarkAllStepsSaved()
{
    for (int32_t value = 1; value < kConversationStepCount; ++value)
        Figures::SaveSystem::SetInt(StepKey(static_cast<ConversationStep>(value)), 1);
    Figures::SaveSystem::Save();
}
#endif

void ConversationManager::Awake()
{
    s_ConversationManager.Set(this);
}

void ConversationManager::OnDestroy()
{
    s_ConversationManager.Forget(this);
}
} // namespace Game::Story

namespace
{
void TraverseConversationManager(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Story::ConversationManager*>(object)->m_StepCompleted.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Story::ConversationManager, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "ConversationManager")
{
    c.Traverse(&TraverseConversationManager);
    c.Method("Awake", &Game::Story::ConversationManager::Awake);
    c.Method("OnDestroy", &Game::Story::ConversationManager::OnDestroy);
}
