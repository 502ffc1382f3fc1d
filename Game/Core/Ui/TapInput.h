#pragma once
// A touch target that tells its listeners when the player taps it; while disabled it
// tells no one. The touch layer calls RaiseTapped for a tap on the object.

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class TapInput : public NuvroEngine::NovaBehaviour
{
public:
    using TappedHandler = ScriptRuntime::Delegate<void()>;

    void add_Tapped(const TappedHandler& handler) { m_Tapped.Add(handler); }
    void remove_Tapped(const TappedHandler& handler) { m_Tapped.Remove(handler); }
    bool HasListeners() const { return !m_Tapped.IsEmpty(); }
    void RaiseTapped();

    ScriptRuntime::Event<> m_Tapped;
};
} // namespace Game::Core
