// The player data's operations the story's sequences call.

#include <cstdint>
#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Missions/MissionRecords.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Figures
{
void PlayerData::StartMission(int32_t missionId, bool save)
{
    NuvroEngine::Debug::Log(System::String::New(std::string(kMissionStartedText) + std::to_string(missionId)));
    ScriptRuntime::Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(missionId);
    entry->IsStarted = true;
    ActiveMissions->Add(entry);
    if (save)
        Save();
}
} // namespace Game::Figures
