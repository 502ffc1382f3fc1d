#pragma once
// The core module's script classes that the script host calls by name: the stack-trace
// utility behind exception texts and log stack traces, the unhandled-exception catcher,
// the synchronisation context whose queued tasks the player loop runs, the engine's
// own exception class, and the attribute queries behind a script class's execution
// order and required components. The script API fills in what these classes do for
// scripts.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class StackTraceUtility : public ScriptRuntime::Object
{
public:
    // The calling script's stack trace; empty, as this runtime keeps no stack record.
    static Ref<System::String> ExtractStackTrace();
    // "Class: message" and the exception's stack text, for the log.
    static void ExtractStringFromExceptionInternal(Ref<ScriptRuntime::Object> exception, Ref<System::String>* message, Ref<System::String>* stackTrace);
    // The folder that stack traces show their paths relative to, ending in '/'.
    static void SetProjectFolder(Ref<System::String> folder);
    static Ref<System::String> GetProjectFolder();
};

class UnhandledExceptionHandler : public ScriptRuntime::Object
{
public:
    static void RegisterUECatcher();
    static bool IsRegistered();
};

class NuvroSynchronizationContext : public ScriptRuntime::Object
{
public:
    static void InitializeSynchronizationContext();
    // Runs the tasks posted to the main thread's context; none are posted yet.
    static void ExecuteTasks();
    static void ExecutePendingTasks();
    static bool IsInitialized();
};

class NuvroException : public System::Exception
{
};

// Answers what a script class's attributes say; with no attributes read yet, every
// class has order 0, requires nothing, allows several of itself and is no editor script.
class AttributeHelperEngine : public ScriptRuntime::Object
{
public:
    static bool CheckIsEditorScript(Ref<ScriptRuntime::Object> type);
    static int32_t GetDefaultExecutionOrderFor(Ref<ScriptRuntime::Object> type);
    static Ref<ScriptRuntime::Object> GetParentTypeDisallowingMultipleInclusion(Ref<ScriptRuntime::Object> type);
    static Ref<ScriptRuntime::Array<Ref<ScriptRuntime::Object>>> GetRequiredComponents(Ref<ScriptRuntime::Object> type);
};
} // namespace NuvroEngine
