#pragma once
// Test support: components that record the UI events they receive into one shared log
// ("label: Kind"), a raycaster whose camera, priorities and hits the test sets, an input
// module that records the event system's calls, and an input source of a derived type.

#include <functional>
#include <string>
#include <vector>

#include "ScriptApi/UI/EventSystem/BaseInputModule.h"
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"
#include "ScriptApi/UI/EventSystem/EventInterfaces.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"

namespace NuvroEngine::UI
{
// What every test component records, in order.
std::vector<std::string>& TestEventLog();

class TestEventHandler : public UIBehaviour,
                         public IPointerEnterHandler,
                         public IPointerExitHandler,
                         public IPointerClickHandler,
                         public ISelectHandler,
                         public IDeselectHandler,
                         public IMoveHandler
{
public:
    void OnPointerEnter(Ref<PointerEventData>) override { Record("PointerEnter"); }
    void OnPointerExit(Ref<PointerEventData>) override { Record("PointerExit"); }
    void OnPointerClick(Ref<PointerEventData>) override { Record("PointerClick"); }
    void OnSelect(Ref<BaseEventData> eventData) override
    {
        lastEventData = eventData.Get();
        Record("Select");
    }
    void OnDeselect(Ref<BaseEventData>) override { Record("Deselect"); }
    void OnMove(Ref<AxisEventData>) override { Record("Move"); }

    std::string label;
    // Runs inside each handler method after it recorded; may raise.
    std::function<void(const std::string& kind)> reaction;
    BaseEventData* lastEventData = nullptr;

private:
    void Record(const std::string& kind);
};

// A component that is no behaviour: it is always sent its events.
class TestPlainClickHandler : public NuvroEngine::Component, public IPointerClickHandler
{
public:
    void OnPointerClick(Ref<PointerEventData>) override { TestEventLog().push_back(label + ": PointerClick"); }
    std::string label;
};

class TestRaycaster : public BaseRaycaster
{
public:
    void Raycast(Ref<PointerEventData>, Ref<ResultList> resultAppendList) override
    {
        for (RaycastResult hit : hits)
        {
            hit.module = Ref<BaseRaycaster>(this);
            resultAppendList->Add(hit);
        }
    }
    Ref<NuvroEngine::Camera> eventCamera() override { return camera; }
    int32_t sortOrderPriority() override { return sortOrder; }
    int32_t renderOrderPriority() override { return renderOrder; }

    Ref<NuvroEngine::Camera> camera;
    int32_t sortOrder = INT32_MIN;
    int32_t renderOrder = INT32_MIN;
    std::vector<RaycastResult> hits;
};

class TestInputModule : public BaseInputModule
{
public:
    void Process() override { TestEventLog().push_back(label + ": Process"); }
    void UpdateModule() override { TestEventLog().push_back(label + ": UpdateModule"); }
    void ActivateModule() override { TestEventLog().push_back(label + ": ActivateModule"); }
    void DeactivateModule() override { TestEventLog().push_back(label + ": DeactivateModule"); }
    bool IsModuleSupported() override { return supported; }
    bool ShouldActivateModule() override { return wantsToActivate && BaseInputModule::ShouldActivateModule(); }

    std::string label;
    bool supported = true;
    bool wantsToActivate = true;
};

class TestDerivedInput : public BaseInput
{
};
} // namespace NuvroEngine::UI
