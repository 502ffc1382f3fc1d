// The release calls of the script notification wrappers. A script notification keeps
// the address of its native record (allocated under the "Default" label) as an integer
// and hands it back from its finaliser.

#include <cstdint>

#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/Memory/MemoryManager.h"
#include "PlatformBindings/Device/DeviceBindings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/NotificationHelperCalls.h"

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

} // namespace

void RegisterNotificationInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(NotificationHelperCalls, NUVRO_NOTIFICATION_HELPER_CALLS);
}
