/*
 * Keeps the shell's screens in a fixed array whose indices stay put while screens come and go. An
 * update empties the slots of vanished screens, places new ones and marks all sizes stale; a size
 * is then read from the shell on the next lookup. A surface change marks just one slot stale.
 */
#include "PlatformDependent/iPhonePlayer/DisplayList.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/RenderingShellBridge.h"

namespace
{
DisplayListEntry s_Displays[kMaxDisplayCount];
bool s_Fresh[kMaxDisplayCount] = {};
int32_t s_SlotCount = 0;

int32_t SlotOf(void* handle)
{
    // Searching for null finds the first emptied slot, which is how an update reuses one.
    for (int32_t slot = 0; slot < s_SlotCount; ++slot)
        if (s_Displays[slot].handle == handle)
            return slot;
    return -1;
}
}

void NuvroUpdateDisplayList(void* const* handles, int32_t count)
{
    // Entries past the eighth are cut off here, so they are neither added nor counted as present.
    count = std::clamp(count, 0, kMaxDisplayCount);
    // Emptying comes first so that a new screen can take a slot freed in the same call: with 1, 2,
    // 3 listed, publishing 1, 3, 4 puts 4 in slot 1 and the count stays 3.
    for (int32_t slot = 0; slot < s_SlotCount; ++slot)
        if (s_Displays[slot].handle != nullptr && std::find(handles, handles + count, s_Displays[slot].handle) == handles + count)
            s_Displays[slot] = DisplayListEntry();
    for (int32_t i = 0; i < count; ++i)
    {
        void* handle = handles[i];
        // Also drops duplicates, as the first occurrence already has its slot.
        if (handle == nullptr || SlotOf(handle) >= 0)
            continue;
        int32_t slot = SlotOf(nullptr);
        if (slot < 0 && s_SlotCount < kMaxDisplayCount)
            slot = s_SlotCount++;
        if (slot >= 0)
            s_Displays[slot] = DisplayListEntry{handle, 0, 0};
    }
    std::fill(s_Fresh, s_Fresh + kMaxDisplayCount, false);
    MarkDisplayListChanged();
}

const DisplayListEntry* NuvroGetDisplay(int32_t index)
{
    if (index < 0 || index >= s_SlotCount || s_Displays[index].handle == nullptr)
        return nullptr;
    DisplayListEntry& entry = s_Displays[index];
    if (!s_Fresh[index])
    {
        s_Fresh[index] = true;
        // Without this callback the entry keeps its last size, 0 by 0 for a new screen, and still
        // counts as fresh.
        if (auto resolution = GetRenderingShellBridge().renderingResolution)
            resolution(entry.handle, &entry.renderingWidth, &entry.renderingHeight);
    }
    return &entry;
}

bool GetDisplayListRenderingSize(int32_t index, int32_t& width, int32_t& height)
{
    const DisplayListEntry* entry = NuvroGetDisplay(index);
    if (entry == nullptr)
        return false;
    width = entry->renderingWidth;
    height = entry->renderingHeight;
    return true;
}

void* GetDisplayListHandle(int32_t index)
{
    return index >= 0 && index < s_SlotCount ? s_Displays[index].handle : nullptr;
}

void NuvroDisplaySurfaceChanged(void* handle)
{
    // Null must not reach SlotOf, which would match an emptied slot.
    int32_t slot = handle != nullptr ? SlotOf(handle) : -1;
    if (slot >= 0)
        s_Fresh[slot] = false;
}

int32_t NuvroDisplayManagerPrimaryDisplayIndex()
{
    return 0;
}

int32_t GetDisplayListSlotCount()
{
    return s_SlotCount;
}

bool IsDisplayListSlotFresh(int32_t index)
{
    return index >= 0 && index < s_SlotCount && s_Fresh[index];
}

void ResetDisplayListForTests()
{
    std::fill(s_Displays, s_Displays + kMaxDisplayCount, DisplayListEntry());
    std::fill(s_Fresh, s_Fresh + kMaxDisplayCount, false);
    s_SlotCount = 0;
}
