#pragma once
// An interface slot that holds one figure record (none for an empty slot) and an object
// its owner attaches to it.

#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class FigureSlot : public NuvroEngine::NovaBehaviour
{
public:
    const ScriptRuntime::Ref<ScriptRuntime::Object>& SlotObject() const { return m_SlotObject; }
    void set_SlotObject(ScriptRuntime::Ref<ScriptRuntime::Object> value) { m_SlotObject = std::move(value); }
    const ScriptRuntime::Ref<Game::Figures::FigureStats>& Figure() const { return m_Figure; }
    void set_Figure(ScriptRuntime::Ref<Game::Figures::FigureStats> value) { m_Figure = std::move(value); }

    ScriptRuntime::Ref<ScriptRuntime::Object> m_SlotObject;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_Figure;
};
} // namespace Game::Battle
