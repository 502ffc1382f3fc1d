#pragma once
// Test support: components that record the UI events they receive into one shared log
// ("label: Kind"), a raycaster whose camera, priorities and hits the test sets, an input
// module that records the event system's calls, an input source of a derived type, a
// handler of every pointer and navigation kind, and an input source the test scripts
// frame by frame (touches, axes, buttons, the mouse and its presence).

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScriptApi/UI/EventSystem/BaseInputModule.h"
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"
#include "ScriptApi/UI/EventSystem/EventInterfaces.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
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
// Records every pointer, drag, scroll and navigation event it is sent ("label: Kind");
// the kinds listed in useKinds mark the event data used.
class TestPointerHandler : public UIBehaviour,
                           public IPointerEnterHandler,
                           public IPointerExitHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IPotentialDragHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler,
                           public IDropHandler,
                           public IScrollHandler,
                           public IUpdateSelectedHandler,
                           public ISelectHandler,
                           public IDeselectHandler,
                           public IMoveHandler,
                           public ISubmitHandler,
                           public ICancelHandler
{
public:
    void OnPointerEnter(Ref<PointerEventData> data) override { Record("PointerEnter", data.Get()); }
    void OnPointerExit(Ref<PointerEventData> data) override { Record("PointerExit", data.Get()); }
    void OnPointerDown(Ref<PointerEventData> data) override { Record("PointerDown", data.Get()); }
    void OnPointerUp(Ref<PointerEventData> data) override { Record("PointerUp", data.Get()); }
    void OnPointerClick(Ref<PointerEventData> data) override;
    void OnPotentialDrag(Ref<PointerEventData> data) override { Record("PotentialDrag", data.Get()); }
    void OnBeginDrag(Ref<PointerEventData> data) override { Record("BeginDrag", data.Get()); }
    void OnDrag(Ref<PointerEventData> data) override { Record("Drag", data.Get()); }
    void OnEndDrag(Ref<PointerEventData> data) override { Record("EndDrag", data.Get()); }
    void OnDrop(Ref<PointerEventData> data) override { Record("Drop", data.Get()); }
    void OnScroll(Ref<PointerEventData> data) override { Record("Scroll", data.Get()); }
    void OnUpdateSelected(Ref<BaseEventData> data) override { Record("UpdateSelected", data.Get()); }
    void OnSelect(Ref<BaseEventData> data) override { Record("Select", data.Get()); }
    void OnDeselect(Ref<BaseEventData> data) override { Record("Deselect", data.Get()); }
    void OnMove(Ref<AxisEventData> data) override;
    void OnSubmit(Ref<BaseEventData> data) override { Record("Submit", data.Get()); }
    void OnCancel(Ref<BaseEventData> data) override { Record("Cancel", data.Get()); }

    std::string label;
    std::set<std::string> useKinds;
    // The click count of the last click received.
    int32_t lastClickCount = 0;

private:
    void Record(const std::string& kind, BaseEventData* data);
};

// An input source whose answers the test sets; the per-frame presses stay until cleared.
class TestScriptedInput : public BaseInput
{
public:
    bool mousePresent() override { return hasMouse; }
    bool GetMouseButtonDown(int32_t button) override { return button >= 0 && button < 3 && mouseDown[button]; }
    bool GetMouseButtonUp(int32_t button) override { return button >= 0 && button < 3 && mouseUp[button]; }
    bool GetMouseButton(int32_t button) override { return button >= 0 && button < 3 && mouseHeld[button]; }
    NuvroEngine::Vector2 mousePosition() override { return mouse; }
    NuvroEngine::Vector2 mouseScrollDelta() override { return scroll; }
    bool touchSupported() override { return hasTouch; }
    int32_t touchCount() override { return static_cast<int32_t>(touches.size()); }
    NuvroEngine::Touch GetTouch(int32_t index) override { return touches.at(static_cast<size_t>(index)); }
    float GetAxisRaw(Ref<System::String> axisName) override;
    bool GetButtonDown(Ref<System::String> buttonName) override;
    Ref<System::String> compositionString() override { return System::String::NewUtf16(composition); }
    NuvroEngine::IMECompositionMode imeCompositionMode() override { return compositionMode; }
    void set_imeCompositionMode(NuvroEngine::IMECompositionMode value) override { compositionMode = value; }
    NuvroEngine::Vector2 compositionCursorPos() override { return compositionCursor; }
    void set_compositionCursorPos(NuvroEngine::Vector2 value) override { compositionCursor = value; }

    // One frame's presses and releases forgotten; held buttons, axes and touches stay.
    void ClearFrame()
    {
        mouseDown = {};
        mouseUp = {};
        buttonsDown.clear();
        scroll = NuvroEngine::Vector2{0, 0};
    }
    static NuvroEngine::Touch MakeTouch(int32_t fingerId, NuvroEngine::Vector2 position, NuvroEngine::TouchPhase phase,
                                        NuvroEngine::TouchType type = NuvroEngine::TouchType::Direct);

    bool hasMouse = false;
    bool hasTouch = true;
    std::array<bool, 3> mouseDown{};
    std::array<bool, 3> mouseUp{};
    std::array<bool, 3> mouseHeld{};
    NuvroEngine::Vector2 mouse{0, 0};
    NuvroEngine::Vector2 scroll{0, 0};
    std::vector<NuvroEngine::Touch> touches;
    std::map<std::string, float> axes;
    std::set<std::string> buttonsDown;
    // Axis and button names in the order they were asked for.
    std::vector<std::string> queried;
    // The input method's composition being typed, its mode and where its window goes.
    std::u16string composition;
    NuvroEngine::IMECompositionMode compositionMode = NuvroEngine::IMECompositionMode::Auto;
    NuvroEngine::Vector2 compositionCursor{0, 0};
};
} // namespace NuvroEngine::UI
