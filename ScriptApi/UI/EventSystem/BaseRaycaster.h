#pragma once
// The base of raycasters: each registers itself while enabled and appends its hits for a
// pointer to the event system's result list. The event system orders hits of different
// raycasters by their event cameras' depths and then by their priorities.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/UI/EventSystem/RaycastResult.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"

namespace NuvroEngine::UI
{
class PointerEventData;

class BaseRaycaster : public UIBehaviour
{
public:
    using ResultList = System::Collections::Generic::List<RaycastResult>;

    virtual void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) = 0;
    virtual Ref<NuvroEngine::Camera> eventCamera() = 0;
    [[deprecated("Please use sortOrderPriority and renderOrderPriority")]] virtual int32_t priority() { return 0; }
    virtual int32_t sortOrderPriority() { return INT32_MIN; }
    virtual int32_t renderOrderPriority() { return INT32_MIN; }

    void OnEnable() override;
    void OnDisable() override;
    Ref<System::String> ToString();
};

// The enabled raycasters, in the order they were added; the event system walks this very
// list on every raycast.
class RaycasterRegistry
{
public:
    using RaycasterList = System::Collections::Generic::List<Ref<BaseRaycaster>>;

    // Nothing when the raycaster is already in the list.
    static void AddRaycaster(Ref<BaseRaycaster> baseRaycaster);
    // Nothing when it is not; the others keep their order.
    static void RemoveRaycaster(Ref<BaseRaycaster> baseRaycaster);
    static Ref<RaycasterList> GetRaycasters();
    static void ResetForTests();
};
} // namespace NuvroEngine::UI
