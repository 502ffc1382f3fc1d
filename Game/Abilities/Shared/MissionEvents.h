#pragma once
// The battle's messages that move task-list missions on, published on the game's message
// hub: an ability behaviour's effect (the behaviour itself), an action of the team and turn
// controller (an object and a number), and a pooled battle object consumed just before it
// returns to its pool (the object itself).

#include <cstdint>
#include <utility>

#include "Game/Core/Services/GameMessages.h"

namespace Game::Missions
{
class AbilityEffectEvent : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> ability) { payload = std::move(ability); }

    ScriptRuntime::Ref<ScriptRuntime::Object> payload;
};

class TurnActionEvent : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> actor, int32_t number)
    {
        payload = std::move(actor);
        value = number;
    }

    ScriptRuntime::Ref<ScriptRuntime::Object> payload;
    int32_t value;
};

class BattleObjectConsumedEvent : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> battleObject) { payload = std::move(battleObject); }

    ScriptRuntime::Ref<ScriptRuntime::Object> payload;
};
} // namespace Game::Missions
