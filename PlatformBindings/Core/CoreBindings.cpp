/*
 * Connects script calls for preferences, the player connection, property names, list helpers and
 * analytics to the engine, and gathers the registration of the other core families. Most calls
 * turn their script strings into engine strings, forward to a service and wrap the answer again.
 * Deleting all preferences runs through a function that tells observers before and after, whether
 * a script or native code asks for it. A separate routine ends the process in a chosen way for
 * diagnostics.
 */
#include "PlatformBindings/Core/CoreBindings.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <zlib.h>

#include "Modules/NuvroAnalytics/AnalyticsService.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Logging/LogAssert.h"
#include "PlatformBindings/Core/ApplicationCallBindings.h"
#include "PlatformBindings/Core/DebugBindings.h"
#include "PlatformBindings/Core/ManagedTempMem.h"
#include "PlatformBindings/Core/AsyncOperationBindings.h"
#include "PlatformBindings/Core/LayerBindings.h"
#include "PlatformBindings/Core/LightAndLineBindings.h"
#include "PlatformBindings/Core/LogWriterBindings.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "PlatformBindings/Core/ResourcesCallBindings.h"
#include "PlatformBindings/Core/MathfBindings.h"
#include "PlatformBindings/Core/SpriteBindings.h"
#include "PlatformBindings/Core/TimeBindings.h"
#include "Runtime/Scripting/ScriptingLists.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "ScriptApi/Calls/CoreModule/NoAllocHelpersCalls.h"
#include "ScriptApi/Calls/CoreModule/PlayerConnectionInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/PlayerPrefsCalls.h"
#include "ScriptApi/Calls/CoreModule/PropertyNameUtilsCalls.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/AnalyticsCalls.h"

// The C++ ABI runtime's handler for a call of a pure virtual method, declared here so that
// ForceCrash can call it directly.
extern "C" void __cxa_pure_virtual();

namespace
{
using ScriptObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

ScriptObjectRef NewScriptString(const core::string& text)
{
    // The length is handed over with the text, so the script string does not depend on where a
    // zero terminator falls.
    return ScriptObjectRef(Scripting::NewStringWithLength(text.c_str(), static_cast<int>(text.size())));
}

// PlayerPrefs
bool PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value)
{
    ScriptStringArgument name(key);
    return PlayerPrefs::SetInt(name.GetString(), value);
}

bool PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value)
{
    ScriptStringArgument name(key);
    return PlayerPrefs::SetFloat(name.GetString(), value);
}

bool PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    // Each string has its own converter, and both live until the store has taken the key and the
    // value.
    ScriptStringArgument name(key);
    ScriptStringArgument text(value);
    return PlayerPrefs::SetString(name.GetString(), text.GetString());
}

int32_t PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue)
{
    ScriptStringArgument name(key);
    return PlayerPrefs::GetInt(name.GetString(), defaultValue);
}

float PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    ScriptStringArgument name(key);
    return PlayerPrefs::GetFloat(name.GetString(), defaultValue);
}

ScriptObjectRef PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    ScriptStringArgument name(key);
    ScriptStringArgument fallback(defaultValue);
    return NewScriptString(PlayerPrefs::GetString(name.GetString(), fallback.GetString()));
}

bool PlayerPrefs_HasKey(ScriptingStringPtr key)
{
    ScriptStringArgument name(key);
    return PlayerPrefs::HasKey(name.GetString());
}

void PlayerPrefs_DeleteKey(ScriptingStringPtr key)
{
    ScriptStringArgument name(key);
    PlayerPrefs::DeleteKey(name.GetString());
}

void PlayerPrefs_DeleteAll()
{
    // Goes through the shared function rather than straight to the store, so the observers hear of
    // script deletions too.
    DeleteAllPlayerPrefsWithCallback();
}

void PlayerPrefs_Save()
{
    PlayerPrefs::Sync();
}

// PlayerConnectionInternal: there is no development tool to connect to. The calls
// that take a message name still convert it, as a real connection would.
bool PlayerConnectionInternal_IsConnected()
{
    return false;
}

void PlayerConnectionInternal_Initialize() {}

