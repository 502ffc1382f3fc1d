#pragma once
// Payloads the game passes through its message hub: the conversation trigger that fired,
// and the two records the district map handles (a pair of objects, one node).

#include "Game/Core/Services/GameMessages.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Abilities
{
class ConversationTriggerEvent : public Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> trigger) { Trigger = std::move(trigger); }

    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> Trigger;
};

class MapPairEvent : public Core::GameMessage
{
public:
    const ScriptRuntime::Ref<NuvroEngine::Object>& get_First() const { return First; }
    void set_First(ScriptRuntime::Ref<NuvroEngine::Object> value) { First = std::move(value); }
    const ScriptRuntime::Ref<NuvroEngine::Object>& get_Second() const { return Second; }
    void set_Second(ScriptRuntime::Ref<NuvroEngine::Object> value) { Second = std::move(value); }

    ScriptRuntime::Ref<NuvroEngine::Object> First;
    ScriptRuntime::Ref<NuvroEngine::Object> Second;
};

class MapNodeEvent : public Core::GameMessage
{
public:
    const ScriptRuntime::Ref<NuvroEngine::Object>& get_Node() const { return Node; }
    void set_Node(ScriptRuntime::Ref<NuvroEngine::Object> value) { Node = std::move(value); }

    ScriptRuntime::Ref<NuvroEngine::Object> Node;
};
} // namespace Game::Abilities
