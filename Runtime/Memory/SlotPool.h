#pragma once
// Dense integer slot numbers that are reused after they are freed, with any number of
// parallel per-slot columns (bit flags and fixed-size values) that grow with the pool.
// A column's storage belongs to its owner; the pool only resizes and fills it.
// Single-threaded: owners serialise access.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class SlotPool
{
public:
    SlotPool() = default;
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    uint32_t Allocate();
    void Free(uint32_t slot);
    // Forgets every slot; capacity and columns stay.
    void Reset();

    // A freed slot number is handed out again only while more than `delay` numbers wait,
    // oldest first; with 0, the last freed comes back first.
    void SetReuseDelay(uint32_t delay) { m_ReuseDelay = delay; }

    // The bit array (one bit per slot in 32-bit words) and the set-bit counter belong
    // to the caller; counter may be null.
    void AddFlagColumn(uint32_t** bits, uint32_t* counter, bool initialValue);
    // Frees the column's bit array under "Default" and forgets it.
    void RemoveFlagColumn(uint32_t** bits);
    void AddValueColumn(uint32_t elementSize, void** array, const void* newSlotValue, const void* freedSlotValue);
    void RemoveValueColumn(void** array);

    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetCount() const { return m_Count; }
    size_t GetFreeCount() const { return m_FreeList.size() - m_ReadPosition; }

    static bool TestBit(const uint32_t* bits, uint32_t slot) { return (bits[slot / 32] >> (slot % 32)) & 1u; }

private:
    struct FlagColumn
    {
        uint32_t** bits;
        uint32_t* counter;
        bool initialValue;
    };
    struct ValueColumn
    {
        uint32_t elementSize;
        void** array;
        const void* newSlotValue;
        const void* freedSlotValue;
    };

    void Grow();
    void InitializeSlot(uint32_t slot);

    uint32_t m_Capacity = 0;
    uint32_t m_Count = 0;
    uint32_t m_ReuseDelay = 0;
    uint32_t m_ReadPosition = 0;
    dynamic_array<uint32_t> m_FreeList{kMemDynamicArray};
    dynamic_array<FlagColumn> m_FlagColumns{kMemDynamicArray};
    dynamic_array<ValueColumn> m_ValueColumns{kMemDynamicArray};
};