void PlayerConnectionInternal_RegisterInternal(ScriptingStringPtr messageId)
{
    ScriptStringArgument name(messageId);
    (void)name.GetString();
}

void PlayerConnectionInternal_UnregisterInternal(ScriptingStringPtr messageId)
{
    ScriptStringArgument name(messageId);
    (void)name.GetString();
}

void PlayerConnectionInternal_SendMessage(ScriptingStringPtr messageId, ScriptingArrayPtr, int32_t)
{
    ScriptStringArgument name(messageId);
    (void)name.GetString();
}

bool PlayerConnectionInternal_TrySendMessage(ScriptingStringPtr messageId, ScriptingArrayPtr, int32_t)
{
    ScriptStringArgument name(messageId);
    (void)name.GetString();
    return false;
}

void PlayerConnectionInternal_PollInternal() {}

void PlayerConnectionInternal_DisconnectAll() {}

// PropertyNameUtils: the CRC-32 of the UTF-8 bytes. Text of ASCII units alone is
// summed over the units' low bytes, which are its UTF-8 bytes.
void PropertyNameUtils_PropertyNameFromString_Injected(ScriptingStringPtr text, int32_t* result)
{
    if (result == nullptr)
        return;
    // A null string counts as length 0 and shares the early return; 0 is also what CRC-32 gives
    // for no bytes.
    const int length = text != nullptr ? Scripting::GetStringLength(text) : 0;
    if (length == 0)
    {
        *result = 0;
        return;
    }
    const ScriptingChar* units = Scripting::GetStringChars(text);
    // The scan stops at the first unit of 128 or above, since one such unit is enough to need the
    // real conversion.
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = units[i] < 128;
    // With a null buffer zlib returns the starting value for a new checksum.
    uLong checksum = crc32(0L, Z_NULL, 0);
    if (ascii)
    {
        // Narrowing the units through a stack block spares the ASCII case a converted copy of the
        // string. A text of 600 units is summed in blocks of 256, 256 and 88.
        Bytef block[256];
        for (int start = 0; start < length; start += static_cast<int>(sizeof(block)))
        {
            const int count = length - start < static_cast<int>(sizeof(block)) ? length - start : static_cast<int>(sizeof(block));
            for (int i = 0; i < count; ++i)
                block[i] = static_cast<Bytef>(units[start + i]);
            // The running value is passed back in, so the blocks give the same checksum as one
            // pass over the whole text.
            checksum = crc32(checksum, block, static_cast<uInt>(count));
        }
    }
    else
    {
        // Beyond ASCII a unit no longer equals its byte: U+00E9 is one unit but the two bytes C3
        // A9. The checksum must run over the converted bytes and their own count.
        ScriptStringArgument utf8(text);
        const core::string& bytes = utf8.GetString();
        checksum = crc32(checksum, reinterpret_cast<const Bytef*>(bytes.c_str()), static_cast<uInt>(bytes.size()));
    }
    *result = static_cast<int32_t>(static_cast<uint32_t>(checksum));
}

void NoAllocHelpers_Internal_ResizeList(ScriptingObjectPtr list, int32_t size)
{
    // The type is checked before the items are read, because the range check below already reaches
    // into the list.
    if (!Scripting::IsScriptingList(list))
        Scripting::RaiseException(Scripting::CreateNullReferenceException());
    // A count beyond the items would let the list read past its array.
    if (size < 0 || size > Scripting::GetArrayLength(Scripting::GetListItems(list)))
        ScriptRuntime::RaiseArgumentOutOfRange("size");
    // With an item array of 8, sizes 0 to 8 get here; -1 and 9 raise first, leaving the list as it
    // was.
    Scripting::SetListCount(list, size);
}

ScriptObjectRef NoAllocHelpers_ExtractArrayFromList(ScriptingObjectPtr list)
{
    return ScriptObjectRef(Scripting::GetListItems(list));
}

// Analytics
bool Analytics_IsInitialized()
{
    return GetAnalyticsService().IsInitialized();
}

