// The player data's figures: additions to the collection with the level milestones,
// removal and release, the team of at most six and the battle team of at most three
// taken from it, queries by definition, serial and level, and the discoveries with the
// collection achievements.

#include <algorithm>
#include <cstdint>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Missions/MissionServices.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
// Applied to both the discovered ids and the whole catalog in RegisterDiscovery, so the two counts
// compare like with like. An id that resolves to no definition is not counted.
bool CountsTowardsCollection(const Ref<FigureDefinition>& definition)
{
    return definition.Get() != nullptr && definition->IsEnabled && !definition->IsExclusive;
}
} // namespace

// The milestones look at the level on arrival: a figure at 7 adds the first unlock only, one at 12
// adds both. The unlocks come before the added event.
void PlayerData::OnFigureAdded(const Ref<FigureInstance>& figure)
{
    if (figure->Level > 4)
        Instance()->AddUnlock(kFigureLevel5Key);
    if (figure->Level >= 10)
        Instance()->AddUnlock(kFigureLevel10Key);
    m_FigureAdded.Invoke(figure);
}

void PlayerData::AppendFigure(const Ref<FigureInstance>& figure)
{
    // The figure joins the list before any event, so handlers can already find it by serial or
    // definition.
    Figures->Add(figure);
    OnFigureAdded(figure);
    m_CollectionChanged.Invoke();
}

void PlayerData::AddFigure(const Ref<FigureDefinition>& definition)
{
    // The figure takes the current serial and the counter moves on: at 41 the figure gets 41 and
    // the next one 42.
    AppendFigure(ScriptRuntime::New<FigureInstance>(NextFigureSerial++, definition));
}

void PlayerData::AddFigureAtLevel(const Ref<FigureDefinition>& definition, int32_t level)
{
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(NextFigureSerial++, definition);
    // The level has to be set before AppendFigure, which reads it for the milestones and hands the
    // figure to the event handlers.
    figure->Level = level;
    AppendFigure(figure);
}

void PlayerData::AddFigureFromRecord(const Ref<FigureSaveData>& record)
{
    // Overwrites the serial in the caller's record, so the figure does not arrive under a number
    // it carried before. The serial is used up even when the record yields no figure, which leaves
    // a gap in the numbering.
    record->Uid = NextFigureSerial++;
    if (Ref<FigureInstance> figure = FigureFromRecord(record); figure.Get() != nullptr)
        AppendFigure(figure);
}

// Touches neither Team nor BattleTeam; for a figure that may be placed, ReleaseFigure clears those
// first. A figure not in the collection raises no event.
void PlayerData::RemoveFigure(const Ref<FigureInstance>& figure)
{
    const int32_t at = Figures->IndexOf(figure);
    if (at < 0)
        return;
    Figures->RemoveAt(at);
    m_FigureRemoved.Invoke(figure);
    m_CollectionChanged.Invoke();
}

// Returns 0 both for an unknown serial and for a figure whose ValueB is not positive.
int32_t PlayerData::GetSelectedSkin(int32_t serial) const
{
    const Ref<FigureInstance> figure = FindFigureBySerial(serial);
    return figure != nullptr && figure->ValueB() > 0 ? figure->ValueB() : 0;
}

void PlayerData::SelectSkin(const Ref<FigureInstance>& figure, int32_t skinId)
{
    if (figure != nullptr)
        figure->SetValueB(skinId > 0 ? skinId : 0);
}

void PlayerData::UnlockSkin(const Ref<FigureInstance>& figure, int32_t skinId)
{
    if (figure == nullptr)
        return;
    // The list is created on the first unlock, and an id already in it is not added again.
    if (figure->OwnedPaintIds == nullptr)
        figure->OwnedPaintIds = ScriptRuntime::New<FigureInstance::IntList>();
    if (!figure->OwnedPaintIds->Contains(skinId))
        figure->OwnedPaintIds->Add(skinId);
}

void PlayerData::ConsumeSkinItem(int32_t skinId)
{
    for (int32_t i = 0; Inventory.Get() != nullptr && i < Inventory->Count(); ++i)
        if (const Ref<ItemStack>& stack = (*Inventory)[i]; stack.Get() != nullptr && stack->Item.Get() != nullptr && stack->Item->Id == skinId && stack->Count > 0)
        {
            RemoveItem(stack->Item, 1);
            // Stops after one item from the first matching stack, so the loop does not walk on
            // through an inventory that RemoveItem may have changed.
            return;
        }
}

