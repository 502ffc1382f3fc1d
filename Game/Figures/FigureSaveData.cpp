#include "Game/Figures/FigureSaveData.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
Ref<FigureSaveData::IntArray> CopyOfSavedArray(const Ref<FigureSaveData::IntArray>& source)
{
    if (source.Get() == nullptr)
        return nullptr;
    Ref<FigureSaveData::IntArray> copy = ScriptRuntime::NewArray<int32_t>(source->Length());
    for (int32_t i = 0; i < source->Length(); ++i)
        (*copy)[i] = (*source)[i];
    return copy;
}

Ref<FigureSaveData::IntList> CopyOfSavedList(const Ref<FigureSaveData::IntList>& source)
{
    if (source.Get() == nullptr)
        return nullptr;
    Ref<FigureSaveData::IntList> copy = ScriptRuntime::New<FigureSaveData::IntList>();
    for (int32_t value : *source.Get())
        copy->Add(value);
    return copy;
}
} // namespace

void FigureSaveData::ctor()
{
    Level = 1;
    Stats = ScriptRuntime::NewArray<int32_t>(kStatCount);
    for (int32_t& stat : *Stats.Get())
        stat = -1;
    AbilityIds = ScriptRuntime::New<IntList>();
    DefinitionId = -1;
    UpgradeCounter = 1;
    UnlockedUpgradeIds = ScriptRuntime::New<IntList>();
    SpareIds = ScriptRuntime::New<IntList>();
    OwnedPaintIds = ScriptRuntime::New<IntList>();
    StatUpgradeCounts = ScriptRuntime::NewArray<int32_t>(kStatCount);
    HeldItemId = -1;
}

Ref<FigureSaveData> FigureSaveData::Copy() const
{
    Ref<FigureSaveData> copy = ScriptRuntime::New<FigureSaveData>();
    copy->Uid = Uid;
    copy->Level = Level;
    copy->Xp = Xp;
    copy->AbilityProgress = AbilityProgress;
    copy->UnlockedAbilityCount = UnlockedAbilityCount;
    copy->PaintId = PaintId;
    copy->Stats = CopyOfSavedArray(Stats);
    copy->FlagB = FlagB;
    copy->FlagA = FlagA;
    copy->AbilityIds = CopyOfSavedList(AbilityIds);
    copy->DefinitionId = DefinitionId;
    copy->UpgradeCounter = UpgradeCounter;
    copy->UnlockedUpgradeIds = CopyOfSavedList(UnlockedUpgradeIds);
    copy->SpareIds = CopyOfSavedList(SpareIds);
    copy->OwnedPaintIds = CopyOfSavedList(OwnedPaintIds);
    copy->StatUpgradeCounts = CopyOfSavedArray(StatUpgradeCounts);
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
