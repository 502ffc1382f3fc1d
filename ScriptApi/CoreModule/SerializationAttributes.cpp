/*
 * Registers the attribute classes as script classes in the CoreModule assembly and gives
 * registration code a way to attach one of them, the former-name attribute, to a field. Most of
 * the classes are empty, so their presence on a class, field or method is all they can say; they
 * share one macro whose registration body is empty. ContextMenu and FormerlySerializedAsAttribute
 * carry a string and therefore have registrations of their own with fields and constructors. The
 * serialization callback interface comes last, with two abstract methods for script classes to
 * implement.
 */
#include "ScriptApi/CoreModule/SerializationAttributes.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::Serialization
{
// Attaches a factory rather than a finished attribute: the field is given the attribute's class
// and a lambda that builds an instance when called, so no script object is created by this
// function itself. oldName must be a valid, null-terminated string, since it goes straight into a
// std::string.
ScriptRuntime::Field& FormerlySerializedAs(ScriptRuntime::Field& field, const char* oldName)
{
    // The lambda may run long after this function has returned, so it captures its own
    // std::string. Capturing the const char* would tie the attribute to the lifetime of the
    // caller's buffer.
    const std::string name(oldName);
    // The class is passed beside the factory, so the attribute's type is known without running the
    // lambda. The explicit return type makes the lambda yield a plain Object pointer rather than a
    // pointer to the attribute class.
    ScriptRuntime::AddFieldCustomAttribute(field, ScriptRuntime::ClassOf<FormerlySerializedAsAttribute>(), [name]() -> ScriptRuntime::Object* {
        // Each run makes a new script string and a new attribute around it. The factory has to
        // return a raw pointer, so the reference held here is detached instead of being left to
        // end with the statement.
        return ScriptRuntime::New<FormerlySerializedAsAttribute>(System::String::New(name)).DetachFloating();
    });
    // The same field comes back, so the call can be wrapped around a field registration or
    // followed by further calls on it.
    return field;
}
} // namespace NuvroEngine::Serialization

// The container-safety attributes of native collections: markers only.
namespace Nuvro::Collections
{
// This class and the empty ones after it differ only in their C++ type. That type is what ties
// each to its own script class in the registrations below, so they can't be merged into one shared
// type or replaced by aliases.
class DeallocateOnJobCompletionAttribute : public ScriptRuntime::Object
{
};
class NativeDisableParallelForRestrictionAttribute : public ScriptRuntime::Object
{
};
class NativeFixedLengthAttribute : public ScriptRuntime::Object
{
};
class NativeMatchesParallelForLengthAttribute : public ScriptRuntime::Object
{
};
class ReadOnlyAttribute : public ScriptRuntime::Object
{
};
class WriteOnlyAttribute : public ScriptRuntime::Object
{
};
} // namespace Nuvro::Collections

namespace Nuvro::Collections::LowLevel::Unsafe
{
// These markers sit in a deeper namespace than the ones above, and the registrations repeat that
// as the string "Nuvro.Collections.LowLevel.Unsafe". Moving a class in C++ doesn't move its script
// class; the string has to be changed as well.
class NativeContainerAttribute : public ScriptRuntime::Object
{
};
class NativeContainerIsAtomicWriteOnlyAttribute : public ScriptRuntime::Object
{
};
class NativeContainerIsReadOnlyAttribute : public ScriptRuntime::Object
{
};
class NativeContainerNeedsThreadIndexAttribute : public ScriptRuntime::Object
{
};
class NativeContainerSupportsDeallocateOnJobCompletionAttribute : public ScriptRuntime::Object
{
};
// Unlike its neighbours this one has no Attribute suffix, and its registered name has none either.
// Adding the suffix for uniformity would change the name by which the class is found.
class NativeContainerSupportsDeferredConvertListToArray : public ScriptRuntime::Object
{
};
class NativeContainerSupportsMinMaxWriteRestrictionAttribute : public ScriptRuntime::Object
{
};
class NativeDisableContainerSafetyRestrictionAttribute : public ScriptRuntime::Object
{
};
class NativeDisableUnsafePtrRestrictionAttribute : public ScriptRuntime::Object
{
};
class NativeSetClassTypeToNullOnScheduleAttribute : public ScriptRuntime::Object
{
};
class NativeSetThreadIndexAttribute : public ScriptRuntime::Object
{
};
} // namespace Nuvro::Collections::LowLevel::Unsafe

