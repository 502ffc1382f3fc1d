#pragma once
// What the collection's widgets hear of the district map's input: a tap on one of the map's
// items, with the item's game object. The map installs its input while its scene runs; none
// is installed elsewhere.

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Collection
{
class MapInput
{
public:
    using ItemTappedHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<NuvroEngine::GameObject>)>;

    virtual ~MapInput() = default;
    virtual void AddItemTapped(const ItemTappedHandler& handler) = 0;
    // Takes out the last handler equal to this one.
    virtual void RemoveItemTapped(const ItemTappedHandler& handler) = 0;

    // The installed input, or null.
    static MapInput* Instance();
    // Installs the input (null removes it); the caller keeps ownership.
    static void SetInstance(MapInput* input);
};
} // namespace Game::Collection
