#pragma once
// The detail panel's ability drag: the figure's ability entries, which the player drags
// onto a card. What the panel's users switch and hear of it: the drag input, the card's
// response, and the event raised with the dragged entry when a drag starts.

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Abilities
{
class AbilityDragController : public NuvroEngine::NovaBehaviour
{
public:
    using EntryArray = ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Transform>>;
    using DragHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<ScriptRuntime::Object>)>;

    void ctor();

    virtual void SetInputEnabled(bool enabled) { InputEnabled = enabled; }
    virtual void SetCardInteractable(bool interactable) { CardInteractable = interactable; }
    void add_DragStarted(const DragHandler& handler) { m_DragStarted.Add(handler); }
    void remove_DragStarted(const DragHandler& handler) { m_DragStarted.Remove(handler); }
    // Raised with the entry picked up, whether or not the drag later lands.
    void RaiseDragStarted(ScriptRuntime::Ref<ScriptRuntime::Object> entry) { m_DragStarted.Invoke(std::move(entry)); }
    size_t DragStartedHandlerCount() const { return m_DragStarted.Count(); }

    ScriptRuntime::Ref<EntryArray> Entries;
    bool InputEnabled;
    bool CardInteractable;

    ScriptRuntime::Event<ScriptRuntime::Ref<ScriptRuntime::Object>> m_DragStarted;
};
} // namespace Game::Abilities