void PlayerData::ReleaseFigure(const Ref<FigureInstance>& figure)
{
    // Teams first, collection second: when the removal events go out, the figure is no longer in
    // either team.
    RemoveFromTeam(figure);
    RemoveFigure(figure);
}

void PlayerData::ReleaseLowestOfDefinition(int32_t definitionId)
{
    Ref<FigureInstance> lowest;
    // The strict comparison keeps the earliest among equals: for levels 7, 3, 3 the second figure
    // is chosen.
    for (const Ref<FigureInstance>& figure : *Figures.Get())
        if (figure->Definition.Get() != nullptr && figure->Definition->Id == definitionId && (lowest.Get() == nullptr || figure->Level < lowest->Level))
            lowest = figure;
    // Released only after the loop, because removing from Figures while walking it would disturb
    // the iteration.
    if (lowest.Get() != nullptr)
        ReleaseFigure(lowest);
}

void PlayerData::AddToTeam(const Ref<FigureInstance>& figure)
{
    // Only a collected figure may join, and only once. This test precedes the limit, so adding a
    // present member to a full team does not add the unlock.
    if (!Figures->Contains(figure) || Team->Contains(figure))
        return;
    // The unlock comes with the refused addition to a full team, not with the one that fills it.
    if (Team->Count() > kTeamLimit - 1)
    {
        AddUnlock(kFullTeamKey);
        return;
    }
    figure->SetIsSeen(true);
    Team->Add(figure);
    m_TeamChanged.Invoke();
}

void PlayerData::RemoveFromTeam(const Ref<FigureInstance>& figure)
{
    if (!Team->Contains(figure))
        return;
    // Leaving the battle team first keeps BattleTeam a subset of Team. Its event is raised while
    // the figure is still in Team.
    RemoveFromBattleTeam(figure);
    Team->Remove(figure);
    m_TeamChanged.Invoke();
}

void PlayerData::AddToBattleTeam(const Ref<FigureInstance>& figure)
{
    // The figure must already be in Team. A full battle team refuses silently, with no unlock as
    // in AddToTeam.
    if (!Team->Contains(figure) || BattleTeam->Contains(figure) || BattleTeam->Count() > kBattleTeamLimit - 1)
        return;
    BattleTeam->Add(figure);
    m_BattleTeamChanged.Invoke();
}

void PlayerData::RemoveFromBattleTeam(const Ref<FigureInstance>& figure)
{
    if (!BattleTeam->Contains(figure))
        return;
    BattleTeam->Remove(figure);
    m_BattleTeamChanged.Invoke();
}

bool PlayerData::IsInTeam(const Ref<FigureInstance>& figure) const
{
    return Team->Contains(figure);
}

bool PlayerData::IsInBattleTeam(const Ref<FigureInstance>& figure) const
{
    return BattleTeam->Contains(figure);
}

bool PlayerData::IsSerialInTeam(int32_t serial) const
{
    for (const Ref<FigureInstance>& figure : *Team.Get())
        if (figure->Uid == serial)
            return true;
    return false;
}

bool PlayerData::IsSerialInBattleTeam(int32_t serial) const
{
    for (const Ref<FigureInstance>& figure : *BattleTeam.Get())
        if (figure->Uid == serial)
            return true;
    return false;
}

// One figure with no health left makes this false; an empty team gives true.
bool PlayerData::IsTeamUndefeated() const
{
    for (const Ref<FigureInstance>& figure : *Team.Get())
        if (figure->Health() <= 0)
            return false;
    return true;
}

void PlayerData::HealTeam()
{
    for (const Ref<FigureInstance>& figure : *Team.Get())
    {
        figure->CurrentHealth = figure->ComputeTotal();
        // Notified after the health is set, so listeners read the restored value.
        figure->NotifyChanged();
    }
}

int32_t PlayerData::GetTeamMaxLevel() const
{
    // An empty team reports 1 here, while GetTeamAverageLevel reports 0. The early return also
    // keeps the INT32_MIN starting value from being returned for it.
    if (Team->Count() == 0)
        return 1;
    int32_t highest = INT32_MIN;
    for (const Ref<FigureInstance>& figure : *Team.Get())
        highest = std::max(highest, figure->Level);
    return highest;
}

int32_t PlayerData::GetTeamAverageLevel() const
{
    if (Team->Count() == 0)
        return 0;
    int64_t sum = 0;
    for (const Ref<FigureInstance>& figure : *Team.Get())
        sum += figure->Level;
    // Whole-number division drops the fraction: levels 5, 6 and 6 sum to 17 and average 5.
    return static_cast<int32_t>(sum / Team->Count());
}

