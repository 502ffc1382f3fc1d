#include "ScriptApi/CoreModule/ScriptHostClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace NuvroEngine
{
namespace
{
// Script statics: set while the domain runs, cleared with it.
std::string s_ProjectFolder;
bool s_CatcherRegistered = false;
bool s_ContextInitialized = false;
}

Ref<System::String> StackTraceUtility::ExtractStackTrace()
{
    return System::String::Empty();
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Ref<ScriptRuntime::Object> exception, Ref<System::String>* message,
                                                           Ref<System::String>* stackTrace)
{
    if (exception.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "exception");
    std::string text = ScriptRuntime::GetObjectClass(exception.Get())->name;
    std::string trace;
    if (ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(exception.Get()), ScriptRuntime::ClassOf<System::Exception>()))
    {
        const System::Exception* thrown = static_cast<const System::Exception*>(exception.Get());
        if (thrown->m_Message.Get() != nullptr && thrown->m_Message->Length() > 0)
            text += ": " + thrown->m_Message->ToUtf8();
        if (thrown->m_StackTrace.Get() != nullptr)
            trace = thrown->m_StackTrace->ToUtf8();
    }
    *message = System::String::New(text);
    *stackTrace = System::String::New(trace);
}

void StackTraceUtility::SetProjectFolder(Ref<System::String> folder)
{
    s_ProjectFolder = folder.Get() != nullptr ? folder->ToUtf8() : std::string();
}

Ref<System::String> StackTraceUtility::GetProjectFolder()
{
    return System::String::New(s_ProjectFolder);
}

void UnhandledExceptionHandler::RegisterUECatcher()
{
    s_CatcherRegistered = true;
}

bool UnhandledExceptionHandler::IsRegistered()
{
    return s_CatcherRegistered && ScriptRuntime::IsInitialized();
}

void NuvroSynchronizationContext::InitializeSynchronizationContext()
{
    s_ContextInitialized = true;
}

void NuvroSynchronizationContext::ExecuteTasks() {}

void NuvroSynchronizationContext::ExecutePendingTasks() {}

bool NuvroSynchronizationContext::IsInitialized()
{
    return s_ContextInitialized && ScriptRuntime::IsInitialized();
}

bool AttributeHelperEngine::CheckIsEditorScript(Ref<ScriptRuntime::Object>)
{
    return false;
}

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(Ref<ScriptRuntime::Object>)
{
    return 0;
}

Ref<ScriptRuntime::Object> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Ref<ScriptRuntime::Object>)
{
    return nullptr;
}

Ref<ScriptRuntime::Array<Ref<ScriptRuntime::Object>>> AttributeHelperEngine::GetRequiredComponents(Ref<ScriptRuntime::Object>)
{
    return nullptr;
}
} // namespace NuvroEngine

using namespace NuvroEngine;

NUVRO_SCRIPT_CLASS(StackTraceUtility, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "StackTraceUtility")
{
    c.Method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace);
    c.Method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal).ParameterAttributes(1, ScriptRuntime::kParamOut).ParameterAttributes(2, ScriptRuntime::kParamOut);
    c.Method("SetProjectFolder", &StackTraceUtility::SetProjectFolder);
}
NUVRO_SCRIPT_CLASS(UnhandledExceptionHandler, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "UnhandledExceptionHandler")
{
    c.Method("RegisterUECatcher", &UnhandledExceptionHandler::RegisterUECatcher);
}
NUVRO_SCRIPT_CLASS(NuvroSynchronizationContext, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NuvroSynchronizationContext")
{
    c.Method("InitializeSynchronizationContext", &NuvroSynchronizationContext::InitializeSynchronizationContext);
    c.Method("ExecuteTasks", &NuvroSynchronizationContext::ExecuteTasks);
    c.Method("ExecutePendingTasks", &NuvroSynchronizationContext::ExecutePendingTasks);
}
NUVRO_SCRIPT_CLASS(NuvroException, System::Exception, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NuvroException") {}
NUVRO_SCRIPT_CLASS(AttributeHelperEngine, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "AttributeHelperEngine")
{
    c.Method("CheckIsEditorScript", &AttributeHelperEngine::CheckIsEditorScript);
    c.Method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor);
    c.Method("GetParentTypeDisallowingMultipleInclusion", &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion);
    c.Method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents);
}
