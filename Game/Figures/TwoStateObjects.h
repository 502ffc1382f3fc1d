#pragma once
// Shows one of two objects: the first while the state is on, the second while it is off.

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Figures
{
class TwoStateObjects : public NuvroEngine::NovaBehaviour
{
public:
    bool get_State() const { return State; }
    // Keeps the state and shows its object.
    void set_State(bool state);
    void Apply();

    ScriptRuntime::Ref<NuvroEngine::GameObject> First;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Second;
    bool State;
};
} // namespace Game::Figures
