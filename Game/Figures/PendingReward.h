#pragma once
// A reward the player has earned and not yet seen, as it waits in the player data's
// reward queue and in the save record: its kind (0 currency, 2 figure, 3 a notice reward
// of two sub-kinds, 4 a figure's item; other kinds pass through), what it gives, nested
// rewards, the two template flags that ask for a random figure item instead, and for a
// figure reward whether the figure is drawn among alternatives (its children; such a
// figure is always revealed as new and is not handed out by the card pop-ups) and whether
// its reveal shows the figure in its variant look.

#include <cstdint>

#include "Game/Figures/FigureSaveData.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Figures
{
class PendingReward : public ScriptRuntime::Object
{
public:
    using RewardArray = ScriptRuntime::Array<ScriptRuntime::Ref<PendingReward>>;

    static constexpr int32_t kCurrencyKind = 0;
    static constexpr int32_t kFigureKind = 2;
    static constexpr int32_t kNoticeKind = 3;
    static constexpr int32_t kFigureItemKind = 4;

    // Kind 0, param, figure id and item id -1, no figure, no children, flags clear.
    void ctor();
    // A deep copy: the figure record and every child are copied (missing ones stay missing).
    ScriptRuntime::Ref<PendingReward> Copy() const;

    // A kind-4 reward for a random item of a figure the player has discovered: special or
    // not by the chance (or forced), items not yet acquired unless the repeat chance
    // allows them or nothing else is left; none when no item of the class is there.
    static ScriptRuntime::Ref<PendingReward> RandomFigureItem(bool forceSpecial, float specialChance, float repeatChance);

    int32_t Kind;
    int32_t CurrencyType;
    int32_t SubKind;
    int32_t Amount;
    int32_t Param;
    ScriptRuntime::Ref<FigureSaveData> Figure;
    ScriptRuntime::Ref<RewardArray> Children;
    int32_t FigureId;
    int32_t ItemId;
    bool RandomItem;
    bool SpecialItem;
    // Saves written before these flags existed read them as false.
    bool RandomPick;
    bool VariantLook;
};
} // namespace Game::Figures
