#pragma once
// A queue of fixed-size records with one producer thread and one consumer thread, as
// a chain of blocks: the first holds 1024 records, each further one twice as many as
// the block before it (never more than the size limit). The producer only writes the
// tail block's write counter and publishes a new block through the full tail's next
// pointer; the consumer only writes the head block's read counter and frees a head
// block it has read empty once a next block exists. Records are written before the
// write counter moves and used before the read counter moves.

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Runtime/Memory/MemoryManager.h"

template<typename T>
class SpscBlockQueue
{
    static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

public:
    static constexpr uint64_t kFirstBlockCapacity = 1024;
    static constexpr uint64_t kUnlimited = UINT64_MAX;

    explicit SpscBlockQueue(MemLabelId label, uint64_t sizeLimit = kUnlimited) : m_SizeLimit(sizeLimit), m_Label(label) {}
    ~SpscBlockQueue()
    {
        Block* block = m_Head.load(std::memory_order_relaxed);
        while (block != nullptr)
        {
            Block* next = block->next.load(std::memory_order_relaxed);
            FreeBlock(block);
            block = next;
        }
    }
    SpscBlockQueue(const SpscBlockQueue&) = delete;
    SpscBlockQueue& operator=(const SpscBlockQueue&) = delete;

    // Producer. False only when the size limit leaves no room for another block.
    bool Push(const T& record)
    {
        Block* tail = m_Tail;
        if (tail == nullptr || tail->writeCount.load(std::memory_order_relaxed) == tail->capacity)
        {
            tail = AddBlock(tail);
            if (tail == nullptr)
                return false;
        }
        const uint64_t written = tail->writeCount.load(std::memory_order_relaxed);
        tail->records[written] = record;
        tail->writeCount.store(written + 1, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest record, or null when none is readable now.
    const T* Front()
    {
        for (;;)
        {
            Block* head = m_Head.load(std::memory_order_acquire);
            if (head == nullptr)
                return nullptr;
            const uint64_t read = head->readCount.load(std::memory_order_relaxed);
            if (read < head->writeCount.load(std::memory_order_acquire))
                return &head->records[read];
            Block* next = head->next.load(std::memory_order_acquire);
            // A block with a successor is full and no longer written.
            if (read != head->capacity || next == nullptr)
                return nullptr;
            m_Head.store(next, std::memory_order_relaxed);
            m_TotalCapacity.fetch_sub(head->capacity, std::memory_order_relaxed);
            FreeBlock(head);
        }
    }
    // Consumer: the oldest record as Front answers it, and in count how many records from it
    // on are readable now in its block (0 with null), which follow it in memory.
    const T* FrontRun(uint64_t& count)
    {
        const T* front = Front();
        count = 0;
        if (front == nullptr)
            return nullptr;
        Block* head = m_Head.load(std::memory_order_relaxed);
        count = head->writeCount.load(std::memory_order_acquire) - head->readCount.load(std::memory_order_relaxed);
        return front;
    }
    // Consumer: drops the record Front answered.
    void Pop() { Pop(1); }
    // Consumer: drops that many of the records FrontRun answered.
    void Pop(uint64_t count)
    {
        Block* head = m_Head.load(std::memory_order_relaxed);
        head->readCount.store(head->readCount.load(std::memory_order_relaxed) + count, std::memory_order_release);
    }
    // Consumer.
    bool IsEmpty() { return Front() == nullptr; }

    // Records the blocks can hold together (either thread; a snapshot).
    uint64_t GetTotalCapacity() const { return m_TotalCapacity.load(std::memory_order_relaxed); }
    uint64_t GetSizeLimit() const { return m_SizeLimit; }

private:
    struct alignas(64) Block
    {
        std::atomic<uint64_t> readCount{0};
        alignas(64) std::atomic<uint64_t> writeCount{0};
        T* records = nullptr;
        MemLabelId label;
        uint64_t capacity = 0;
        std::atomic<Block*> next{nullptr};
    };

    Block* AddBlock(Block* tail)
    {
        const uint64_t used = m_TotalCapacity.load(std::memory_order_relaxed);
        uint64_t capacity = tail == nullptr ? kFirstBlockCapacity : tail->capacity * 2;
        if (capacity > m_SizeLimit - used)
            capacity = m_SizeLimit - used;
        if (capacity == 0 || used >= m_SizeLimit)
            return nullptr;
        void* memory = AllocateLabeled(sizeof(Block), m_Label, alignof(Block), __FILE__, __LINE__);
        Block* block = new (memory) Block();
        block->label = m_Label;
        block->capacity = capacity;
        block->records = static_cast<T*>(AllocateLabeled(sizeof(T) * capacity, m_Label, alignof(T) < 16 ? 16 : alignof(T), __FILE__, __LINE__));
        m_TotalCapacity.fetch_add(capacity, std::memory_order_relaxed);
        m_Tail = block;
        if (tail == nullptr)
            m_Head.store(block, std::memory_order_release);
        else
            tail->next.store(block, std::memory_order_release);
        return block;
    }
    static void FreeBlock(Block* block)
    {
        const MemLabelId label = block->label;
        FreeLabeled(block->records, label);
        block->~Block();
        FreeLabeled(block, label);
    }

    uint64_t m_SizeLimit;
    MemLabelId m_Label;
    std::atomic<Block*> m_Head{nullptr}; // the consumer's; published once by the producer
    Block* m_Tail = nullptr;             // the producer's
    std::atomic<uint64_t> m_TotalCapacity{0};
};
