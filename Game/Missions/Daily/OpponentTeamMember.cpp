/*
 * Sets up, copies and levels one opponent figure of a generated team, then registers its fields
 * and methods as a serialisable script class.
 */
#include "Game/Missions/Daily/OpponentTeamMember.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Missions::Daily
{
using ScriptRuntime::Ref;

void OpponentTeamMember::ctor()
{
    figureId = -1;
    level = 1;
    valuesA = ScriptRuntime::New<IntList>();
    valuesB = ScriptRuntime::New<IntList>();
    secondNumber = -1;
}

// A deep copy: the new member has its own lists, so changing one side's values leaves the other
// alone. A null source list becomes an empty one, because the loops fill the lists the constructor
// made.
Ref<OpponentTeamMember> OpponentTeamMember::Clone() const
{
    Ref<OpponentTeamMember> copy = ScriptRuntime::New<OpponentTeamMember>();
    copy->figureId = figureId;
    copy->level = level;
    if (valuesA.Get() != nullptr)
        for (int32_t value : *valuesA.Get())
            copy->valuesA->Add(value);
    if (valuesB.Get() != nullptr)
        for (int32_t value : *valuesB.Get())
            copy->valuesB->Add(value);
    copy->secondNumber = secondNumber;
    return copy;
}

// Starts a fresh list, so repeated calls do not pile up: level 4 gives 1, 2, 3, and level 1 or
// less gives an empty list.
void OpponentTeamMember::ApplyLevel()
{
    valuesA = ScriptRuntime::New<IntList>();
    for (int32_t step = 1; step < level; ++step)
        valuesA->Add(step);
}
} // namespace Game::Missions::Daily

NUVRO_SCRIPT_CLASS(Game::Missions::Daily::OpponentTeamMember, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "OpponentTeamMember")
{
    using Game::Missions::Daily::OpponentTeamMember;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("figureId", &OpponentTeamMember::figureId);
    c.Field("level", &OpponentTeamMember::level);
    c.Field("valuesA", &OpponentTeamMember::valuesA);
    c.Field("valuesB", &OpponentTeamMember::valuesB);
    c.Field("secondNumber", &OpponentTeamMember::secondNumber);
    c.Method("Clone", &OpponentTeamMember::Clone);
    c.Method("ApplyLevel", &OpponentTeamMember::ApplyLevel);
}
