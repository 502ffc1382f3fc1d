#pragma once
// A count of the changes that decide which components of which objects an event reaches,
// and in what order: a transform's parent or its place among its siblings, a game
// object's activation, a behaviour's enabled state, a component added or removed, a game
// object destroyed. Whoever keeps what it found in that structure (the interface's handler
// lists, a destroy's delete queue) tags it with the count and looks again once the count
// moved. The count only grows, so an old tag never matches again; it is atomic because
// objects are also built and torn down away from the main thread.

#include <atomic>
#include <cstdint>

inline std::atomic<uint64_t> g_StructureChangeCount{0};

inline void NoteStructureChange()
{
    g_StructureChangeCount.fetch_add(1, std::memory_order_relaxed);
}

inline void NoteStructureChanges(uint64_t count)
{
    g_StructureChangeCount.fetch_add(count, std::memory_order_relaxed);
}

inline uint64_t GetStructureChangeCount()
{
    return g_StructureChangeCount.load(std::memory_order_relaxed);
}
