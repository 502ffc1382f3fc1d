#pragma once
// The Metal store action of a pass attachment, from the engine's store action (0 store,
// 1 resolve, 2 store and resolve, 3 discard), the surface's flags word (bit 2: memoryless
// request), the attachment texture's storage mode, whether the attachment resolves and
// whether the resolve is still pending.

#include <cstdint>

#include "Platform/Metal/MetalTypes.h"

MTLStoreAction ChooseStoreAction(int engineStoreAction, uint32_t surfaceFlags, MTLStorageMode storageMode, bool hasResolve, bool resolvePending,
    bool deviceHasMemorylessTargets);
