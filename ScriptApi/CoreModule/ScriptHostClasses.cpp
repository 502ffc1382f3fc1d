#include "ScriptApi/CoreModule/ScriptHostClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace NuvroEngine
{
void NuvroException::ctor()
{
    System::Exception::ctor(System::String::New("An engine operation failed."));
    m_HResult = kResultCode;
}

void NuvroException::ctor(Ref<System::String> message)
{
    System::Exception::ctor(std::move(message));
    m_HResult = kResultCode;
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

NUVRO_SCRIPT_CLASS(NuvroException, System::Exception, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NuvroException")
{
    c.Field("m_HResult", &NuvroException::m_HResult, ScriptRuntime::kFieldPrivate);
}
NUVRO_SCRIPT_CLASS(AttributeHelperEngine, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "AttributeHelperEngine")
{
    c.Method("CheckIsEditorScript", &AttributeHelperEngine::CheckIsEditorScript);
    c.Method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor);
    c.Method("GetParentTypeDisallowingMultipleInclusion", &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion);
    c.Method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents);
}
