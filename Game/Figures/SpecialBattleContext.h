#pragma once
// The special battles the blind-box opening starts. One context is current at a time; its
// id picks how the preparation screen treats the battle (kGreyCardsId greys the picker's
// cards at the lock-in, kMirrorTeamId makes the opponent a copy of the player's own team).
// IsActive marks a special battle under way (every leave of the preparation screen clears
// it); AlternativeReturn sends a leave back to the return scene instead of the special
// battles' scene. The statics are forgotten when the script runtime restarts.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Figures
{
class SpecialBattleContext : public ScriptRuntime::Object
{
public:
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureInstance>>;

    static constexpr int32_t kGreyCardsId = 8;
    static constexpr int32_t kMirrorTeamId = 9;

    static ScriptRuntime::Ref<SpecialBattleContext> get_Current();
    static void set_Current(ScriptRuntime::Ref<SpecialBattleContext> context);
    // The current context's id; -1 without one.
    static int32_t CurrentId();
    static bool get_IsActive();
    static void set_IsActive(bool value);
    static bool get_AlternativeReturn();
    static void set_AlternativeReturn(bool value);
    static void ResetStatics();

    // The opponent's copy of the team for the mirror battle: each figure rebuilt from its
    // save record (definition, level, abilities, upgrades, held item and paint) at its
    // original's health and numbered by its place in the team, so the battle can change the copies
    // without touching the player's figures. Missing figures are skipped.
    static ScriptRuntime::Ref<FigureList> CopyTeam(ScriptRuntime::Ref<FigureList> team);

    int32_t Id;
};
} // namespace Game::Figures
