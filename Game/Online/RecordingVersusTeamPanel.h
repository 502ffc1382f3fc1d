#pragma once
// Test support: a team panel that keeps each owner and set-up it was bound to.

#include <utility>
#include <vector>

#include "Game/Online/VersusTeamWidgets.h"

namespace Game::Online
{
class RecordingVersusTeamPanel : public VersusTeamPanel
{
public:
    struct Binding
    {
        ScriptRuntime::Ref<ScriptRuntime::Object> owner;
        ScriptRuntime::Ref<ScriptRuntime::Object> setup;
    };
    void Setup(ScriptRuntime::Ref<ScriptRuntime::Object> owner, ScriptRuntime::Ref<ScriptRuntime::Object> setup) override
    {
        m_Bindings.push_back({std::move(owner), std::move(setup)});
    }

    std::vector<Binding> m_Bindings;
};
} // namespace Game::Online
