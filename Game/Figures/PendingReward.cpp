#include "Game/Figures/PendingReward.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

void PendingReward::ctor()
{
    Param = -1;
    FigureId = -1;
    ItemId = -1;
}

Ref<PendingReward> PendingReward::Copy() const
{
    Ref<PendingReward> copy = ScriptRuntime::New<PendingReward>();
    copy->Kind = Kind;
    copy->CurrencyType = CurrencyType;
    copy->SubKind = SubKind;
    copy->Amount = Amount;
    copy->Param = Param;
    copy->Figure = Figure.Get() != nullptr ? Figure->Copy() : nullptr;
    if (Children.Get() != nullptr)
    {
        copy->Children = ScriptRuntime::NewArray<Ref<PendingReward>>(Children->Length());
        for (int32_t i = 0; i < Children->Length(); ++i)
            (*copy->Children)[i] = (*Children)[i].Get() != nullptr ? (*Children)[i]->Copy() : nullptr;
    }
    copy->FigureId = FigureId;
    copy->ItemId = ItemId;
    copy->RandomItem = RandomItem;
    copy->SpecialItem = SpecialItem;
    return copy;
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::PendingReward, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "PendingReward")
{
    using Game::Figures::PendingReward;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Kind", &PendingReward::Kind);
    c.Field("CurrencyType", &PendingReward::CurrencyType);
    c.Field("SubKind", &PendingReward::SubKind);
    c.Field("Amount", &PendingReward::Amount);
    c.Field("Param", &PendingReward::Param);
    c.Field("Figure", &PendingReward::Figure);
    c.Field("Children", &PendingReward::Children);
    c.Field("FigureId", &PendingReward::FigureId);
    c.Field("ItemId", &PendingReward::ItemId);
    c.Field("RandomItem", &PendingReward::RandomItem);
    c.Field("SpecialItem", &PendingReward::SpecialItem);
    c.Method("Copy", &PendingReward::Copy);
}
