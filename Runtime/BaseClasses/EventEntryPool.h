#pragma once
// The object events' entries come from one fixed-size pool, "EventManager": 4 KB blocks
// of entries under the Manager label, created on first use and released by the static
// cleanup. Entries may be released from any thread, so the pool is locked.

struct EventEntry;
class FixedSizePool;

EventEntry* AllocateEventEntry();
void FreeEventEntry(EventEntry* entry);

// The pool, or null before its first use (tests).
const FixedSizePool* GetEventEntryPool();
