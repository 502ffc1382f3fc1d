// The district map's letters and the facts their conditions read: the letters of the
// registry's mission list (its third list), the capsules the player has opened (the first
// of the player's tallies), the figures the player owns and the tutorial's completed
// steps. Installed when the game's entry library loads.

#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/MapMessage.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

class RegistryLetterSource final : public Map::MapLetterSource
{
public:
    // A new list on each call: the letters are few, and the source keeps nothing of a
    // script runtime that may restart.
    Ref<MessageList> Messages() override
    {
        const Ref<Missions::MissionList> missions = AssetRegistry::Instance()->MissionList();
        const Ref<Missions::MissionList::LetterList> held = missions.Get() != nullptr ? missions->Letters() : nullptr;
        if (held.Get() == nullptr)
            return nullptr;
        Ref<MessageList> letters = ScriptRuntime::New<MessageList>();
        for (int32_t i = 0; i < held->Count(); ++i)
            if (Ref<Map::MapMessage> letter = NuvroEngine::AsCast<Map::MapMessage>((*held)[i].Get()); letter.Get() != nullptr)
                letters->Add(letter);
        return letters;
    }
    int32_t Counter() override
    {
        const Ref<Figures::PlayerTallies>& tallies = Figures::PlayerData::Instance()->get_Tallies();
        return tallies.Get() != nullptr ? tallies->Counter1 : 0;
    }
    int32_t SecondCollectionCount() override
    {
        const auto& figures = Figures::PlayerData::Instance()->get_Figures();
        return figures.Get() != nullptr ? figures->Count() : 0;
    }
    bool TutorialStepCompleted(const std::string& stepName) override
    {
        const Ref<Story::TutorialManager> tutorial = Story::TutorialManager::Instance();
        return tutorial.Get() != nullptr && tutorial->IsStepCompleted(stepName);
    }
};

RegistryLetterSource s_RegistryLetterSource;

struct LetterSourceInstaller
{
    LetterSourceInstaller() { Map::MapLetterSource::Install(&s_RegistryLetterSource); }
};
const LetterSourceInstaller s_LetterSourceInstaller;
} // namespace
} // namespace Game::Core
