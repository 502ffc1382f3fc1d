#pragma once
// The native records behind script styles and the handles of their parts. A script
// GUIStyle holds the address of its record (the script field serializer reads the
// record through it); the calls accept only addresses of records that are alive. A
// script GUIStyleState or RectOffset taken from a style holds a view handle naming one
// part of one record, and a stand-alone script style state the handle of its own state.
// Handles carry their slot's generation, so every view dies with its record: looking one
// up afterwards gives null, never freed memory. Handles have the top bit set and are
// never 0, so no handle is also an address. Main thread only, as all script calls.

#include <cstdint>

#include "Runtime/IMGUI/GUIStyle.h"

inline constexpr int32_t kGUIStyleStateCount = 8;
inline constexpr int32_t kGUIStyleOffsetCount = 4;

namespace GUIStyleHandles
{
// A record with the defaults of a new style.
GUIStyle* CreateStyle();
// A record with every field of the source, the name copied.
GUIStyle* CopyStyle(const GUIStyle& source);
// Frees the record; every view into it dies. Null and unknown addresses do nothing.
void DestroyStyle(const void* address);
// The record at the address while it is alive; null otherwise.
GUIStyle* FindStyle(const void* address);

// Views of one state (0 normal, 1 hover, 2 active, 3 focused, 4..7 their on forms) or one
// offset (0 border, 1 margin, 2 padding, 3 overflow); 0 for a dead record or an index
// outside those.
intptr_t GetStateView(const GUIStyle* style, int32_t index);
intptr_t GetOffsetView(const GUIStyle* style, int32_t index);

// A stand-alone state: background 0, text colour (0, 0, 0, 1).
intptr_t CreateState();
// Frees a stand-alone state; views and unknown handles do nothing.
void DestroyState(intptr_t handle);

// The state of a view or of a stand-alone state; null for anything else.
GUIStyleState* FindState(intptr_t handle);
RectOffset* FindOffset(intptr_t handle);

bool IsHandle(intptr_t value);
// How many records and stand-alone states are alive (for tests and leak checks).
int32_t GetLiveCount();
} // namespace GUIStyleHandles
