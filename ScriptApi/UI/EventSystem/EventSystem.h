#pragma once
// The per-scene hub of the UI: once a frame the current event system ticks its input
// modules, picks the one that should run and lets it process input; it raycasts into the
// registered raycasters and orders the hits, and it owns the selection, sending deselect
// and then select when it changes.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
// The raycaster comes first: the input module's hits hold references to it.
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"
#include "ScriptApi/UI/EventSystem/BaseInputModule.h"
#include "ScriptApi/UI/EventSystem/EventData.h"
#include "ScriptApi/UI/EventSystem/RaycastResult.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"

namespace NuvroEngine::UI
{
class PointerEventData;

class EventSystem : public UIBehaviour
{
public:
    using ModuleList = System::Collections::Generic::List<Ref<BaseInputModule>>;
    using ResultList = System::Collections::Generic::List<RaycastResult>;
    using SystemList = System::Collections::Generic::List<Ref<EventSystem>>;

    void ctor();

    // The earliest enabled event system; setting moves an enabled one to the front.
    static Ref<EventSystem> current();
    static void set_current(Ref<EventSystem> value);

    bool sendNavigationEvents() const { return m_SendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_SendNavigationEvents = value; }
    int32_t pixelDragThreshold() const { return m_DragThreshold; }
    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
    Ref<BaseInputModule> currentInputModule() const { return m_CurrentInputModule; }
    Ref<NuvroEngine::GameObject> firstSelectedGameObject() const { return m_FirstSelected; }
    void set_firstSelectedGameObject(Ref<NuvroEngine::GameObject> value) { m_FirstSelected = std::move(value); }
    Ref<NuvroEngine::GameObject> currentSelectedGameObject() const { return m_CurrentSelected; }
    [[deprecated("lastSelectedGameObject is no longer supported")]] Ref<NuvroEngine::GameObject> lastSelectedGameObject() const { return nullptr; }
    bool isFocused() const { return m_HasFocus; }
    bool isSelecting() const { return m_SelectionGuard; }
    Ref<BaseEventData> cachedEventData();

    // The input modules of this game object, in component order, less destroyed and inactive ones.
    void RefreshModules();
    void SetSelectedGameObject(Ref<NuvroEngine::GameObject> selected, Ref<BaseEventData> pointer);
    void SetSelectedGameObject(Ref<NuvroEngine::GameObject> selected) { SetSelectedGameObject(std::move(selected), cachedEventData()); }
    // The hits of every active raycaster, ordered so that the first is under the pointer.
    void RaycastAll(Ref<PointerEventData> eventData, Ref<ResultList> raycastResults);
    static int32_t RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);
    bool IsPointerOverGameObject() { return IsPointerOverGameObject(-1); }
    bool IsPointerOverGameObject(int32_t pointerId);

    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool hasFocus) { m_HasFocus = hasFocus; }
    virtual void Update();
    void TickModules();
    void ChangeEventModule(Ref<BaseInputModule> module);
    Ref<System::String> ToString();

    static Ref<SystemList> EventSystems();
    static void ResetForTests();

    Ref<NuvroEngine::GameObject> m_FirstSelected;
    bool m_SendNavigationEvents;
    int32_t m_DragThreshold;
    Ref<ModuleList> m_SystemInputModules;
    Ref<BaseInputModule> m_CurrentInputModule;
    Ref<NuvroEngine::GameObject> m_CurrentSelected;
    bool m_HasFocus;
    bool m_SelectionGuard;
    Ref<BaseEventData> m_DummyData;
};
} // namespace NuvroEngine::UI
