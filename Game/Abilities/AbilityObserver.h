#pragma once
// The battle's observer of ability uses: made bound to the battle manager when a battle
// starts and released when the battle's records are torn down. It keeps the battle only
// while bound.

#include <utility>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Abilities
{
class AbilityObserver : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> battle) { m_Battle = std::move(battle); }

    const ScriptRuntime::Ref<ScriptRuntime::Object>& Battle() const { return m_Battle; }
    bool IsBound() const { return m_Battle != nullptr; }
    // Lets the battle go; a second release does nothing.
    void Release() { m_Battle = nullptr; }

    ScriptRuntime::Ref<ScriptRuntime::Object> m_Battle;
};
} // namespace Game::Abilities
