/*
 * Gives a new saved figure its defaults, duplicates one and registers its fields by name with the
 * script runtime. Copy constructs a fresh record first and then overwrites its fields, so the
 * lists and arrays made by the constructor are replaced by copies of the source's. The fields are
 * named by hand in both Copy and the registration, so a field added to the class has to be added
 * in both places.
 */
#include "Game/Figures/FigureSaveData.h"

#include "Game/Core/Helpers/TypedLists/SavedCopies.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

void FigureSaveData::ctor()
{
    Level = 1;
    Stats = ScriptRuntime::NewArray<int32_t>(kStatCount);
    // The fill is needed because 0 would read as a rolled stat, while -1 means none.
    for (int32_t& stat : *Stats.Get())
        stat = -1;
    AbilityIds = ScriptRuntime::New<IntList>();
    DefinitionId = -1;
    UpgradeCounter = 1;
    UnlockedUpgradeIds = ScriptRuntime::New<IntList>();
    SpareIds = ScriptRuntime::New<IntList>();
    OwnedPaintIds = ScriptRuntime::New<IntList>();
    // Unlike Stats, the counts are not filled with -1: no upgrades is a plain zero.
    StatUpgradeCounts = ScriptRuntime::NewArray<int32_t>(kStatCount);
    HeldItemId = -1;
}

Ref<FigureSaveData> FigureSaveData::Copy() const
{
    Ref<FigureSaveData> copy = ScriptRuntime::New<FigureSaveData>();
    // The serial is copied too, so the copy stands for the same owned figure until the caller
    // gives it another one.
    copy->Uid = Uid;
    copy->Level = Level;
    copy->Xp = Xp;
    copy->AbilityProgress = AbilityProgress;
    copy->UnlockedAbilityCount = UnlockedAbilityCount;
    copy->PaintId = PaintId;
    // Assigning the reference alone would leave both records sharing one array, and a change to
    // one would show in the other; the same goes for the lists below.
    copy->Stats = Game::Core::CopyOfSaved(Stats);
    copy->FlagB = FlagB;
    copy->FlagA = FlagA;
    copy->AbilityIds = Game::Core::CopyOfSaved(AbilityIds);
    copy->DefinitionId = DefinitionId;
    copy->UpgradeCounter = UpgradeCounter;
    copy->UnlockedUpgradeIds = Game::Core::CopyOfSaved(UnlockedUpgradeIds);
    copy->SpareIds = Game::Core::CopyOfSaved(SpareIds);
    copy->OwnedPaintIds = Game::Core::CopyOfSaved(OwnedPaintIds);
    copy->StatUpgradeCounts = Game::Core::CopyOfSaved(StatUpgradeCounts);
    copy->HeldItemId = HeldItemId;
    return copy;
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::FigureSaveData, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureSaveData")
{
    using Game::Figures::FigureSaveData;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Uid", &FigureSaveData::Uid);
    c.Field("Level", &FigureSaveData::Level);
    c.Field("Xp", &FigureSaveData::Xp);
    c.Field("AbilityProgress", &FigureSaveData::AbilityProgress);
    c.Field("UnlockedAbilityCount", &FigureSaveData::UnlockedAbilityCount);
    c.Field("PaintId", &FigureSaveData::PaintId);
    c.Field("Stats", &FigureSaveData::Stats);
    c.Field("FlagB", &FigureSaveData::FlagB);
    c.Field("FlagA", &FigureSaveData::FlagA);
    c.Field("AbilityIds", &FigureSaveData::AbilityIds);
    c.Field("DefinitionId", &FigureSaveData::DefinitionId);
    c.Field("UpgradeCounter", &FigureSaveData::UpgradeCounter);
    c.Field("UnlockedUpgradeIds", &FigureSaveData::UnlockedUpgradeIds);
    c.Field("SpareIds", &FigureSaveData::SpareIds);
    c.Field("OwnedPaintIds", &FigureSaveData::OwnedPaintIds);
    c.Field("StatUpgradeCounts", &FigureSaveData::StatUpgradeCounts);
    c.Field("HeldItemId", &FigureSaveData::HeldItemId);
    c.Method("Copy", &FigureSaveData::Copy);
}
