#include "Modules/UIElements/Bindings/UIElementsBindings.h"

#include <cstdint>

#include "Modules/UIElements/LayoutNode.h"
#include "Modules/UIElements/LayoutNodeQuestions.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/UIElementsModule/NativeCalls.h"

namespace
{
// The script node hands over the address of its native node; zero does nothing.
void Native_YGNodeFreeInternal(intptr_t node)
{
    FreeLayoutNode(reinterpret_cast<YGNodeRef>(node));
}

// Looked up in the running script runtime without complaint: a run without the module's
// script assembly has no node to ask.
ScriptingMethodPtr LayoutNodeMethod(const char* name)
{
    if (!ScriptRuntime::IsInitialized())
        return nullptr;
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage("NuvroEngine.UIElementsModule.dll");
    ScriptingClassPtr klass = image != nullptr ? ScriptRuntime::FindClass(image, "NuvroEngine.Yoga", "LayoutNode") : nullptr;
    return Scripting::GetMethodByNameAnyParams(klass, name);
}

// The script side writes its answer at the address, or raises (no callback on the node, a
// failing callback) and writes nothing; the exception is logged.
bool InvokeQuestion(ScriptMethodCall& call)
{
    if (!call.IsCallable())
        return false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    return exception == nullptr;
}

bool AskMeasure(ScriptingObjectPtr wrapper, float width, int32_t widthMode, float height, int32_t heightMode, LayoutNodeSize& size)
{
    ScriptingMethodPtr method = LayoutNodeMethod("MeasureInternal");
    if (method == nullptr)
        return false;
    float answer[2] = {size.width, size.height};
    ScriptMethodCall call(method);
    call.AddObject(wrapper);
    call.AddFloat(width);
    call.AddEnum(widthMode);
    call.AddFloat(height);
    call.AddEnum(heightMode);
    call.AddIntPtr(reinterpret_cast<intptr_t>(answer));
    if (!InvokeQuestion(call))
        return false;
    size.width = answer[0];
    size.height = answer[1];
    return true;
}

bool AskBaseline(ScriptingObjectPtr wrapper, float width, float height, float& baseline)
{
    ScriptingMethodPtr method = LayoutNodeMethod("BaselineInternal");
    if (method == nullptr)
        return false;
    float answer = baseline;
    ScriptMethodCall call(method);
    call.AddObject(wrapper);
    call.AddFloat(width);
    call.AddFloat(height);
    call.AddIntPtr(reinterpret_cast<intptr_t>(&answer));
    if (!InvokeQuestion(call))
        return false;
    baseline = answer;
    return true;
}

struct UIElementsCallsRegistrar
{
    UIElementsCallsRegistrar()
    {
        AddInternalCallRegistrar(&RegisterUIElementsInternalCalls);
        InstallLayoutNodeScriptHooks();
    }
} s_UIElementsCallsRegistrar;
} // namespace

void RegisterUIElementsInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(NativeCalls, NUVRO_NATIVE_CALLS);
}

void InstallLayoutNodeScriptHooks()
{
    LayoutNodeScriptHooks hooks;
    hooks.measure = &AskMeasure;
    hooks.baseline = &AskBaseline;
    SetLayoutNodeScriptHooks(hooks);
}
