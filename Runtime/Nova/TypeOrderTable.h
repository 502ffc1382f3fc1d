#pragma once
// The load queue and execution order of each native type, indexed by run-time type
// index. Every entry starts as (21, 0): queue 21 means that no queue was assigned.
// Objects that host a script instance take their order from their script's cache.

#include <cstdint>

struct TypeRecord;

namespace TypeOrderTable
{
inline constexpr int32_t kNoLoadQueue = 21;

// Made with one entry per registered type; freed by Cleanup (and made again on use).
void Initialize();
void Cleanup();
// A type that was never registered is ignored; the table grows, zero-filled, for a
// type registered after it was made.
void SetTypeOrder(const TypeRecord* type, int32_t loadQueue, int32_t executionOrder);
int32_t GetLoadQueue(const TypeRecord* type);
int32_t GetExecutionOrder(const TypeRecord* type);
} // namespace TypeOrderTable

// The object's execution order (loaded when needed): its script's for a script host
// (0 without script), else its type's; 0 for an ID that resolves to no object. The
// variant uses the given type for objects that host no script.
int32_t GetExecutionOrderOfObject(int32_t instanceID);
int32_t GetExecutionOrderOfObject(int32_t instanceID, const TypeRecord* type);
// Order of a before order of b.
bool CompareExecutionOrder(int32_t a, int32_t b);
