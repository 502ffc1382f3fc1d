#pragma once
// The internal calls of the core module's small families, registered under these
// names (script strings become engine strings; a null key is the empty key):
//
//   "NuvroEngine.PlayerPrefs::TrySetInt", "...::TrySetFloat", "...::TrySetSetString"
//       (key, value) -> true: the value into the preference store (a null string is
//       stored as "")
//   "NuvroEngine.PlayerPrefs::GetInt", "...::GetFloat", "...::GetString" (key, default):
//       the stored value when it has that kind, else the default (a null default
//       string reads as "")
//   "NuvroEngine.PlayerPrefs::HasKey", "...::DeleteKey", "...::Save"; "...::DeleteAll":
//       the delete-all observers with 0, every key of the application's store removed,
//       the observers with 1, the store written
//   "NuvroEngine.PlayerConnectionInternal::..." the inert connection to a development
//       tool: IsConnected and TrySendMessage answer false, nothing is ever sent
//   "NuvroEngine.PropertyNameUtils::PropertyNameFromString_Injected" (string, out int):
//       the CRC-32 of the string's UTF-8 bytes; "" and null give 0
//   "NuvroEngine.NoAllocHelpers::Internal_ResizeList" (list, int): the list's count,
//       which must lie within its item array (ArgumentOutOfRangeException otherwise,
//       the list unchanged); "...::ExtractArrayFromList" (list) -> its item array
//   "NuvroEngine.Analytics.Analytics::IsInitialized", "...::SendCustomEventName" (name)
//       and "...::SendCustomEvent" (event data) -> result code of the analytics
//       service; event data without its native record gives 6
//
// Main thread, as script code runs there.

#include <cstdint>

#include "Runtime/Misc/CallbackList.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"

// Registers the calls above and installs the bindings' temporary-memory scopes.
void RegisterCoreBindingsInternalCalls();
void AddCoreBindingsRegistrar();

// Told with 0 before and with 1 after every deletion of all preferences.
CallbackList<int32_t>& GetPlayerPrefsDeleteAllCallbacks();
// DeleteAll as the script call does it.
void DeleteAllPlayerPrefsWithCallback();

namespace DiagnosticsUtils_Bindings
{
// Ends the process on purpose: 0 a null dereference (SIGSEGV, after printing "Forcing
// a crash -- Intentionally Dereferencing NULL pointer"), 1 the fatal error
// "Intentionally caused fatal error", 2 abort, 3 the runtime's handler of a call of an
// abstract function. Any other category sets ArgumentException "Invalid crash type: %d"
// into the out parameter and returns.
void ForceCrash(int32_t category, ScriptingExceptionPtr* exception);
} // namespace DiagnosticsUtils_Bindings
