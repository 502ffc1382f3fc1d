/*
 * Hands out slot numbers and keeps the owner's arrays, called columns, large enough for them.
 * Allocate takes a freed slot or a new number, grows the arrays if needed and then sets the slot's
 * bit or value in each column; Free writes the freed state and queues the number. Columns are
 * reached through the address of the owner's pointer, so growth can move an array, and the owner
 * must read its pointer again after Allocate.
 */
#include "Runtime/Memory/SlotPool.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Rounds up: 32 slots need one word, 33 need two.
uint32_t WordCount(uint32_t slots)
{
    return (slots + 31) / 32;
}
}

// Frees only the pool's own lists. The column arrays are freed by the Remove calls, so the owner
// makes those first.
SlotPool::~SlotPool()
{
    m_FreeList.clear_dealloc();
    m_FlagColumns.clear_dealloc();
    m_ValueColumns.clear_dealloc();
}

uint32_t SlotPool::Allocate()
{
    uint32_t slot;
    size_t waiting = m_FreeList.size();
    // Entries before the read position are already reused, so this asks whether more than the
    // delay are waiting. With a delay of 2, two waiting slots give a new number and three give
    // back the oldest.
    if (waiting > static_cast<size_t>(m_ReuseDelay) + m_ReadPosition)
    {
        if (m_ReuseDelay == 0)
        {
            slot = m_FreeList.back();
            m_FreeList.pop_back();
        }
        else
        {
            slot = m_FreeList[m_ReadPosition++];
            size_t stillWaiting = m_FreeList.size() - m_ReadPosition;
            // Used entries are erased only when they are at least as many as those still waiting
            // and as the delay, so the list is not shifted on every call. With a delay of 2, five
            // entries and read position 3, two wait and the three are erased.
            size_t threshold = m_ReuseDelay > stillWaiting ? m_ReuseDelay : stillWaiting;
            if (m_ReadPosition >= threshold)
            {
                m_FreeList.erase(m_FreeList.begin(), m_FreeList.begin() + m_ReadPosition);
                m_ReadPosition = 0;
            }
        }
    }
    else
    {
        slot = m_Count;
        if (m_Count == m_Capacity)
            Grow();
        ++m_Count;
    }
    // Must come after Grow, as it writes to the slot's place in every column.
    InitializeSlot(slot);
    return slot;
}

void SlotPool::Grow()
{
    uint32_t oldCapacity = m_Capacity;
    uint32_t newCapacity = oldCapacity == 0 ? 1 : oldCapacity * 2;
    // Growing from 1 up to 32 slots stays within one word, so the flag arrays are left alone until
    // 64.
    if (WordCount(newCapacity) != WordCount(oldCapacity))
    {
        for (FlagColumn& column : m_FlagColumns)
        {
            uint32_t* bits = static_cast<uint32_t*>(ReallocateLabeled(*column.bits, WordCount(newCapacity) * sizeof(uint32_t), 16, kMemDefault, 0, __FILE__, __LINE__));
            // New words start cleared so that no bit of a slot never handed out reads as set.
            memset(bits + WordCount(oldCapacity), 0, (WordCount(newCapacity) - WordCount(oldCapacity)) * sizeof(uint32_t));
            *column.bits = bits;
        }
    }
    for (ValueColumn& column : m_ValueColumns)
        *column.array = ReallocateLabeled(*column.array, static_cast<size_t>(newCapacity) * column.elementSize, 16, kMemDefault, 0, __FILE__, __LINE__);
    m_Capacity = newCapacity;
}

void SlotPool::InitializeSlot(uint32_t slot)
{
    for (FlagColumn& column : m_FlagColumns)
    {
        uint32_t& word = (*column.bits)[slot / 32];
        uint32_t bit = 1u << (slot % 32);
        if (column.initialValue)
        {
            word |= bit;
            if (column.counter != nullptr)
                ++*column.counter;
        }
        else
            word &= ~bit;
    }
    for (ValueColumn& column : m_ValueColumns)
        memcpy(static_cast<uint8_t*>(*column.array) + static_cast<size_t>(slot) * column.elementSize, column.newSlotValue, column.elementSize);
}

void SlotPool::Free(uint32_t slot)
{
    for (FlagColumn& column : m_FlagColumns)
    {
        uint32_t& word = (*column.bits)[slot / 32];
        uint32_t bit = 1u << (slot % 32);
        // The bit is tested before it is cleared, so a flag that is already off does not lower the
        // counter.
        if ((word & bit) != 0 && column.counter != nullptr)
            --*column.counter;
        word &= ~bit;
    }
    for (ValueColumn& column : m_ValueColumns)
        memcpy(static_cast<uint8_t*>(*column.array) + static_cast<size_t>(slot) * column.elementSize, column.freedSlotValue, column.elementSize);
    m_FreeList.push_back(slot);
}

// Keeps the capacity and the columns, so slots numbered from 0 again reuse the same storage. The
// read position must go back with the list it points into.
void SlotPool::Reset()
{
    m_FreeList.clear_dealloc();
    m_ReadPosition = 0;
    m_Count = 0;
}

void SlotPool::AddFlagColumn(uint32_t** bits, uint32_t* counter, bool initialValue)
{
    // A column added to a grown pool gets its storage now.
    if (m_Capacity > 0)
    {
        *bits = static_cast<uint32_t*>(ReallocateLabeled(*bits, WordCount(m_Capacity) * sizeof(uint32_t), 16, kMemDefault, 0, __FILE__, __LINE__));
        memset(*bits, 0, WordCount(m_Capacity) * sizeof(uint32_t));
    }
    m_FlagColumns.push_back(FlagColumn{bits, counter, initialValue});
}

void SlotPool::RemoveFlagColumn(uint32_t** bits)
{
    for (size_t i = 0; i < m_FlagColumns.size(); ++i)
    {
        if (m_FlagColumns[i].bits == bits)
        {
            FreeLabeled(*bits, kMemDefault);
            *bits = nullptr;
            // The last column fills the gap, which is fine because columns are found by address
            // and not by position.
            m_FlagColumns[i] = m_FlagColumns.back();
            m_FlagColumns.pop_back();
            return;
        }
    }
}

void SlotPool::AddValueColumn(uint32_t elementSize, void** array, const void* newSlotValue, const void* freedSlotValue)
{
    if (m_Capacity > 0)
        *array = ReallocateLabeled(*array, static_cast<size_t>(m_Capacity) * elementSize, 16, kMemDefault, 0, __FILE__, __LINE__);
    m_ValueColumns.push_back(ValueColumn{elementSize, array, newSlotValue, freedSlotValue});
}

void SlotPool::RemoveValueColumn(void** array)
{
    for (size_t i = 0; i < m_ValueColumns.size(); ++i)
    {
        if (m_ValueColumns[i].array == array)
        {
            FreeLabeled(*array, kMemDefault);
            *array = nullptr;
            m_ValueColumns[i] = m_ValueColumns.back();
            m_ValueColumns.pop_back();
            return;
        }
    }
}
