#pragma once
// A district map piece as the components beside it see it: an event of its two state
// flags, the animator it plays (kept only when one is given) and the refresh of its look;
// and the map's interface piece with a numbered look, 1 to 4, 4 being the inactive one.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapPiece : public NuvroEngine::NovaBehaviour
{
public:
    using StateHandler = ScriptRuntime::Event<bool, bool>::Handler;

    void add_StateChanged(const StateHandler& handler) { StateChanged.Add(handler); }
    void remove_StateChanged(const StateHandler& handler) { StateChanged.Remove(handler); }
    void RaiseStateChanged(bool first, bool second) { StateChanged.Invoke(first, second); }
    void SetAnimator(ScriptRuntime::Ref<NuvroEngine::Animator> animator);
    const ScriptRuntime::Ref<NuvroEngine::Animator>& get_Animator() const { return PieceAnimator; }
    // Brings the piece's look up to its state; counted.
    virtual void Refresh(bool animate);
    int32_t get_RefreshCount() const { return RefreshCount; }

    ScriptRuntime::Event<bool, bool> StateChanged;
    ScriptRuntime::Ref<NuvroEngine::Animator> PieceAnimator;
    int32_t RefreshCount;
};

class MapUiPiece : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kInactiveState = 4;

    void ctor() { State = 1; }
    // A state outside 1 to 4 is ignored.
    void SetState(int32_t state);
    int32_t get_State() const { return State; }

    int32_t State;
};
} // namespace Game::Map
