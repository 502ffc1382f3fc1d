/*
 * Keeps the tower run in four statics and derives the player's floor and completion from the tower
 * and the cleared count. The usual order is SetTower, StartRun, then one AdvanceFloor per cleared
 * floor, until Reset. The run flag is set only while a tower is set.
 */
#include "Game/Tower/TowerRun.h"

#include "Game/Tower/TowerGameLink.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Tower
{
using ScriptRuntime::Ref;

namespace
{
Ref<TowerDefinition> s_CurrentTower;
int32_t s_CurrentFloor = -1;
bool s_InRun = false;
Ref<TowerRun::IdList> s_UsedItemIds;

TowerDefinition& RequireTower()
{
    if (s_CurrentTower.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *s_CurrentTower.Get();
}
} // namespace

const Ref<TowerDefinition>& TowerRun::CurrentTower()
{
    return s_CurrentTower;
}

int32_t TowerRun::CurrentFloor()
{
    return s_CurrentFloor;
}

bool TowerRun::InRun()
{
    return s_InRun;
}

const Ref<TowerRun::IdList>& TowerRun::UsedItemIds()
{
    // Reset also goes through this accessor, so its Clear has a list even before first use.
    if (s_UsedItemIds.Get() == nullptr)
        s_UsedItemIds = ScriptRuntime::New<IdList>();
    return s_UsedItemIds;
}

int32_t TowerRun::FloorIndexFromTop()
{
    // With five floors and two cleared, the current floor is 1 and the index is 5 - 1 - 2 = 2.
    return RequireTower().FloorCount() - s_CurrentFloor - 2;
}

Ref<TowerFloor> TowerRun::CurrentFloorEntry()
{
    TowerDefinition& tower = RequireTower();
    // The floor list's own check raises for an index outside it.
    return tower.Floors->operator[](FloorIndexFromTop());
}

bool TowerRun::IsComplete()
{
    // Five floors are complete from floor 4 on; a tower without floors is complete at -1 already.
    return s_CurrentFloor >= RequireTower().FloorCount() - 1;
}

bool TowerRun::HasActiveRun()
{
    return s_CurrentTower.Get() != nullptr && s_InRun;
}

void TowerRun::AdvanceFloor()
{
    ++s_CurrentFloor;
}

void TowerRun::StartRun()
{
    if (s_CurrentTower.Get() == nullptr)
        NuvroEngine::Debug::LogError(System::String::New(kStartWithoutTowerLog));
    else if (!s_InRun)
        s_InRun = true;
    else
        NuvroEngine::Debug::LogError(System::String::New(kStartAgainLog));
}

void TowerRun::SetTower(Ref<TowerDefinition> tower)
{
    // Compares the objects, not their ids; passing null while no tower is set also ends here.
    if (tower.Get() == s_CurrentTower.Get())
    {
        NuvroEngine::Debug::LogError(System::String::New(kSameTowerLog));
        return;
    }
    s_CurrentTower = std::move(tower);
    s_InRun = false;
}

void TowerRun::Reset()
{
    s_CurrentTower = nullptr;
    s_InRun = false;
    s_CurrentFloor = -1;
    UsedItemIds()->Clear();
    if (TowerGameLink* link = TowerGameLink::Installed())
        link->HealTeam();
    NuvroEngine::Debug::Log(System::String::New(kResetLog));
}

void TowerRun::ResetStatics()
{
    s_CurrentTower = nullptr;
    s_CurrentFloor = -1;
    s_InRun = false;
    s_UsedItemIds = nullptr;
}
} // namespace Game::Tower
