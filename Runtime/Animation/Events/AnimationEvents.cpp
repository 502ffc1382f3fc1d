/*
 * Delivers animation clip events to script methods. Once installed, the dispatcher callback packs
 * the state and clip pointers into a sender and passes the event to the receiver's game object.
 * There each script behaviour is searched for a method with the event's name, the type of its
 * parameter decides which part of the event it gets, and the method is invoked. A method that
 * takes the whole event receives a new script record filled field by field. The only state kept
 * here is the getter that wraps legacy animation states.
 */
#include "Runtime/Animation/Events/AnimationEvents.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Director/AnimatorInfo.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Word.h"

namespace kolvex
{
namespace
{
// While this is null, script records get a null state sender even for events that come from a
// legacy state.
LegacyStateWrapperGetter s_LegacyStateWrapperGetter = nullptr;

// Execution restriction of event handlers: objects destroyed meanwhile go at the end.
constexpr uint32_t kDeferDestructionRestriction = 1;

// Which part of the event a method's parameter asks for. Both a signature that cannot be served
// and a method without parameters have their own value, since the first is logged and skipped and
// the second is called.
enum class EventArgument
{
    kNone,
    kFloat,
    kInt,
    kString,
    kEventRecord,
    kObject,
    kUnsupported,
};

// The script class of the record an event hands to a method that takes one.
ScriptingClassPtr EventRecordClass()
{
    // The result can be null, so ArgumentOf tests it before it compares a parameter with it.
    return Scripting::FindClass("NuvroEngine.AnimationModule.dll", "NuvroEngine", "AnimationEvent");
}

// Classifies by the parameter alone. The basic types are tested by type code first, since they
// need no class; the later tests compare classes and so need one.
EventArgument ArgumentOf(const ScriptRuntime::Method& method)
{
    if (method.ParameterCount() == 0)
        return EventArgument::kNone;
    if (method.ParameterCount() > 1)
        return EventArgument::kUnsupported;
    const ScriptRuntime::Type& parameter = method.parameters[0];
    if (parameter.byRef)
        return EventArgument::kUnsupported;
    const ScriptRuntime::Class* klass = parameter.klass;
    if (parameter.code == ScriptRuntime::kTypeR4)
        return EventArgument::kFloat;
    // An enum parameter is recognised by its class and receives the event's integer, like a plain
    // int.
    if (parameter.code == ScriptRuntime::kTypeI4 || (klass != nullptr && (klass->kind & ScriptRuntime::kKindEnum) != 0))
        return EventArgument::kInt;
    if (parameter.code == ScriptRuntime::kTypeString)
        return EventArgument::kString;
    if (klass == nullptr)
        return EventArgument::kUnsupported;
    const ScriptingClassPtr record = EventRecordClass();
    if (record != nullptr && klass == record)
        return EventArgument::kEventRecord;
    const ScriptingClassPtr engineObject = GetCoreModuleHostEntries().objectClass;
    // The parameter may be the engine's object class or any class derived from it. Whether the
    // referenced object fits is only known per event and is tested in ObjectArgument.
    if (engineObject != nullptr && (klass == engineObject || ScriptRuntime::ClassHasParent(klass, engineObject)))
        return EventArgument::kObject;
    return EventArgument::kUnsupported;
}

// Also reports an object argument of the wrong class, not just a wrong parameter list. The
// behaviour's instance ID goes with the message to tie it to its object.
void LogUnsupportedSignature(const ScriptRuntime::Method& method, const NovaBehaviour& behaviour)
{
    const ScriptingClassPtr klass = behaviour.GetClass();
    const core::string message = FormatString(
        "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.",
        method.name.c_str(), klass != nullptr ? klass->name.c_str() : "");
    ErrorStringObject(message.c_str(), behaviour.GetInstanceID());
}

// The script object of an engine object: a script behaviour's own instance, else the
// wrapper of the native object (null when its class has no script side).
ScriptingObjectPtr ScriptObjectOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (IsObjectNovaBehaviour(object))
        return static_cast<NovaBehaviour*>(object)->GetInstance();
    return Scripting::GetScriptingWrapper(object);
}

// The referenced object's script object when its class fits the parameter; false when
// the object exists but is of another class.
bool ObjectArgument(const AnimationEvent& event, const ScriptRuntime::Class* parameterClass, ScriptingObjectPtr& argument)
{
    // Cleared first, so the caller never reads an old pointer, whichever way the function returns.
    argument = nullptr;
    Object* referenced = Object::IDToPointer(event.objectReferenceParameter);
    // A reference that resolves to nothing is no mismatch: the method is still called, with null.
    if (referenced == nullptr)
        return true;
    ScriptingObjectPtr object = ScriptObjectOf(referenced);
    const ScriptRuntime::Class* objectClass = object != nullptr ? ScriptRuntime::GetObjectClass(object) : nullptr;
    // An existing object without a script side is refused as well, since it has no class to
    // compare.
    if (objectClass == nullptr || (objectClass != parameterClass && !ScriptRuntime::ClassHasParent(objectClass, parameterClass)))
        return false;
    argument = object;
    return true;
}

// Writes a reference into a script object's field, counting the reference.
void SetReferenceField(ScriptingObjectPtr object, const ScriptRuntime::Field& field, ScriptingObjectPtr value)
{
    // The field is treated as a counted reference, so Reset takes care of the counts of the old
    // and the new value. Copying the bare pointer would leave them wrong.
    auto& slot = *reinterpret_cast<ScriptRuntime::Ref<ScriptRuntime::Object>*>(reinterpret_cast<char*>(object) + field.offset);
    slot.Reset(value);
}

template<typename T>
void SetValueField(ScriptingObjectPtr object, const ScriptRuntime::Field& field, const T& value)
{
    // Copies raw bytes and checks nothing, so T must have the size and layout of the script field.
    // This matters most for the animator info structs, which are copied whole.
    std::memcpy(reinterpret_cast<char*>(object) + field.offset, &value, sizeof(T));
}

// The dispatcher's signature is untyped: stateRecord must point to an AnimatorStateInfo and
// clipReference to an AnimatorClipInfo, or be null. The sender only borrows them for the duration
// of the call.
void OnClipEvent(const AnimationEvent& event, Object* receiver, void* stateRecord, void* clipReference)
{
    if (receiver == nullptr || !receiver->IsDerivedFrom(Nuvro::Component::GetTypeStatic()))
        return;
    AnimationEventSender sender;
    sender.stateInfo = static_cast<const AnimatorStateInfo*>(stateRecord);
    sender.clipInfo = static_cast<const AnimatorClipInfo*>(clipReference);
    FireAnimationEvent(event, *static_cast<Nuvro::Component*>(receiver), sender);
}
} // namespace

