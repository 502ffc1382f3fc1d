/*
 * Builds the script-side metadata for the handler interfaces. One macro stamps out an interface
 * per event kind, with IEventHandler as its parent and one abstract method. A component class
 * registered through RegisterEventHandlers then attaches its own methods to these by name.
 */
#include "ScriptApi/UI/EventSystem/EventInterfaces.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/EventSystem/EventData.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"

// The handler interfaces as the script side sees them: each kind's interface derives from
// the base and declares its one method, so script code finds and calls a handler's method
// through the interface.
namespace
{
using NuvroEngine::UI::AxisEventData;
using NuvroEngine::UI::BaseEventData;
using NuvroEngine::UI::PointerEventData;
using ScriptRuntime::Ref;
// The image and namespace must agree with the kTypeName strings in the header, where kNamespace
// forms the prefix of every handler's full name.
constexpr const char* kImage = "NuvroEngine.UI.dll";
constexpr const char* kNamespace = "NuvroEngine.UI";
} // namespace

// The body is empty because the base has no methods; it exists as the common parent that the other
// registrations name.
NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::IEventHandler, kImage, kNamespace, "IEventHandler") {}

// The registration body supplies c. The script name is the stringized C++ class name, while the
// method name is passed as text and no member pointer is involved. The compiler therefore can't
// notice a method name or data type that differs from the header, and both must be kept in step by
// hand.
#define NUVRO_UI_HANDLER_INTERFACE(Interface, MethodName, Data)                   \
    NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::Interface, kImage, kNamespace, #Interface) \
    {                                                                              \
        c.Implements<NuvroEngine::UI::IEventHandler>();                           \
        c.AbstractMethod<void, Ref<Data>>(MethodName);                            \
    }

NUVRO_UI_HANDLER_INTERFACE(IPointerEnterHandler, "OnPointerEnter", PointerEventData)
NUVRO_UI_HANDLER_INTERFACE(IPointerExitHandler, "OnPointerExit", PointerEventData)
NUVRO_UI_HANDLER_INTERFACE(IPointerDownHandler, "OnPointerDown", PointerEventData)
NUVRO_UI_HANDLER_INTERFACE(IPointerUpHandler, "OnPointerUp", PointerEventData)
NUVRO_UI_HANDLER_INTERFACE(IPointerClickHandler, "OnPointerClick", PointerEventData)
NUVRO_UI_HANDLER_INTERFACE(IPotentialDragHandler, "OnPotentialDrag", PointerEventData)
NUVRO_UI_HANDLER_INTERFACE(IBeginDragHandler, "OnBeginDrag", PointerEventData)
NUVRO_UI_HANDLER_INTERFACE(IDragHandler, "OnDrag", PointerEventData)
NUVRO_UI_HANDLER_INTERFACE(IEndDragHandler, "OnEndDrag", PointerEventData)
NUVRO_UI_HANDLER_INTERFACE(IDropHandler, "OnDrop", PointerEventData)
NUVRO_UI_HANDLER_INTERFACE(IScrollHandler, "OnScroll", PointerEventData)
NUVRO_UI_HANDLER_INTERFACE(IUpdateSelectedHandler, "OnUpdateSelected", BaseEventData)
NUVRO_UI_HANDLER_INTERFACE(ISelectHandler, "OnSelect", BaseEventData)
NUVRO_UI_HANDLER_INTERFACE(IDeselectHandler, "OnDeselect", BaseEventData)
NUVRO_UI_HANDLER_INTERFACE(IMoveHandler, "OnMove", AxisEventData)
NUVRO_UI_HANDLER_INTERFACE(ISubmitHandler, "OnSubmit", BaseEventData)
NUVRO_UI_HANDLER_INTERFACE(ICancelHandler, "OnCancel", BaseEventData)
