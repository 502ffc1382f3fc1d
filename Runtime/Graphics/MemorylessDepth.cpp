/*
 * Decides whether framebuffer depth is memoryless from the player setting and one lazily created
 * flag. The flag subscribes to scene unloads for as long as it lives, and its callback sets it
 * back to true. The setting is read afresh on each query, so a changed mode counts at once.
 */
#include "Runtime/Graphics/MemorylessDepth.h"

#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
enum MemorylessDepthMode : int
{
    kMemorylessDepthUnused = 0,
    kMemorylessDepthAlways = 1,
    kMemorylessDepthAutomatic = 2,
};

// Declared ahead because the flag's constructor and destructor take its address, while its body
// needs the static object defined after them.
void GrantMemorylessDepthOnSceneUnload(int sceneHandle);

int CurrentMemorylessDepthMode()
{
    const PlayerSettings* settings = GetPlayerSettings();
    // Missing settings count as mode 0, so depth is then stored.
    return settings != nullptr ? settings->m_FramebufferDepthMemorylessMode : kMemorylessDepthUnused;
}
} // namespace

struct MemorylessDepthFlag
{
    bool value = true;
    MemorylessDepthFlag() { GetGlobalCallbacks().didUnloadScene.Register(&GrantMemorylessDepthOnSceneUnload); }
    ~MemorylessDepthFlag() { GetGlobalCallbacks().didUnloadScene.Unregister(&GrantMemorylessDepthOnSceneUnload); }
    // A copy would unregister the shared callback when it was destroyed, so copying is ruled out.
    MemorylessDepthFlag(const MemorylessDepthFlag&) = delete;
    MemorylessDepthFlag& operator=(const MemorylessDepthFlag&) = delete;
};

namespace
{
LazyStaticObject<MemorylessDepthFlag> s_MemorylessDepthFlag(kMemDefault, "Graphics", "MemorylessDepthFlag");

// The handle is ignored: unloading any scene grants the flag again. The callback is registered by
// the flag's own constructor.
void GrantMemorylessDepthOnSceneUnload(int) { s_MemorylessDepthFlag->value = true; }
} // namespace

MemorylessDepthFlag* GetMemorylessDepthFlag() { return s_MemorylessDepthFlag.Get(); }

void SetMemorylessDepthFlag(MemorylessDepthFlag* flag, bool value)
{
    if (flag != nullptr)
        flag->value = value;
}

bool GetMemorylessDepthFlagValue(const MemorylessDepthFlag* flag) { return flag != nullptr && flag->value; }

bool IsFramebufferDepthMemoryless(const MemorylessDepthFlag* flag)
{
    switch (CurrentMemorylessDepthMode())
    {
    case kMemorylessDepthAlways:
        return true;
    case kMemorylessDepthAutomatic:
        return flag != nullptr && flag->value;
    default:
        return false;
    }
}

bool IsFramebufferDepthMemorylessForced() { return CurrentMemorylessDepthMode() == kMemorylessDepthAlways; }
