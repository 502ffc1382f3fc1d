// The handler interfaces on the script side: each kind's interface under the base one
// with its single method and event data, the controls that declare them, and a call
// through an interface method reaching the component's handler.

#include "ScriptApi/UI/EventSystem/EventInterfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/UI/Controls/ScrollRect.h"
#include "ScriptApi/UI/Controls/Slider.h"
#include "ScriptApi/UI/Controls/Toggle.h"
#include "ScriptApi/UI/EventSystem/EventTrigger.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/TestEventHandlers.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"

namespace NuvroEngine::UI
{
namespace
{
using ScriptRuntime::Class;

// Looks the class up by image, namespace and name, as opposed to ClassOf, so the tests also cover
// the names under which the interfaces were registered.
Class* UIClass(const char* name)
{
    return ScriptRuntime::FindClass(ScriptRuntime::FindImage("NuvroEngine.UI.dll"), "NuvroEngine.UI", name);
}

// Adds nothing to the shared fixture; the separate type groups these tests under their own suite
// name.
class EventInterfacesTest : public UIEventTestFixture
{
};

// Checks the registered metadata against a hand-written table, which catches a wrong method name
// or data type that the compiler can't see in the string-based registration.
TEST_F(EventInterfacesTest, EachKindHasItsInterfaceUnderTheBaseWithOneMethodTakingItsData)
{
    // One row per handler kind, seventeen in total. A newly added interface is not covered until
    // it gets a row here.
    const struct
    {
        const char* interfaceName;
        const char* method;
        // The class expected for the method's single parameter. It is resolved while the test body
        // runs, not during static initialization.
        Class* data;
    } kinds[] = {
        {"IPointerEnterHandler", "OnPointerEnter", ScriptRuntime::ClassOf<PointerEventData>()},
        {"IPointerExitHandler", "OnPointerExit", ScriptRuntime::ClassOf<PointerEventData>()},
        {"IPointerDownHandler", "OnPointerDown", ScriptRuntime::ClassOf<PointerEventData>()},
        {"IPointerUpHandler", "OnPointerUp", ScriptRuntime::ClassOf<PointerEventData>()},
        {"IPointerClickHandler", "OnPointerClick", ScriptRuntime::ClassOf<PointerEventData>()},
        {"IPotentialDragHandler", "OnPotentialDrag", ScriptRuntime::ClassOf<PointerEventData>()},
        {"IBeginDragHandler", "OnBeginDrag", ScriptRuntime::ClassOf<PointerEventData>()},
        {"IDragHandler", "OnDrag", ScriptRuntime::ClassOf<PointerEventData>()},
        {"IEndDragHandler", "OnEndDrag", ScriptRuntime::ClassOf<PointerEventData>()},
        {"IDropHandler", "OnDrop", ScriptRuntime::ClassOf<PointerEventData>()},
        {"IScrollHandler", "OnScroll", ScriptRuntime::ClassOf<PointerEventData>()},
        {"IUpdateSelectedHandler", "OnUpdateSelected", ScriptRuntime::ClassOf<BaseEventData>()},
        {"ISelectHandler", "OnSelect", ScriptRuntime::ClassOf<BaseEventData>()},
        {"IDeselectHandler", "OnDeselect", ScriptRuntime::ClassOf<BaseEventData>()},
        {"IMoveHandler", "OnMove", ScriptRuntime::ClassOf<AxisEventData>()},
        {"ISubmitHandler", "OnSubmit", ScriptRuntime::ClassOf<BaseEventData>()},
        {"ICancelHandler", "OnCancel", ScriptRuntime::ClassOf<BaseEventData>()},
    };
    // The base is checked first and fatally, since every row's subclass check below depends on it.
    Class* base = UIClass("IEventHandler");
    ASSERT_NE(nullptr, base);
    EXPECT_TRUE(base->IsInterface());
    for (const auto& kind : kinds)
    {
        Class* handler = UIClass(kind.interfaceName);
        ASSERT_NE(nullptr, handler) << kind.interfaceName;
        EXPECT_TRUE(handler->IsInterface()) << kind.interfaceName;
        EXPECT_TRUE(ScriptRuntime::IsSubclassOf(handler, base)) << kind.interfaceName;
        // The last argument is the parameter count, so a method of the right name that takes no
        // argument or two would not be accepted.
        const ScriptRuntime::Method* method = ScriptRuntime::FindMethod(handler, kind.method, 1);
        ASSERT_NE(nullptr, method) << kind.interfaceName;
        // Compares class pointers for identity. OnMove declared with BaseEventData would fail here
        // even if AxisEventData derives from it.
        EXPECT_EQ(kind.data, method->parameters.at(0).klass) << kind.interfaceName;
    }
}

// Looks at whole controls instead of the interfaces alone, so it covers what RegisterEventHandlers
// added for a class together with what came from its script parent.
TEST_F(EventInterfacesTest, ControlsDeclareTheInterfacesTheyHandleAndInheritTheirBases)
{
    const struct
    {
        Class* klass;
        const char* interfaceName;
        // The false rows matter as much as the true ones: they catch a control that claims an
        // interface it doesn't handle, such as Selectable with IPointerClickHandler.
        bool implements;
    } cases[] = {
        {ScriptRuntime::ClassOf<Selectable>(), "IPointerDownHandler", true},
        {ScriptRuntime::ClassOf<Selectable>(), "IMoveHandler", true},
        {ScriptRuntime::ClassOf<Selectable>(), "IPointerClickHandler", false},
        {ScriptRuntime::ClassOf<Toggle>(), "IPointerClickHandler", true},
        {ScriptRuntime::ClassOf<Toggle>(), "ISubmitHandler", true},
        {ScriptRuntime::ClassOf<Toggle>(), "ISelectHandler", true},
        {ScriptRuntime::ClassOf<Slider>(), "IDragHandler", true},
        {ScriptRuntime::ClassOf<Slider>(), "IPointerExitHandler", true},
        {ScriptRuntime::ClassOf<ScrollRect>(), "IScrollHandler", true},
        {ScriptRuntime::ClassOf<ScrollRect>(), "IEndDragHandler", true},
        {ScriptRuntime::ClassOf<ScrollRect>(), "IPointerDownHandler", false},
        {ScriptRuntime::ClassOf<EventTrigger>(), "ICancelHandler", true},
        {ScriptRuntime::ClassOf<EventTrigger>(), "IEventHandler", true},
    };
    // The failure message names the class and interface, as the row would otherwise be unknown
    // inside the loop.
    for (const auto& c : cases)
        EXPECT_EQ(c.implements, ScriptRuntime::IsSubclassOf(c.klass, UIClass(c.interfaceName))) << c.klass->FullName() << " " << c.interfaceName;
}

// Covers the full path from a method found on the interface, through the script runtime, to the
// C++ override on the component.
TEST_F(EventInterfacesTest, ACallThroughTheInterfaceMethodReachesTheHandler)
{
    Ref<TestEventHandler> handler = NewHandler("h");
    // Sits on the same game object as the first handler. Separate log entries then prove that
    // Invoke reaches the component it was given and not its neighbour.
    Ref<TestPlainClickHandler> plain = host->AddComponent<TestPlainClickHandler>(handler->gameObject().Get());
    plain->label = "plain";
    Ref<PointerEventData> pointer = ScriptRuntime::New<PointerEventData>(Ref<EventSystem>());
    // The methods are taken from the interfaces and not from the component classes, so each Invoke
    // has to resolve the interface method to the component's own override.
    const ScriptRuntime::Method* click = ScriptRuntime::FindMethod(UIClass("IPointerClickHandler"), "OnPointerClick", 1);
    const ScriptRuntime::Method* move = ScriptRuntime::FindMethod(UIClass("IMoveHandler"), "OnMove", 1);
    ASSERT_NE(nullptr, click);
    ASSERT_NE(nullptr, move);
    Ref<AxisEventData> axis = ScriptRuntime::New<AxisEventData>(Ref<EventSystem>());
    // Invoke takes its arguments as an array of raw object pointers; the Ref variables above stay
    // in scope for the duration of the calls.
    void* clickArguments[] = {pointer.Get()};
    void* moveArguments[] = {axis.Get()};
    ScriptRuntime::Object* exception = nullptr;
    ScriptRuntime::Invoke(click, handler.Get(), clickArguments, &exception);
    ScriptRuntime::Invoke(move, handler.Get(), moveArguments, &exception);
    ScriptRuntime::Invoke(click, plain.Get(), clickArguments, &exception);
    EXPECT_EQ(nullptr, exception);
    // The log must hold exactly one entry per call, in call order. The same click method yields
    // "h" first and "plain" last because the target object differs.
    EXPECT_EQ((std::vector<std::string>{"h: PointerClick", "h: Move", "plain: PointerClick"}), TakeLog());
}
} // namespace
} // namespace NuvroEngine::UI
