#pragma once
// What a sustained ability's run reads: its phases (the seconds between ticks and the
// seconds before the next phase, kept with the ability's definition), the interruption a
// figure's record reports, and the behaviour that performs one step at each tick.

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Battle/ActionBehaviour.h"
#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
using SustainPhase = Game::Abilities::SustainPhase;

class InterruptInfo : public ScriptRuntime::Object
{
public:
    bool interrupted;
    // When false the figure goes back to its idle state.
    bool keepPose;
};

// The behaviour of a sustained ability: it plays the use like any other, then performs
// one step per tick of the current phase for as long as the sustain lasts.
class SustainedBehaviour : public ActionBehaviour
{
public:
    // One tick; false when it could not act (the user has no record).
    virtual bool SustainStep(const ScriptRuntime::Ref<SustainPhase>& phase) = 0;
    // The record of the figure the steps act on.
    virtual ScriptRuntime::Ref<Game::Figures::FigureStats> TargetRecord() = 0;
};
} // namespace Game::Battle
