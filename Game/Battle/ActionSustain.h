#pragma once
// What a sustained ability's run reads: its phases (the seconds between ticks and the
// seconds before the next phase), the interruption a figure's record reports, and the
// behaviour that performs one step at each tick.

#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
class SustainPhase : public ScriptRuntime::Object
{
public:
    float tickInterval;
    // The last phase has no end.
    float duration;
};

class InterruptInfo : public ScriptRuntime::Object
{
public:
    bool interrupted;
    // When false the figure goes back to its idle state.
    bool keepPose;
};

// The sustained behaviour: one step per tick of the current phase.
class SustainedBehaviour : public ScriptRuntime::Object
{
public:
    virtual ~SustainedBehaviour() = default;
    // One tick; false when it could not act (the user has no record).
    virtual bool SustainStep(const ScriptRuntime::Ref<SustainPhase>& phase) = 0;
    // The record of the figure the steps act on.
    virtual ScriptRuntime::Ref<Game::Figures::FigureStats> TargetRecord() = 0;
};
} // namespace Game::Battle
