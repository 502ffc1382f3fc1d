/*
 * Gives scripts the saved crash reports and ends the process when a script exception goes
 * unhandled. Report names go out as an array, and a script passes one back to get that report's
 * text and time. The exception call records its texts first and then runs the trap held in
 * s_FatalExceptionTrap, the only state kept here.
 */
#include "PlatformBindings/Device/DeviceBindings.h"

#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/CrashReportCalls.h"
#include "ScriptApi/Calls/CoreModule/UnhandledExceptionHandlerCalls.h"

namespace
{
using System::Ref;

[[noreturn]] void TrapNow()
{
    __builtin_trap();
}

// This pointer is never null, because SetFatalExceptionTrap turns null back into TrapNow; the call
// through it needs no check.
FatalExceptionTrap s_FatalExceptionTrap = &TrapNow;

std::string TextOf(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text.Get());
}

Ref<System::String> NewScriptString(const core::string& text)
{
    return System::String::New(std::string_view(text.c_str(), text.size()));
}

Ref<ScriptRuntime::Array<Ref<System::String>>> CrashReport_GetReports()
{
    const dynamic_array<core::string> names = CrashReporter::ListReports();
    // With no reports saved, scripts get an array of length 0, not null.
    Ref<ScriptRuntime::Array<Ref<System::String>>> result = ScriptRuntime::NewArray<Ref<System::String>>(int32_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        (*result.Get())[int32_t(i)] = NewScriptString(names[i]);
    return result;
}

Ref<System::String> CrashReport_GetReportData(Ref<System::String> name, double* time)
{
    const std::string id = TextOf(name);
    core::string text(kMemString);
    int64_t seconds = 0;
    // For a report that cannot be read the result is null and the time is left unwritten.
    if (!CrashReporter::GetReportText(core::string(id.c_str(), id.size(), kMemString), text, seconds))
        return Ref<System::String>();
    if (time != nullptr)
        *time = double(seconds);
    return NewScriptString(text);
}

void UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler(Ref<System::String> type, Ref<System::String> message, Ref<System::String> stackTrace)
{
    const std::string typeText = TextOf(type);
    const std::string messageText = TextOf(message);
    const std::string stackText = TextOf(stackTrace);
    // Another thread's exception does not end the game.
    if (!CurrentThreadIsMainThread())
        return;
    // The texts must be recorded before the trap, as TrapNow does not return.
    CrashReporter::SetManagedException(typeText.c_str(), messageText.c_str(), stackText.c_str());
    s_FatalExceptionTrap();
}

} // namespace

void RegisterCrashReportInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(CrashReportCalls, NUVRO_CRASH_REPORT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(UnhandledExceptionHandlerCalls, NUVRO_UNHANDLED_EXCEPTION_HANDLER_CALLS);
}

void SetFatalExceptionTrap(FatalExceptionTrap trap)
{
    s_FatalExceptionTrap = trap != nullptr ? trap : &TrapNow;
}
