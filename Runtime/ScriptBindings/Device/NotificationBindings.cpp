// The release calls of the script notification wrappers. A script notification keeps
// the address of its native record (allocated under the "Default" label) as an integer
// and hands it back from its finaliser.

#include <cstdint>

#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ScriptBindings/Device/DeviceBindings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
void NotificationHelper_DestroyLocal(intptr_t wrapper)
{
    if (wrapper == 0)
        return;
    LocalNotificationWrapper* record = reinterpret_cast<LocalNotificationWrapper*>(wrapper);
    DestroyLocalNotificationWrapper(record);
    record->~LocalNotificationWrapper();
    FreeLabeled(record, kMemDefault);
}

void NotificationHelper_DestroyRemote(intptr_t wrapper)
{
    if (wrapper == 0)
        return;
    RemoteNotificationWrapper* record = reinterpret_cast<RemoteNotificationWrapper*>(wrapper);
    DestroyRemoteNotificationWrapper(record);
    record->~RemoteNotificationWrapper();
    FreeLabeled(record, kMemDefault);
}

const InternalCallEntry kNotificationCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.iOS.NotificationHelper::DestroyLocal", NotificationHelper_DestroyLocal),
    NUVRO_INTERNAL_CALL("NuvroEngine.iOS.NotificationHelper::DestroyRemote", NotificationHelper_DestroyRemote),
};
} // namespace

void RegisterNotificationInternalCalls()
{
    RegisterInternalCalls(kNotificationCalls, sizeof(kNotificationCalls) / sizeof(kNotificationCalls[0]));
}
