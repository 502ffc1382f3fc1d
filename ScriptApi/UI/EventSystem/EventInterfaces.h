/*
 * Declares the C++ side of event delivery: one abstract class per event kind, under a common base
 * that lets code hold any handler without knowing its kind. A component derives from the
 * interfaces it wants and overrides their methods, and the registration code tests that
 * inheritance at compile time to decide what to expose to scripts.
 */
#pragma once
// The handler interfaces of the UI events: a component receives an event of a kind when
// it implements the kind's interface. Each interface declares one method taking the
// kind's event data.

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace NuvroEngine::UI
{
// Forward declarations are enough here, since the methods merely name Ref to these types in their
// signatures. Code that creates or reads the event data includes the full headers.
class AxisEventData;
class BaseEventData;
class PointerEventData;

// Has no event method of its own. It is inherited virtually below, so a component with several
// handler interfaces still holds a single IEventHandler part and converts to it without ambiguity.
class IEventHandler
{
public:
    // The virtual destructor makes the type polymorphic, which dynamic_cast needs. Going from this
    // virtual base down to a handler interface takes a dynamic_cast, as static_cast can't cross
    // virtual inheritance.
    virtual ~IEventHandler() = default;
};

class IPointerEnterHandler : public virtual IEventHandler
{
public:
    // The full script name is namespace plus class name and must equal what EventInterfaces.cpp
    // registers, here NuvroEngine.UI and IPointerEnterHandler.
    static constexpr const char* kTypeName = "NuvroEngine.UI.IPointerEnterHandler";
    virtual void OnPointerEnter(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IPointerExitHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IPointerExitHandler";
    virtual void OnPointerExit(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IPointerDownHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IPointerDownHandler";
    virtual void OnPointerDown(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IPointerUpHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IPointerUpHandler";
    virtual void OnPointerUp(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IPointerClickHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IPointerClickHandler";
    virtual void OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IPotentialDragHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IPotentialDragHandler";
    virtual void OnPotentialDrag(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IBeginDragHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IBeginDragHandler";
    virtual void OnBeginDrag(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IDragHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IDragHandler";
    virtual void OnDrag(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IEndDragHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IEndDragHandler";
    virtual void OnEndDrag(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IDropHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IDropHandler";
    virtual void OnDrop(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IScrollHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IScrollHandler";
    virtual void OnScroll(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// From here on the handlers take BaseEventData, except for the move handler, because these events
// concern the selected object and not a pointer position.
class IUpdateSelectedHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IUpdateSelectedHandler";
    virtual void OnUpdateSelected(ScriptRuntime::Ref<BaseEventData> eventData) = 0;
};

class ISelectHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.ISelectHandler";
    virtual void OnSelect(ScriptRuntime::Ref<BaseEventData> eventData) = 0;
};

class IDeselectHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IDeselectHandler";
    virtual void OnDeselect(ScriptRuntime::Ref<BaseEventData> eventData) = 0;
};

// The one kind that takes AxisEventData. The script registration and the test table repeat this
// choice, so a change of data type has to be made in all three places.
class IMoveHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IMoveHandler";
    virtual void OnMove(ScriptRuntime::Ref<AxisEventData> eventData) = 0;
};

class ISubmitHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.ISubmitHandler";
    virtual void OnSubmit(ScriptRuntime::Ref<BaseEventData> eventData) = 0;
};

class ICancelHandler : public virtual IEventHandler
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.ICancelHandler";
    virtual void OnCancel(ScriptRuntime::Ref<BaseEventData> eventData) = 0;
};
} // namespace NuvroEngine::UI
