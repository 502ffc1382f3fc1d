#pragma once
// One opponent figure of a generated team: the figure's id, its level, the two value lists
// built for the level and a second number. A daily battle names three of them.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Missions::Daily
{
class OpponentTeamMember : public ScriptRuntime::Object
{
public:
    using IntList = System::Collections::Generic::List<int32_t>;

    // Figure -1, level 1, two empty lists, second number -1.
    void ctor();
    ScriptRuntime::Ref<OpponentTeamMember> Clone() const;
    // The member's values for its level: one entry per level step in the first list.
    void ApplyLevel();

    int32_t figureId;
    int32_t level;
    ScriptRuntime::Ref<IntList> valuesA;
    ScriptRuntime::Ref<IntList> valuesB;
    int32_t secondNumber;
};
} // namespace Game::Missions::Daily
