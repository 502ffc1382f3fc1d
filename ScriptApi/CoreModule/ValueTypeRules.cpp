/*
 * Boxes an array of floats or bytes into script objects and passes them, with the format text, to
 * the engine's string formatting; both public functions share one template and differ only in the
 * element type.
 */
#include "ScriptApi/CoreModule/ValueTypeRules.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"

namespace NuvroEngine::ValueTypeRules
{
using ScriptRuntime::Ref;

namespace
{
// T picks the class each value is boxed as, so it must be the exact script type: a byte boxed as a
// float would be read wrongly. The caller guarantees count readable values.
template<typename T>
Ref<System::String> FormatBoxed(const char* format, const T* values, int32_t count)
{
    Ref<ScriptRuntime::Array<Ref<ScriptRuntime::Object>>> arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(count);
    for (int32_t i = 0; i < count; ++i)
        (*arguments)[i] = Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<T>(), &values[i]));
    return NuvroString::Format(System::String::New(format), arguments);
}
} // namespace

Ref<System::String> FormatFloats(const char* format, const float* values, int32_t count)
{
    return FormatBoxed(format, values, count);
}

Ref<System::String> FormatBytes(const char* format, const uint8_t* values, int32_t count)
{
    return FormatBoxed(format, values, count);
}
} // namespace NuvroEngine::ValueTypeRules
