#include "ScriptApi/CoreModule/EngineCallbacks.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/AsyncOperationCalls.h"
#include "ScriptApi/Calls/CoreModule/ComputeShaderCalls.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NuvroLogWriter.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<AsyncOperationCalls::get_isDone> s_GetOperationDone;
ScriptRuntime::ScriptCall<AsyncOperationCalls::get_progress> s_GetOperationProgress;
ScriptRuntime::ScriptCall<AsyncOperationCalls::set_allowSceneActivation> s_SetOperationActivation;

void TraverseAsyncOperation(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<AsyncOperation*>(object)->m_Completed.VisitReferences(visitor);
}
} // namespace

AsyncOperation::~AsyncOperation()
{
    // A finaliser never throws: without the engine's call the operation is left to it.
    if (m_Ptr != 0)
        if (auto* destroy = ScriptRuntime::FindScriptCall<AsyncOperationCalls::InternalDestroy>())
            destroy(m_Ptr);
}

bool AsyncOperation::isDone()
{
    return s_GetOperationDone(this);
}

float AsyncOperation::progress()
{
    return s_GetOperationProgress(this);
}

void AsyncOperation::set_allowSceneActivation(bool value)
{
    s_SetOperationActivation(this, value);
}

void AsyncOperation::InvokeCompletionEvent()
{
    if (m_Completed.IsEmpty())
        return;
    // Taken out first, so the callbacks run at most once, also when one of them throws.
    ScriptRuntime::Event<Ref<AsyncOperation>> completed = m_Completed;
    m_Completed.Clear();
    try
    {
        completed.Invoke(Ref<AsyncOperation>(this));
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        Debug::LogException(Ref<System::Exception>(static_cast<System::Exception*>(exception.GetException())));
    }
}

// Classes the engine calls with notifications that no script handles yet: each method
// takes what the engine passes and returns the neutral answer. Arrays the engine makes
// arrive as plain array objects, so these methods take them as objects.
// The engine's boot configuration, by its native pointer (never zero).
class BootConfigData : public ScriptRuntime::Object
{
public:
    void ctor(intptr_t nativeHandle)
    {
        if (nativeHandle == 0)
            ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "A boot configuration needs its native object.");
        m_Ptr = nativeHandle;
    }
    // Called by the engine by name.
    static Ref<BootConfigData> WrapBootConfigData(intptr_t nativeHandle) { return ScriptRuntime::New<BootConfigData>(nativeHandle); }

    intptr_t m_Ptr;
};

// Run by the engine once the script runtime is up: the engine's log writer becomes the
// script console's output.
class ClassLibraryInitializer : public ScriptRuntime::Object
{
public:
    static void Init() { NuvroLogWriter::Init(); }
};

// An unknown kernel name raises ArgumentException in the engine.
class ComputeShader : public Object
{
public:
    int32_t FindKernel(Ref<System::String> name);
};

namespace
{
ScriptRuntime::ScriptCall<ComputeShaderCalls::FindKernel> s_ComputeShaderFindKernel;
} // namespace

int32_t ComputeShader::FindKernel(Ref<System::String> name)
{
    return s_ComputeShaderFindKernel(this, std::move(name));
}

class LowerResBlitTexture : public Object
{
public:
    void LowerResBlitTextureDontStripMe() {}
};

class PreloadData : public Object
{
public:
    void PreloadDataDontStripMe() {}
};


} // namespace NuvroEngine

#define NUVRO_CORE_CLASS(Type, Parent, nameSpace, name) NUVRO_SCRIPT_CLASS(Type, Parent, "NuvroEngine.CoreModule.dll", nameSpace, name)

NUVRO_CORE_CLASS(NuvroEngine::AsyncOperation, NuvroEngine::YieldInstruction, "NuvroEngine", "AsyncOperation")
{
    c.Field("m_Ptr", &NuvroEngine::AsyncOperation::m_Ptr);
    c.Traverse(&NuvroEngine::TraverseAsyncOperation);
    c.Method("InvokeCompletionEvent", &NuvroEngine::AsyncOperation::InvokeCompletionEvent);
}
NUVRO_CORE_CLASS(NuvroEngine::ResourceRequest, NuvroEngine::AsyncOperation, "NuvroEngine", "ResourceRequest")
{
    c.Field("m_Path", &NuvroEngine::ResourceRequest::m_Path);
    c.Field("m_Type", &NuvroEngine::ResourceRequest::m_Type);
    c.Method("get_asset", &NuvroEngine::ResourceRequest::asset);
}
NUVRO_CORE_CLASS(NuvroEngine::BootConfigData, ScriptRuntime::Object, "NuvroEngine", "BootConfigData")
{
    c.Field("m_Ptr", &NuvroEngine::BootConfigData::m_Ptr);
    c.Method("WrapBootConfigData", &NuvroEngine::BootConfigData::WrapBootConfigData);
}
NUVRO_CORE_CLASS(NuvroEngine::ClassLibraryInitializer, ScriptRuntime::Object, "NuvroEngine", "ClassLibraryInitializer")
{
    c.Method("Init", &NuvroEngine::ClassLibraryInitializer::Init);
}
NUVRO_CORE_CLASS(NuvroEngine::ComputeShader, NuvroEngine::Object, "NuvroEngine", "ComputeShader")
{
    c.Method("FindKernel", &NuvroEngine::ComputeShader::FindKernel);
}
NUVRO_CORE_CLASS(NuvroEngine::LowerResBlitTexture, NuvroEngine::Object, "NuvroEngine", "LowerResBlitTexture")
{
    c.Method("LowerResBlitTextureDontStripMe", &NuvroEngine::LowerResBlitTexture::LowerResBlitTextureDontStripMe);
}
NUVRO_CORE_CLASS(NuvroEngine::PreloadData, NuvroEngine::Object, "NuvroEngine", "PreloadData")
{
    c.Method("PreloadDataDontStripMe", &NuvroEngine::PreloadData::PreloadDataDontStripMe);
}
