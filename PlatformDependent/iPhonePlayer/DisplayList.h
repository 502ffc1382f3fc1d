#pragma once
// The engine's list of displays: at most eight slots, each with the screen's native
// handle (opaque here), its rendering size as last read and a resolution-fresh flag.
// Slot 0 is the main display. The shell publishes its screens on every connect and
// disconnect; a gone screen's slot is emptied in place, so the others keep their indices.
// Main thread only.

#include <cstdint>

inline constexpr int kMaxDisplayCount = 8;

struct DisplayListEntry
{
    void* handle = nullptr;
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
};

// Empties the slots of handles not in the array, puts new handles in the first empty
// used slot or a new slot while fewer than eight are used (dropping the rest), clears
// every fresh flag and marks the display list as changed.
void NuvroUpdateDisplayList(void* const* handles, int32_t count);
// The entry of a used, non-empty slot, its rendering size read again when the slot's
// flag was clear; null for any other index.
const DisplayListEntry* NuvroGetDisplay(int32_t index);
// The rendering size of a used, non-empty slot as NuvroGetDisplay reads it; false, with
// the outputs left alone, for any other index. This is the display query of the canvases.
bool GetDisplayListRenderingSize(int32_t index, int32_t& width, int32_t& height);
// The handle of a used slot (null for an emptied one and any other index), without
// reading its size.
void* GetDisplayListHandle(int32_t index);
// The handle's slot must read its size again.
void NuvroDisplaySurfaceChanged(void* handle);
int32_t NuvroDisplayManagerPrimaryDisplayIndex();
// Slots in use (0 to 8), including emptied ones.
int32_t GetDisplayListSlotCount();
bool IsDisplayListSlotFresh(int32_t index);
void ResetDisplayListForTests();
