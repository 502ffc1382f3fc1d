#pragma once
// The base of input modules: connects a module to the event system on its game object,
// gives it an input source, hands out reusable event data and offers the routines every
// module shares (the hover walk, the first raycast hit, the move direction of an axis).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/UI/EventSystem/BaseInput.h"
#include "ScriptApi/UI/EventSystem/EventData.h"
#include "ScriptApi/UI/EventSystem/RaycastResult.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"

namespace NuvroEngine::UI
{
class EventSystem;
class PointerEventData;

class BaseInputModule : public UIBehaviour
{
public:
    using ResultList = System::Collections::Generic::List<RaycastResult>;

    void ctor() { m_RaycastResultCache = ScriptRuntime::New<ResultList>(); }

    virtual void Process() = 0;
    // The one axis event data of this module, reset and filled; valid until the next call.
    virtual Ref<AxisEventData> GetAxisEventData(float x, float y, float moveDeadZone);
    virtual Ref<BaseEventData> GetBaseEventData();
    virtual bool IsPointerOverGameObject(int32_t pointerId);
    virtual bool ShouldActivateModule();
    virtual void DeactivateModule() {}
    virtual void ActivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() { return true; }

    void OnEnable() override;
    void OnDisable() override;

    Ref<EventSystem> eventSystem() const;
    Ref<BaseInput> inputOverride() const { return m_InputOverride; }
    void set_inputOverride(Ref<BaseInput> value) { m_InputOverride = std::move(value); }
    // The override when set; else the first component of exactly BaseInput, or a new one.
    Ref<BaseInput> input();

    // The first result whose object is present; an all-zero result when none is.
    static RaycastResult FindFirstRaycast(Ref<ResultList> candidates);
    static MoveDirection DetermineMoveDirection(float x, float y) { return DetermineMoveDirection(x, y, 0.6f); }
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    // The deepest transform both objects sit under (either one itself); none when unrelated.
    static Ref<NuvroEngine::GameObject> FindCommonRoot(Ref<NuvroEngine::GameObject> g1, Ref<NuvroEngine::GameObject> g2);
    // Exits from the old target up to the common root, then enters from the new one up
    // to it, child first; objects at and above the common root get neither.
    void UpdatePointerEnter(Ref<PointerEventData> currentPointerData, Ref<NuvroEngine::GameObject> newEnterTarget);

    Ref<ResultList> m_RaycastResultCache;
    Ref<AxisEventData> m_AxisEventData;
    Ref<EventSystem> m_EventSystem;
    Ref<BaseEventData> m_BaseEventData;
    Ref<BaseInput> m_InputOverride;
    Ref<BaseInput> m_DefaultInput;
};
} // namespace NuvroEngine::UI

// Holders of event system references need the complete class wherever they are destroyed.
#include "ScriptApi/UI/EventSystem/EventSystem.h"