// Registers one member-less class deriving from the script Object. The closing {} is the body that
// NUVRO_SCRIPT_CLASS expects, which is why the uses below need neither a body nor a semicolon.
// Type must be fully qualified, as the uses stand at global scope, and the script namespace and
// name are separate strings that nothing here checks against it. An attribute that gains a field
// or constructor needs a registration written out in full, like ContextMenu below.
#define NUVRO_MARKER_ATTRIBUTE(Type, nameSpace, name) \
    NUVRO_SCRIPT_CLASS(Type, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", nameSpace, name) {}

NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::DeallocateOnJobCompletionAttribute, "Nuvro.Collections", "DeallocateOnJobCompletionAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::NativeDisableParallelForRestrictionAttribute, "Nuvro.Collections", "NativeDisableParallelForRestrictionAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::NativeFixedLengthAttribute, "Nuvro.Collections", "NativeFixedLengthAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::NativeMatchesParallelForLengthAttribute, "Nuvro.Collections", "NativeMatchesParallelForLengthAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::ReadOnlyAttribute, "Nuvro.Collections", "ReadOnlyAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::WriteOnlyAttribute, "Nuvro.Collections", "WriteOnlyAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::LowLevel::Unsafe::NativeContainerAttribute, "Nuvro.Collections.LowLevel.Unsafe", "NativeContainerAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::LowLevel::Unsafe::NativeContainerIsAtomicWriteOnlyAttribute, "Nuvro.Collections.LowLevel.Unsafe", "NativeContainerIsAtomicWriteOnlyAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::LowLevel::Unsafe::NativeContainerIsReadOnlyAttribute, "Nuvro.Collections.LowLevel.Unsafe", "NativeContainerIsReadOnlyAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::LowLevel::Unsafe::NativeContainerNeedsThreadIndexAttribute, "Nuvro.Collections.LowLevel.Unsafe", "NativeContainerNeedsThreadIndexAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::LowLevel::Unsafe::NativeContainerSupportsDeallocateOnJobCompletionAttribute, "Nuvro.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeallocateOnJobCompletionAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::LowLevel::Unsafe::NativeContainerSupportsDeferredConvertListToArray, "Nuvro.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeferredConvertListToArray")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::LowLevel::Unsafe::NativeContainerSupportsMinMaxWriteRestrictionAttribute, "Nuvro.Collections.LowLevel.Unsafe", "NativeContainerSupportsMinMaxWriteRestrictionAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::LowLevel::Unsafe::NativeDisableContainerSafetyRestrictionAttribute, "Nuvro.Collections.LowLevel.Unsafe", "NativeDisableContainerSafetyRestrictionAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::LowLevel::Unsafe::NativeDisableUnsafePtrRestrictionAttribute, "Nuvro.Collections.LowLevel.Unsafe", "NativeDisableUnsafePtrRestrictionAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::LowLevel::Unsafe::NativeSetClassTypeToNullOnScheduleAttribute, "Nuvro.Collections.LowLevel.Unsafe", "NativeSetClassTypeToNullOnScheduleAttribute")
NUVRO_MARKER_ATTRIBUTE(Nuvro::Collections::LowLevel::Unsafe::NativeSetThreadIndexAttribute, "Nuvro.Collections.LowLevel.Unsafe", "NativeSetThreadIndexAttribute")
NUVRO_MARKER_ATTRIBUTE(NuvroEngine::SerializeField, "NuvroEngine", "SerializeField")
NUVRO_MARKER_ATTRIBUTE(NuvroEngine::SerializePrivateVariables, "NuvroEngine", "SerializePrivateVariables")
NUVRO_MARKER_ATTRIBUTE(NuvroEngine::PreferBinarySerialization, "NuvroEngine", "PreferBinarySerialization")
NUVRO_MARKER_ATTRIBUTE(NuvroEngine::AssemblyIsEditorAssembly, "NuvroEngine", "AssemblyIsEditorAssembly")
NUVRO_MARKER_ATTRIBUTE(NuvroEngine::ExtensionOfNativeClassAttribute, "NuvroEngine", "ExtensionOfNativeClassAttribute")

NUVRO_SCRIPT_CLASS(NuvroEngine::ContextMenu, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ContextMenu")
{
    // The field is registered by member pointer under its script name, so renaming the C++ member
    // leaves the script name as it is, while changing the string alters what scripts and lookups
    // see.
    c.Field("menuItem", &NuvroEngine::ContextMenu::menuItem);
    // ".ctor" is the runtime's name for an instance constructor. A C++ constructor has no address
    // to take, so the ordinary method ctor stands in and stores the menu item's text.
    c.Method(".ctor", &NuvroEngine::ContextMenu::ctor);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Serialization::FormerlySerializedAsAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Serialization",
                   "FormerlySerializedAsAttribute")
{
    using NuvroEngine::Serialization::FormerlySerializedAsAttribute;
    // The string is reachable in two ways: as this field and through the getter below, and both
    // read the same member.
    c.Field("m_oldName", &FormerlySerializedAsAttribute::m_oldName);
    c.Method(".ctor", &FormerlySerializedAsAttribute::ctor);
    // The get_ prefix is how a property getter is named in script metadata, so the C++ method
    // oldName answers for the script property oldName. No setter is registered; the value comes
    // from the constructor.
    c.Method("get_oldName", &FormerlySerializedAsAttribute::oldName);
}
// The tag struct is only declared in the header and never defined there. It merely names the
// interface for C++, so no object of it can be created and script classes supply the
// implementation.
NUVRO_SCRIPT_INTERFACE(NuvroEngine::ISerializationCallbackReceiverTag, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ISerializationCallbackReceiver")
{
    // Both methods return void and take no parameters, and being abstract they have no C++
    // function bound to them.
    c.AbstractMethod<void>("OnBeforeSerialize");
    c.AbstractMethod<void>("OnAfterDeserialize");
}
