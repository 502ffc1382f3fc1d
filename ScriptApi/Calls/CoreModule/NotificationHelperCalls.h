#pragma once
// The internal calls of the script class NuvroEngine.iOS.NotificationHelper.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_NOTIFICATION_HELPER_CALLS(X) \
    X(DestroyLocal, "", void(int64_t), NotificationHelper_DestroyLocal) \
    X(DestroyRemote, "", void(int64_t), NotificationHelper_DestroyRemote)

NUVRO_SCRIPT_CALLS(NotificationHelperCalls, "NuvroEngine.iOS.NotificationHelper", NUVRO_NOTIFICATION_HELPER_CALLS)
