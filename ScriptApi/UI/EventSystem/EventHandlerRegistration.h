#pragma once
// Registration of a component class's event handlers on the script side: for each handler
// interface the class takes on beyond its script parent, the class declares the interface
// and its method as the override of the interface's, so script code reaches the handler
// through the interface.

#include <type_traits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/EventSystem/EventData.h"
#include "ScriptApi/UI/EventSystem/EventInterfaces.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"

namespace NuvroEngine::UI
{
namespace EventHandlerRegistrationDetail
{
template<typename Interface, typename T, typename Parent, typename Data, typename Owner>
void Register(ScriptRuntime::ClassRegistrar<T>& c, const char* name, void (Owner::*method)(ScriptRuntime::Ref<Data>))
{
    if constexpr (std::is_base_of_v<Interface, T> && !std::is_base_of_v<Interface, Parent>)
    {
        c.template Implements<Interface>();
        // As a member of the class itself, so the call reaches it from the script object.
        c.Method(name, static_cast<void (T::*)(ScriptRuntime::Ref<Data>)>(method)).Virtual();
    }
}
} // namespace EventHandlerRegistrationDetail

template<typename T, typename Parent>
void RegisterEventHandlers(ScriptRuntime::ClassRegistrar<T>& c)
{
    using namespace EventHandlerRegistrationDetail;
#define NUVRO_UI_REGISTER_HANDLER(Interface, MethodName)                    \
    if constexpr (std::is_base_of_v<Interface, T>)                          \
        Register<Interface, T, Parent>(c, #MethodName, &T::MethodName);
    NUVRO_UI_REGISTER_HANDLER(IPointerEnterHandler, OnPointerEnter)
    NUVRO_UI_REGISTER_HANDLER(IPointerExitHandler, OnPointerExit)
    NUVRO_UI_REGISTER_HANDLER(IPointerDownHandler, OnPointerDown)
    NUVRO_UI_REGISTER_HANDLER(IPointerUpHandler, OnPointerUp)
    NUVRO_UI_REGISTER_HANDLER(IPointerClickHandler, OnPointerClick)
    NUVRO_UI_REGISTER_HANDLER(IPotentialDragHandler, OnPotentialDrag)
    NUVRO_UI_REGISTER_HANDLER(IBeginDragHandler, OnBeginDrag)
    NUVRO_UI_REGISTER_HANDLER(IDragHandler, OnDrag)
    NUVRO_UI_REGISTER_HANDLER(IEndDragHandler, OnEndDrag)
    NUVRO_UI_REGISTER_HANDLER(IDropHandler, OnDrop)
    NUVRO_UI_REGISTER_HANDLER(IScrollHandler, OnScroll)
    NUVRO_UI_REGISTER_HANDLER(IUpdateSelectedHandler, OnUpdateSelected)
    NUVRO_UI_REGISTER_HANDLER(ISelectHandler, OnSelect)
    NUVRO_UI_REGISTER_HANDLER(IDeselectHandler, OnDeselect)
    NUVRO_UI_REGISTER_HANDLER(IMoveHandler, OnMove)
    NUVRO_UI_REGISTER_HANDLER(ISubmitHandler, OnSubmit)
    NUVRO_UI_REGISTER_HANDLER(ICancelHandler, OnCancel)
#undef NUVRO_UI_REGISTER_HANDLER
}
} // namespace NuvroEngine::UI
