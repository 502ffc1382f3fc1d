#pragma once
// The map's on-screen buttons as two events: the press and the release of any listed
// toolkit item, with the item. The avatar's taps, the scene controller and the HUD react
// to a held button through it without knowing the buttons. Instance is the live hub from
// its wake-up to its first disable; a disable also drops every handler of both events,
// whoever added it, and a later enable subscribes the items again but brings back
// neither the handlers nor the instance.

#include <vector>

#include "Game/Map/MapEvent.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapButtonHub : public NuvroEngine::NovaBehaviour
{
public:
    using ItemRef = ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>;
    using ItemList = System::Collections::Generic::List<ItemRef>;
    using Handler = MapEvent<ItemRef>::Handler;

    static constexpr const char* kAwakeText = "MapButtonHub: the map's buttons are listened to";

    static ScriptRuntime::Ref<MapButtonHub> Instance();
    static void ResetStatics();

    void ctor() { Buttons = ScriptRuntime::New<ItemList>(); }
    void Awake();
    void OnEnable();
    void OnDisable();

    void add_Pressed(const Handler& handler) { m_Pressed.Add(handler); }
    void remove_Pressed(const Handler& handler) { m_Pressed.Remove(handler); }
    void add_Released(const Handler& handler) { m_Released.Add(handler); }
    void remove_Released(const Handler& handler) { m_Released.Remove(handler); }

    void OnButtonPressed(ItemRef item) { m_Pressed.Invoke(item); }
    void OnButtonReleased(ItemRef item) { m_Released.Invoke(item); }

    ScriptRuntime::Ref<ItemList> Buttons;
    MapEvent<ItemRef> m_Pressed;
    MapEvent<ItemRef> m_Released;

private:
    struct Subscription
    {
        Sprite2DToolkit::UIItemComponent* item;
        int press;
        int release;
    };
    std::vector<Subscription> m_Subscriptions;
};
} // namespace Game::Map
