/*
 * Forwards the shop's questions and notices to the scene's ConversationManager, which is looked up
 * again on each call. The link keeps no state of its own, so a call made after the guide has gone
 * answers with step 0, with false, or does nothing.
 */
#include "Game/Story/Guide/GuideShopLink.h"

#include "Game/Story/Guide/ConversationManager.h"

namespace Game::Story
{
namespace
{
GuideShopLink s_Link;
// The gate that keeps the held box's information panel hidden.
constexpr int32_t kInfoPanelGate = 8;

ScriptRuntime::Ref<ConversationManager> LiveGuide()
{
    ScriptRuntime::Ref<ConversationManager> guide = ConversationManager::Instance();
    // The engine's own test decides whether the guide still counts as present; one it rejects
    // becomes null, so the callers need only compare with null.
    return NuvroEngine::Object::op_Implicit(guide.Get()) ? guide : nullptr;
}
} // namespace

GuideShopLink* GuideShopLink::Live()
{
    return LiveGuide() != nullptr ? &s_Link : nullptr;
}

std::string GuideShopLink::CurrentStepName() const
{
    return std::string(ConversationStepName(static_cast<ConversationStep>(CurrentStep())));
}

int32_t GuideShopLink::CurrentStep() const
{
    ScriptRuntime::Ref<ConversationManager> guide = LiveGuide();
    return guide != nullptr ? guide->get_State() : 0;
}

bool GuideShopLink::HidesInfoPanel() const
{
    ScriptRuntime::Ref<ConversationManager> guide = LiveGuide();
    return guide != nullptr && guide->MachineGate(kInfoPanelGate);
}

void GuideShopLink::OnPaid()
{
    if (ScriptRuntime::Ref<ConversationManager> guide = LiveGuide(); guide != nullptr)
        guide->OnPurchaseFinished();
}

bool GuideShopLink::OnRevealContinue()
{
    ScriptRuntime::Ref<ConversationManager> guide = LiveGuide();
    return guide != nullptr && guide->OnCapsuleOpened();
}
} // namespace Game::Story