void SetLegacyStateWrapperGetter(LegacyStateWrapperGetter getter)
{
    s_LegacyStateWrapperGetter = getter;
}

// Fills an existing script record. Each field is looked up by name and skipped when the class does
// not have it, so the names here must match the script class exactly.
void MakeScriptAnimationEvent(const AnimationEvent& event, const AnimationEventSender& sender, ScriptingObjectPtr scriptEvent)
{
    if (scriptEvent == nullptr)
        return;
    const ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(scriptEvent);
    auto field = [klass](const char* name) { return ScriptRuntime::FindField(klass, name); };
    if (const ScriptRuntime::Field* f = field("m_Time"))
        SetValueField(scriptEvent, *f, event.time);
    if (const ScriptRuntime::Field* f = field("m_FunctionName"))
        SetReferenceField(scriptEvent, *f, Scripting::NewStringWithLength(event.functionName.c_str(), int(event.functionName.size())));
    if (const ScriptRuntime::Field* f = field("m_StringParameter"))
        SetReferenceField(scriptEvent, *f, Scripting::NewStringWithLength(event.data.c_str(), int(event.data.size())));
    if (const ScriptRuntime::Field* f = field("m_ObjectReferenceParameter"))
    {
        // The ID is resolved at the moment of delivery, so an object that no longer exists becomes
        // a null reference.
        SetReferenceField(scriptEvent, *f, ScriptObjectOf(Object::IDToPointer(event.objectReferenceParameter)));
    }
    if (const ScriptRuntime::Field* f = field("m_FloatParameter"))
        SetValueField(scriptEvent, *f, event.floatParameter);
    if (const ScriptRuntime::Field* f = field("m_IntParameter"))
        SetValueField(scriptEvent, *f, event.intParameter);
    if (const ScriptRuntime::Field* f = field("m_MessageOptions"))
        SetValueField(scriptEvent, *f, event.messageOptions);
    // Tells the script which sender is filled: 1 for a legacy state, 2 for an animator clip, 0 for
    // neither. The legacy state wins if both are set.
    const int32_t source = sender.legacyState != nullptr ? 1 : sender.clipInfo != nullptr ? 2 : 0;
    if (const ScriptRuntime::Field* f = field("m_Source"))
        SetValueField(scriptEvent, *f, source);
    if (const ScriptRuntime::Field* f = field("m_StateSender"))
    {
        ScriptingObjectPtr state = sender.legacyState != nullptr && s_LegacyStateWrapperGetter != nullptr ? s_LegacyStateWrapperGetter(sender.legacyState) : nullptr;
        SetReferenceField(scriptEvent, *f, state);
    }
    // Without state info the field keeps what the record was allocated with.
    if (sender.stateInfo != nullptr)
        if (const ScriptRuntime::Field* f = field("m_AnimatorStateInfo"))
            SetValueField(scriptEvent, *f, *sender.stateInfo);
    if (sender.clipInfo != nullptr)
    {
        if (const ScriptRuntime::Field* f = field("m_AnimatorClipInfo"))
        {
            // Works on a copy, because the ID may be cleared below and the sender's own record
            // must stay as it is.
            AnimatorClipInfo info = *sender.clipInfo;
            Object* clip = Object::IDToPointer(info.instanceID);
            // An ID that resolves to nothing, or to an object that is not a clip, is passed on as
            // 0, so the script cannot take another object for the clip.
            if (clip == nullptr || !clip->IsDerivedFrom(AnimationClip::GetTypeStatic()))
                info.instanceID = 0;
            SetValueField(scriptEvent, *f, info);
        }
    }
}