int32_t Analytics_SendCustomEventName(ScriptingStringPtr name)
{
    ScriptStringArgument text(name);
    return GetAnalyticsService().SendCustomEventName(text.GetString().c_str());
}

// The event data's own native pointer is its first field.
int32_t Analytics_SendCustomEvent(ScriptingObjectPtr eventData)
{
    // The 16 bytes skipped are the object header. A null event and an event whose pointer is null
    // both end up as null data and give the same result code.
    const UserCustomEvent* data =
        eventData != nullptr ? *reinterpret_cast<const UserCustomEvent* const*>(reinterpret_cast<const char*>(eventData) + 16) : nullptr;
    if (data == nullptr)
        return kAnalyticsResultInvalidData;
    return GetAnalyticsService().SendCustomEvent(*data);
}

} // namespace

CallbackList<int32_t>& GetPlayerPrefsDeleteAllCallbacks()
{
    // Built on the first call, so observers can be added at any time without depending on the
    // order in which static objects are set up.
    static CallbackList<int32_t> s_DeleteAllCallbacks;
    return s_DeleteAllCallbacks;
}

void DeleteAllPlayerPrefsWithCallback()
{
    CallbackList<int32_t>& observers = GetPlayerPrefsDeleteAllCallbacks();
    // The first notice comes while the old values can still be read. The second comes once they
    // are gone but before Sync, so the store is written only after the observers have returned.
    observers.Invoke(0);
    PlayerPrefs::DeleteAll();
    observers.Invoke(1);
    PlayerPrefs::Sync();
}

namespace DiagnosticsUtils_Bindings
{
void ForceCrash(int32_t category, ScriptingExceptionPtr* exception)
{
    switch (category)
    {
        case 0:
            std::printf("Forcing a crash -- Intentionally Dereferencing NULL pointer\n");
            // The signal can end the process without flushing stdio buffers, so the message has to
            // be pushed out first.
            std::fflush(stdout);
            // Dereferencing null is undefined in C++ and a compiler may drop it; raising the
            // signal does not depend on that.
            std::raise(SIGSEGV);
            break;
        case 1:
            DebugStringToFile("Intentionally caused fatal error", __FILE__, __LINE__, kLogModeError | kLogModeFatal);
            break;
        case 2:
            // abort does not return, so this case needs no break.
            std::abort();
        case 3:
            __cxa_pure_virtual();
            break;
        default:
            // The exception is handed back through the out parameter instead of being raised here;
            // a caller that passes null gets no report.
            if (exception != nullptr)
                *exception = Scripting::CreateArgumentException("Invalid crash type: %d", category);
            break;
    }
}
} // namespace DiagnosticsUtils_Bindings

void RegisterCoreBindingsInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(PlayerConnectionInternalCalls, NUVRO_PLAYER_CONNECTION_INTERNAL_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(PlayerPrefsCalls, NUVRO_PLAYER_PREFS_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(PropertyNameUtilsCalls, NUVRO_PROPERTY_NAME_UTILS_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(NoAllocHelpersCalls, NUVRO_NO_ALLOC_HELPERS_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AnalyticsCalls, NUVRO_ANALYTICS_CALLS);
    RegisterTimeInternalCalls();
    RegisterMathfInternalCalls();
    RegisterAsyncOperationInternalCalls();
    RegisterLayerInternalCalls();
    RegisterLightAndLineInternalCalls();
    RegisterSpriteInternalCalls();
    RegisterLogWriterInternalCalls();
    // Part of this registrar rather than a call table: it installs the hooks for the temporary
    // memory scopes that the bindings use.
    ManagedTempMem::InstallScopeHooks();
}

// Hands over function addresses and calls none of them itself. The math, debug, application and
// resources families are registrars of their own, so running RegisterCoreBindingsInternalCalls
// alone does not call them.
void AddCoreBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterCoreBindingsInternalCalls);
    AddInternalCallRegistrar(&RegisterMathBindingsInternalCalls);
    AddInternalCallRegistrar(&RegisterDebugBindingsInternalCalls);
    AddInternalCallRegistrar(&RegisterApplicationCallInternalCalls);
    AddInternalCallRegistrar(&RegisterResourcesCallInternalCalls);
}
