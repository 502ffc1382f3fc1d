#pragma once
// What a drop reward asks of the status effects: the status a drop type places (on a side,
// or on a figure for the one held by its figure) made from the drop settings' numbers,
// and how likely a figure shrugs off a status. The status effects' library installs the
// source when it loads; without one no status is made (logged) and nothing is resisted.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Battle
{
// The numbers one drop type's status is made with; each type reads the ones it takes.
struct DropStatusRequest
{
    int32_t dropType = 0;
    // The side the status goes on, and for the figure-held status the figure.
    ScriptRuntime::Ref<ActionManager> side;
    ScriptRuntime::Ref<Game::Figures::FigureStats> record;
    // The roster whose input a status shuts.
    ScriptRuntime::Ref<TeamRoster> roster;
    int32_t count = 0;
    int32_t amount = 0;
    float value = 0.0f;
    ScriptRuntime::Ref<NuvroEngine::Object> reference;
};

class DropEffects
{
public:
    static constexpr const char* kNoStatusText = "DropReward: no status is made for drop type ";

    virtual ~DropEffects() = default;

    // The status of the request's drop type, or none.
    virtual ScriptRuntime::Ref<Game::Abilities::StatusEffect> CreateStatus(const DropStatusRequest& request);
    // The chance (0 to 1) that the figure resists a status.
    virtual float StatusResistance(const Game::Figures::FigureStats& record);

    // The installed source, or one that makes nothing.
    static DropEffects& Current();
    // Installs the source (none uninstalls it); the caller keeps ownership.
    static void Install(DropEffects* source);
    static DropEffects* Installed();
};
} // namespace Game::Battle