// Returns false only when there is no active game object to deliver to. True does not mean that a
// method was found or called.
bool FireAnimationEvent(const AnimationEvent& event, Nuvro::Component& component, const AnimationEventSender& sender)
{
    GameObject* gameObject = component.GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;
    // The count is read again on each pass, because an invoked method can add or remove
    // components.
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Nuvro::Component* candidate = gameObject->GetComponentAt(i);
        if (candidate == nullptr || !IsObjectNovaBehaviour(candidate))
            continue;
        NovaBehaviour& behaviour = *static_cast<NovaBehaviour*>(candidate);
        const ScriptingClassPtr klass = behaviour.GetClass();
        if (klass == nullptr)
            continue;
        // Behaviours without a method of that name are passed over silently; only a method with an
        // unsuitable parameter is logged.
        const ScriptingMethodPtr method = FindMethodCached(klass, event.functionName.c_str());
        if (method == nullptr)
            continue;
        ScriptingObjectPtr instance = behaviour.GetInstance();
        if (instance == nullptr)
            continue;

        ScriptMethodCall call(instance, method);
        call.contextInstanceID = behaviour.GetInstanceID();
        // Declared outside the switch so that the record stays referenced until the call has
        // returned.
        ScriptRuntime::Ref<ScriptRuntime::Object> record;
        switch (ArgumentOf(*method))
        {
            case EventArgument::kNone:
                break;
            case EventArgument::kFloat:
                call.AddFloat(event.floatParameter);
                break;
            case EventArgument::kInt:
                call.AddInt(event.intParameter);
                break;
            case EventArgument::kString:
                call.AddString(event.data.c_str());
                break;
            case EventArgument::kEventRecord:
                // Each receiving method gets its own record, so changes one handler makes to it do
                // not reach the next.
                record.Reset(ScriptRuntime::AllocateObject(EventRecordClass()));
                MakeScriptAnimationEvent(event, sender, record.Get());
                call.AddObject(record.Get());
                break;
            case EventArgument::kObject:
            {
                ScriptingObjectPtr argument = nullptr;
                if (!ObjectArgument(event, method->parameters[0].klass, argument))
                {
                    LogUnsupportedSignature(*method, behaviour);
                    // Inside the switch this continues the component loop: the call is dropped,
                    // and the remaining behaviours still get the event.
                    continue;
                }
                call.AddObject(argument);
                break;
            }
            case EventArgument::kUnsupported:
                LogUnsupportedSignature(*method, behaviour);
                continue;
        }
        // Holds back destruction while the handler runs, so a handler that destroys its own object
        // does not remove it under the running loop.
        const uint32_t previous = SetExecutionRestrictions(kDeferDestructionRestriction);
        ScriptingExceptionPtr exception = nullptr;
        // The exception goes into a local of this pass, and the loop then moves on to the next
        // behaviour.
        call.Invoke(&exception);
        // Puts back the earlier value instead of zero, so restrictions set by an outer caller stay
        // in force.
        SetExecutionRestrictions(previous);
    }
    return true;
}

void InstallAnimationEventDelivery()
{
    // Until this has run, clip events do not reach OnClipEvent.
    SetAnimationEventDispatcher(&OnClipEvent);
}

void RemoveAnimationEventDelivery()
{
    SetAnimationEventDispatcher(nullptr);
}
} // namespace kolvex
