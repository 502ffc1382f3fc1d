#pragma once
// The script side of navigation: a notification that runs once per frame right before
// the engine's navigation update moves any agent. The engine calls the entry by name.

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace NuvroEngine::AI
{
class NavMesh : public ScriptRuntime::Object
{
public:
    using PreUpdateCallback = ScriptRuntime::Delegate<void()>;

    // Subscribers, in subscription order, for the life of the script runtime.
    static ScriptRuntime::InterlockedEvent<>& onPreUpdate();
    // Entry the engine calls by name; nothing without a subscriber.
    static void Internal_CallOnNavMeshPreUpdate();
};
} // namespace NuvroEngine::AI
