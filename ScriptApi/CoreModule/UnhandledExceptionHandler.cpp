// The catcher of script exceptions nothing caught: the chain goes to the log, outermost
// first, then type, message and stack to the crash-report road.

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Calls/CoreModule/UnhandledExceptionHandlerCalls.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace NuvroEngine
{
namespace
{
// Reached through the wrapper method of the same purpose below, which both the exception and the
// non-exception path use.
ScriptRuntime::ScriptCall<UnhandledExceptionHandlerCalls::iOSNativeUnhandledExceptionHandler> s_NativeUnhandledExceptionHandler;

// The domain in which the catcher was last added.
uint64_t s_CatcherGeneration = 0;
} // namespace

void UnhandledExceptionHandler::RegisterUECatcher()
{
    // The catcher is added before the generation is stored, so if adding it throws, IsRegistered
    // does not report this domain as covered.
    ScriptRuntime::AddUnhandledExceptionHandler(ScriptRuntime::UnhandledExceptionHandler(&HandleUnhandledException));
    s_CatcherGeneration = ScriptRuntime::RuntimeGeneration();
}

bool UnhandledExceptionHandler::IsRegistered()
{
    // A stored generation from an earlier domain no longer matches after a restart: added in
    // generation 3 and asked in generation 4, the answer is false and the catcher has to be added
    // again. The initialised test comes first so that the generation is compared only while a
    // runtime exists.
    return ScriptRuntime::IsInitialized() && s_CatcherGeneration == ScriptRuntime::RuntimeGeneration();
}

void UnhandledExceptionHandler::HandleUnhandledException(Ref<ScriptRuntime::Object>, Ref<System::UnhandledExceptionEventArgs> args)
{
    ScriptRuntime::Object* thrown = args.Get() != nullptr ? args->m_ExceptionObject.Get() : nullptr;
    // This class check is what makes the static_cast further down valid. Null arguments and a null
    // exception object also end up as not an exception.
    const bool isException = thrown != nullptr && ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(thrown), ScriptRuntime::ClassOf<System::Exception>());
    if (!isException)
    {
        // There is no type, message or stack to read, but the event is still reported, with three
        // nulls.
        iOSNativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);
        return;
    }
    Ref<System::Exception> exception(static_cast<System::Exception*>(thrown));
    // Logged first, so the whole chain is in the log before the native handler runs.
    PrintException(System::String::New("Unhandled Exception: "), exception);
    // The type name comes from the object's actual class, not from System::Exception. Message and
    // stack are read straight from the fields of the outermost exception; inner ones appear in the
    // log alone.
    iOSNativeUnhandledExceptionHandler(System::String::New(ScriptRuntime::GetObjectClass(thrown)->FullName()), exception->m_Message, exception->m_StackTrace);
}

void UnhandledExceptionHandler::PrintException(Ref<System::String>, Ref<System::Exception> exception)
{
    // For an exception A with inner exception B the loop logs A, then B, and returns when B has no
    // inner one.
    for (Ref<System::Exception> current = std::move(exception);;)
    {
        Debug::LogException(current);
        // Can be true only on the first pass, when the caller gave null: that null is logged and
        // then raised as a null reference. Later passes never start with null because of the
        // return below.
        if (current.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        current = current->m_InnerException;
        if (current.Get() == nullptr)
            return;
    }
}

void UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(Ref<System::String> managedExceptionType, Ref<System::String> managedExceptionMessage,
                                                                   Ref<System::String> managedExceptionStack)
{
    s_NativeUnhandledExceptionHandler(std::move(managedExceptionType), std::move(managedExceptionMessage), std::move(managedExceptionStack));
}
} // namespace NuvroEngine

using NuvroEngine::UnhandledExceptionHandler;

NUVRO_SCRIPT_CLASS(UnhandledExceptionHandler, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "UnhandledExceptionHandler")
{
    c.Method("RegisterUECatcher", &UnhandledExceptionHandler::RegisterUECatcher);
    c.Method("HandleUnhandledException", &UnhandledExceptionHandler::HandleUnhandledException);
    c.Method("PrintException", &UnhandledExceptionHandler::PrintException);
}
