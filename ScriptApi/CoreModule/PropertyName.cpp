// PropertyName's identity and text, and the engine's reduction of a text to it.

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/PropertyNameUtilsCalls.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<PropertyNameUtilsCalls::PropertyNameFromString_Injected> s_PropertyNameFromString;
} // namespace

PropertyName PropertyNameUtils::PropertyNameFromString(Ref<System::String> name)
{
    // The engine writes the identifier through the pointer to id; starting from 0 gives the result
    // a defined value before the call.
    PropertyName result{0};
    s_PropertyNameFromString(name.Get(), &result.id);
    return result;
}

PropertyName PropertyName::New(Ref<System::String> name)
{
    // The reference is taken by value and moved on, which spares a second reference to the string.
    return PropertyNameUtils::PropertyNameFromString(std::move(name));
}

bool PropertyName::Equals(ScriptRuntime::Object* other) const
{
    // The class test comes before Unbox, so a boxed int 0 is not equal to the name with identifier
    // 0, although the numbers match.
    return other != nullptr && ScriptRuntime::GetObjectClass(other) == ScriptRuntime::ClassOf<PropertyName>() &&
           static_cast<const PropertyName*>(ScriptRuntime::Unbox(other))->id == id;
}

Ref<System::String> PropertyName::ToString() const
{
    // Format takes objects, so the identifier is boxed as an int32 first. An id of 7 reads
    // "PropertyName 7"; the original text is not kept and can't be printed.
    auto arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(1);
    (*arguments)[0] = Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<int32_t>(), &id));
    return NuvroString::Format(System::String::New("PropertyName {0}"), arguments);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::PropertyNameUtils, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "PropertyNameUtils") {}
