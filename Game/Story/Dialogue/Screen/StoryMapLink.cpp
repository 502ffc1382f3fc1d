// What the district map asks of the story, answered by the dialogue screen and the
// guide of the current scene: the dialogue counts as shown while the screen's object is
// active in the hierarchy; the guide lets map spots take taps while one of its scripted
// scenes holds the map, and holds the taps while it stands on the first purchase (the
// menu guide's state). The avatar's arrivals go to the guide while it is not finished.
// Without a guide in the scene none of its answers hold, and the marking of every
// conversation raises the runtime's null-reference error. Installed when the dialogue
// screen's library loads.

#include "Game/Figures/SaveSystem.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
namespace
{
ScriptRuntime::Ref<ConversationManager> LiveGuide()
{
    ScriptRuntime::Ref<ConversationManager> guide = ConversationManager::Instance();
    return NuvroEngine::Object::op_Implicit(guide.Get()) ? guide : nullptr;
}

class StoryMapLink final : public Game::Map::MapStoryLink
{
public:
    void MarkAllConversationsPlayed() override
    {
        if (LiveGuide() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        for (int32_t value = 0; value < kConversationStepCount; ++value)
            Figures::SaveSystem::SetInt(ConversationManager::StepKey(static_cast<ConversationStep>(value)), 1);
        Figures::SaveSystem::Save();
    }
    void AvatarArrived(ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> node) override
    {
        if (ScriptRuntime::Ref<ConversationManager> guide = LiveGuide(); guide != nullptr && !ConversationManager::IsFinished())
            guide->OnNodeReached(std::move(node));
    }
    bool GuideAllowsMapTaps() override
    {
        ScriptRuntime::Ref<ConversationManager> guide = LiveGuide();
        return guide != nullptr && guide->get_IsSceneRunning();
    }
    bool GuideHoldsTaps() override
    {
        ScriptRuntime::Ref<ConversationManager> guide = LiveGuide();
        return guide != nullptr && guide->get_State() == static_cast<int32_t>(ConversationStep::FirstPurchase);
    }
    bool DialogueShown() override
    {
        ScriptRuntime::Ref<DialogueManager> dialogue = DialogueManager::Instance();
        return NuvroEngine::Object::op_Implicit(dialogue.Get()) && dialogue->gameObject()->activeInHierarchy();
    }
};

StoryMapLink s_StoryMapLink;

struct StoryMapLinkInstaller
{
    StoryMapLinkInstaller() { Game::Map::MapStoryLink::Install(&s_StoryMapLink); }
};
const StoryMapLinkInstaller s_StoryMapLinkInstaller;
} // namespace
} // namespace Game::Story
