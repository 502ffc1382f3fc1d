/*
 * Builds, copies and randomly draws rewards, and registers their fields with the script runtime. A
 * draw settles first whether the item is special and whether repeats are allowed, then gathers
 * matching items from the figures the player has discovered, and picks one. It reads the live
 * player data and the current catalog but changes neither: the caller gets a reward and has to
 * queue or grant it.
 */
#include "Game/Figures/PendingReward.h"

#include <algorithm>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

// The -1 values mark "no figure" and "no item"; 0 would not do, since an id of 0 or more can be a
// real one.
void PendingReward::ctor()
{
    Param = -1;
    FigureId = -1;
    ItemId = -1;
}

// Recurses through the children, so rewards must form a tree: one that contained itself would
// never finish copying.
Ref<PendingReward> PendingReward::Copy() const
{
    Ref<PendingReward> copy = ScriptRuntime::New<PendingReward>();
    copy->Kind = Kind;
    copy->CurrencyType = CurrencyType;
    copy->SubKind = SubKind;
    copy->Amount = Amount;
    copy->Param = Param;
    copy->Figure = Figure.Get() != nullptr ? Figure->Copy() : nullptr;
    // A missing array stays missing and an empty one stays empty, so the copy keeps that
    // difference.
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
    copy->RandomPick = RandomPick;
    copy->VariantLook = VariantLook;
    return copy;
}

Ref<PendingReward> PendingReward::RandomFigureItem(bool forceSpecial, float specialChance, float repeatChance)
{
    // Draws come from the engine's generator, special first, and only where a chance asks.
    bool special = forceSpecial;
    const float specialLimit = std::clamp(specialChance, 0.0f, 1.0f);
    // With a chance of 0.25, a draw of 0.1 makes the item special and a draw of 0.6 does not. A
    // chance of 0 takes no draw, so the generator's sequence is not moved on.
    if (!forceSpecial && specialLimit > 0.0f)
        special = specialLimit >= NuvroEngine::Random::value();
    bool allowRepeat = false;
    const float repeatLimit = std::clamp(repeatChance, 0.0f, 1.0f);
    if (repeatLimit > 0.0f)
        allowRepeat = repeatLimit >= NuvroEngine::Random::value();

    const PlayerDataSources& sources = PlayerDataSources::Current();
    Ref<PlayerData> data = PlayerData::Instance();
    // Collects the items whose special flag equals the drawn one, leaving out acquired ones unless
    // repeats is set. Nothing is merged: an item listed by two discovered figures is a candidate
    // twice and so twice as likely.
    auto gather = [&](bool repeats) {
        std::vector<Ref<FigureUnlockable>> candidates;
        for (int32_t id : *data->get_DiscoveredFigureIds().Get())
        {
            // An id the catalog does not know adds nothing.
            Ref<FigureDefinition> definition = sources.GetFigure(id);
            if (definition.Get() == nullptr || definition->Unlockables.Get() == nullptr)
                continue;
            for (const Ref<FigureUnlockable>& entry : *definition->Unlockables.Get())
                if (entry.Get() != nullptr && entry->Special == special && (repeats || !data->get_AcquiredItemIds()->Contains(entry->Id)))
                    candidates.push_back(entry);
        }
        return candidates;
    };
    // The second gathering keeps the special flag, so a failed special draw ends in a repeated
    // special item or in null, not in an ordinary item.
    std::vector<Ref<FigureUnlockable>> candidates = gather(allowRepeat);
    if (candidates.empty())
    {
        NuvroEngine::Debug::Log(System::String::New("PendingReward: no new figure item is left; acquired ones are allowed"));
        candidates = gather(true);
    }
    if (candidates.empty())
    {
        NuvroEngine::Debug::Log(System::String::New("PendingReward: no figure item to give"));
        return nullptr;
    }
    // The upper end is taken as exclusive: three candidates give index 0, 1 or 2. The list is
    // known not to be empty here.
    const Ref<FigureUnlockable>& picked = candidates[size_t(NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size())))];
    Ref<PendingReward> reward = ScriptRuntime::New<PendingReward>();
    reward->Kind = kFigureItemKind;
    reward->ItemId = picked->Id;
    // The catalog is searched in its own order, so the first figure listing the item gives the id.
    // If none does, FigureId keeps the -1 set by ctor.
    for (const Ref<FigureDefinition>& definition : sources.AllFigures())
        if (definition.Get() != nullptr && definition->Unlockables.Get() != nullptr && definition->Unlockables->Contains(picked))
        {
            reward->FigureId = definition->Id;
            break;
        }
    return reward;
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
    c.Field("RandomPick", &PendingReward::RandomPick);
    c.Field("VariantLook", &PendingReward::VariantLook);
    c.Method("Copy", &PendingReward::Copy);
    c.Method("RandomFigureItem", &PendingReward::RandomFigureItem);
}