bool PlayerData::HasFigure(int32_t definitionId) const
{
    for (const Ref<FigureInstance>& figure : *Figures.Get())
        if (figure->Definition.Get() != nullptr && figure->Definition->Id == definitionId)
            return true;
    return false;
}

// Gives null when no figure has the serial, which callers must check as GetSelectedSkin and
// GetEquippedItemBySerial do.
Ref<FigureInstance> PlayerData::FindFigureBySerial(int32_t serial) const
{
    for (const Ref<FigureInstance>& figure : *Figures.Get())
        if (figure->Uid == serial)
            return figure;
    return nullptr;
}

int32_t PlayerData::GetEquippedItemBySerial(int32_t serial) const
{
    Ref<FigureInstance> figure = FindFigureBySerial(serial);
    // The result 0 covers both an unknown serial and a figure holding nothing.
    return figure.Get() != nullptr && figure->HeldItem.Get() != nullptr ? figure->HeldItem->Id : 0;
}

bool PlayerData::HasFigureOfLevel(int32_t level) const
{
    for (const Ref<FigureInstance>& figure : *Figures.Get())
        if (figure->Level >= level)
            return true;
    return false;
}

bool PlayerData::HasFigureOfLevelOtherThan(int32_t level, int32_t value) const
{
    for (const Ref<FigureInstance>& figure : *Figures.Get())
        if (figure->Level >= level && figure->PaintId != value)
            return true;
    return false;
}

bool PlayerData::HasFlaggedFigureOfLevel(int32_t level) const
{
    for (const Ref<FigureInstance>& figure : *Figures.Get())
        if (figure->Level >= level && figure->Flagged)
            return true;
    return false;
}

// Goes by the Seen flag alone; team membership is not looked at.
int32_t PlayerData::CountUnplacedFigures() const
{
    int32_t count = 0;
    for (const Ref<FigureInstance>& figure : *Figures.Get())
        if (!figure->Seen)
            ++count;
    return count;
}

void PlayerData::RegisterDiscovery(int32_t definitionId)
{
    // A known id ends here, with no event and no achievement progress. After ForgetDiscovery the
    // same id runs through all the steps again.
    if (DiscoveredFigureIds->Contains(definitionId))
        return;
    DiscoveredFigureIds->Add(definitionId);
    m_FigureDiscovered.Invoke(definitionId);
    const PlayerDataSources& sources = PlayerDataSources::Current();
    int32_t discovered = 0;
    // Recounted from the ids on each new discovery, as disabled and exclusive figures are in the
    // list but must not count.
    for (int32_t id : *DiscoveredFigureIds.Get())
        if (CountsTowardsCollection(sources.GetFigure(id)))
            ++discovered;
    int32_t catalog = 0;
    for (const Ref<FigureDefinition>& definition : sources.AllFigures())
        if (CountsTowardsCollection(definition))
            ++catalog;
    Game::Missions::MissionServices& missions = Game::Missions::MissionServices::Current();
    if (discovered >= catalog)
        missions.AddAchievementProgress(kCollectionCompleteAchievement, 0);
    const int32_t target = missions.AchievementTarget(kCollectionCountAchievement);
    // With a target of 50, a count of 49 reports nothing and 50 reports 50; further new
    // discoveries report the target again.
    if (discovered >= target)
        missions.AddAchievementProgress(kCollectionCountAchievement, target);
    CheckFigureCollection();
}

bool PlayerData::IsDiscovered(int32_t definitionId) const
{
    return DiscoveredFigureIds->Contains(definitionId);
}

bool PlayerData::IsDefinitionDiscovered(const Ref<FigureDefinition>& definition) const
{
    return definition.Get() != nullptr && IsDiscovered(definition->Id);
}

// Only drops the id: no event is raised and achievement progress already reported is not taken
// back.
void PlayerData::ForgetDiscovery(int32_t definitionId)
{
    DiscoveredFigureIds->Remove(definitionId);
}

// The first tagged definition still undiscovered ends the check, so progress is reported only when
// none is left. Null and untagged definitions do not hold it back.
void PlayerData::CheckFigureCollection()
{
    for (const Ref<FigureDefinition>& definition : PlayerDataSources::Current().AllFigures())
        if (definition.Get() != nullptr && definition->HasTag(kSetTag) && !IsDefinitionDiscovered(definition))
            return;
    Game::Missions::MissionServices::Current().AddAchievementProgress(kSetCompleteAchievement, 0);
}
} // namespace Game::Figures
