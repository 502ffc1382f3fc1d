#pragma once
// What the team screens use of the versus screen's team widgets: a slot that shows one
// figure of a team, and the panel of a team's slots bound to a team's owner and the battle
// being prepared. The versus screen provides them; this layer sees the figure, the owner
// and the set-up as plain objects, since they belong to the layers above.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Online
{
class VersusTeamSlot : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~VersusTeamSlot() = default;

    // The figure the slot shows, or none for an empty slot.
    virtual ScriptRuntime::Ref<ScriptRuntime::Object> Figure() const { return m_Figure; }

    ScriptRuntime::Ref<ScriptRuntime::Object> m_Figure;
};

class VersusTeamPanel : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~VersusTeamPanel() = default;

    // Binds the panel to a team's owner and the battle being prepared.
    virtual void Setup(ScriptRuntime::Ref<ScriptRuntime::Object> owner, ScriptRuntime::Ref<ScriptRuntime::Object> setup)
    {
        (void)owner, (void)setup;
    }
};
} // namespace Game::Online
