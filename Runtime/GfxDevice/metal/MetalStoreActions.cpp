/*
 * Picks a Metal store action by first overriding requests the device can't honour, then handling
 * attachments with a resolve apart from those without.
 */
#include "Runtime/GfxDevice/metal/MetalStoreActions.h"

MTLStoreAction ChooseStoreAction(int store, uint32_t surfaceFlags, MTLStorageMode storageMode, bool hasResolve, bool resolvePending, bool deviceHasMemorylessTargets)
{
    enum
    {
        kStore = 0,
        kResolve = 1,
        kStoreAndResolve = 2,
        kDiscard = 3,
    };
    // A memoryless request the device cannot honour keeps its contents in memory.
    if ((surfaceFlags & 0x4) != 0 && !deviceHasMemorylessTargets)
        store = kStore;
    if (hasResolve)
    {
        // Memoryless and discarded samples are not kept, so the resolved image is all that
        // survives the pass.
        if (storageMode == MTLStorageModeMemoryless || store == kDiscard)
            return MTLStoreActionMultisampleResolve;
        if (resolvePending && (store == kStore || store == kStoreAndResolve))
            return deviceHasMemorylessTargets ? MTLStoreActionStoreAndMultisampleResolve : MTLStoreActionMultisampleResolve;
        if (store == kResolve)
            return MTLStoreActionMultisampleResolve;
        // Reached by store actions 0 and 2 once no resolve is pending: the samples are simply
        // stored.
        return MTLStoreActionStore;
    }
    return store == kDiscard ? MTLStoreActionDontCare : MTLStoreActionStore;
}
