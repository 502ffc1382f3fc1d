/*
 * Holds the non-template half of the list helpers: the argument check that ResizeList and
 * PrepareList rely on, and the engine call that changes the count.
 */
#include "ScriptApi/CoreModule/NoAllocHelpers.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/NoAllocHelpersCalls.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<NoAllocHelpersCalls::Internal_ResizeList> s_InternalResizeList;
} // namespace

void NoAllocHelpers::CheckResize(ScriptRuntime::Object* list, int32_t size, int32_t capacity)
{
    // Null is tested first, since callers pass capacity 0 with it and a size of 3 would otherwise
    // be reported as invalid.
    if (list == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("list").Get());
    // The capacity itself is allowed: with 8, sizes 0 to 8 pass, while -1 and 9 raise.
    if (size < 0 || size > capacity)
    {
        ScriptRuntime::Ref<System::Exception> exception = ScriptRuntime::CreateCorlibException("System", "ArgumentException", "invalid size to resize.");
        static_cast<System::ArgumentException*>(exception.Get())->m_ParamName = System::String::New("list");
        ScriptRuntime::Raise(exception.Get());
    }
}

void NoAllocHelpers::InternalResizeList(ScriptRuntime::Object* list, int32_t size)
{
    s_InternalResizeList(list, size);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::NoAllocHelpers, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NoAllocHelpers") {}
