#include "ScriptApi/CoreModule/Debug.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
namespace
{
// The log type travels as its underlying integer, the form the engine registers.
ScriptRuntime::InternalCall<void(int32_t, ScriptRuntime::Object*, ScriptRuntime::Object*)> s_InternalLog("NuvroEngine.DebugLogHandler::Internal_Log");
}

void DebugLogHandler::Internal_Log(LogType type, Ref<System::String> message, Ref<NuvroEngine::Object> context)
{
    s_InternalLog(static_cast<int32_t>(type), message.Get(), context.Get());
}

void Debug::Log(Ref<System::String> message)
{
    DebugLogHandler::Internal_Log(LogType::Log, message, nullptr);
}

void Debug::LogWarning(Ref<System::String> message)
{
    DebugLogHandler::Internal_Log(LogType::Warning, message, nullptr);
}

void Debug::LogError(Ref<System::String> message)
{
    DebugLogHandler::Internal_Log(LogType::Error, message, nullptr);
}
} // namespace NuvroEngine

using namespace NuvroEngine;

NUVRO_SCRIPT_STRUCT(NuvroEngine::LogType, "NuvroEngine.CoreModule.dll", "NuvroEngine", "LogType") {}
NUVRO_SCRIPT_CLASS(DebugLogHandler, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "DebugLogHandler")
{
    c.Method("Internal_Log", &DebugLogHandler::Internal_Log);
}
NUVRO_SCRIPT_CLASS(Debug, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Debug")
{
    c.Method("Log", &Debug::Log);
    c.Method("LogWarning", &Debug::LogWarning);
    c.Method("LogError", &Debug::LogError);
}
