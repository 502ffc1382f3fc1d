#pragma once
// What the map's character layouts need of a conversation character (the story's
// conversation trigger derives from this): whether it is hidden, the object a layout
// hands it, the layout its current conversation demands, and the event it raises when
// its conversation changes. The base form has no conversation, so it demands no layout.

#include <cstdint>

#include "Game/Map/MapEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class LayoutCharacter : public NuvroEngine::NovaBehaviour
{
public:
    using ChangedHandler = MapEvent<ScriptRuntime::Ref<LayoutCharacter>>::Handler;

    bool IsHidden() const { return Hidden; }
    virtual void SetHidden(bool hidden) { Hidden = hidden; }
    virtual void SetPlacementObject(ScriptRuntime::Ref<ScriptRuntime::Object> placementObject) { PlacementObject = std::move(placementObject); }
    // True, with the index into the layouts, when the character has a current
    // conversation whose layout override is set.
    virtual bool DemandedLayout(int32_t& layoutIndex)
    {
        (void)layoutIndex;
        return false;
    }

    void add_Changed(const ChangedHandler& handler) { m_Changed.Add(handler); }
    void remove_Changed(const ChangedHandler& handler) { m_Changed.Remove(handler); }
    void RaiseChanged() { m_Changed.Invoke(ScriptRuntime::Ref<LayoutCharacter>(this)); }

    bool Hidden;
    ScriptRuntime::Ref<ScriptRuntime::Object> PlacementObject;
    MapEvent<ScriptRuntime::Ref<LayoutCharacter>> m_Changed;
};
} // namespace Game::Map
