/*
 * Serves short-lived blocks to any thread by bumping through a few large malloc blocks. One 64-bit
 * word per block packs its used bytes and live count, so a single atomic step reserves both, and a
 * block starts over only once its live count is zero. Threads with a state carve chunks from the
 * current block, paying live counts in advance as credits, and then allocate and free inside them
 * without touching that word. Other requests bump the current block directly, and what fits
 * nowhere goes to the memory manager. Two words before each pointer hold the size and what a free
 * must check.
 */
#include "Runtime/Memory/ThreadsafeLinearAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// One live allocation in a block's usedAndLive word, whose low 32 bits are the used bytes and high
// 32 bits the live count. Adding 48 + kLiveOne reserves 48 bytes and counts their allocation in
// one step.
constexpr uint64_t kLiveOne = uint64_t(1) << 32;
constexpr uint32_t kLiveMarker = 0xD06F0D;
constexpr uint32_t kFreedMarker = 0xCDCDCD;
// Bit 8 of the information word, just above the 8-bit block index, so a fallback's word can never
// pass for one of block 0.
constexpr uint64_t kFallbackBit = uint64_t(1) << 8;
// The bits of an information word that a free of one of the thread's chunks checks: the
// marker, the fallback bit and the block index.
constexpr uint64_t kLiveCheckMask = (uint64_t(0xFFFFFF) << 32) | kFallbackBit | 0xFF;
// Turns a live marker into the freed one.
constexpr uint64_t kLiveToFreed = static_cast<uint64_t>(kLiveMarker ^ kFreedMarker) << 32;
// Used bytes of a block being reset under the mutex: any racing add sees it full.
constexpr uint64_t kClaimedUsed = 0x80000000u;
constexpr int32_t kWarningWithoutStackTrace = 0x40200;

// These split a usedAndLive word; the next four split an information word.
uint32_t UsedOf(uint64_t value) { return static_cast<uint32_t>(value); }
uint32_t LiveOf(uint64_t value) { return static_cast<uint32_t>(value >> 32); }
// Layout of an information word from the low end: block index (8 bits), fallback bit, offset from
// the region's start (23), marker (24), frame slot (4), permitted age (4). PlaceAllocation and
// LiveWordOf build it with the same shifts, so a field can only be moved in all of them together.
uint32_t MarkerOf(uint64_t information) { return static_cast<uint32_t>(information >> 32) & 0xFFFFFF; }
uint32_t OffsetOf(uint64_t information) { return static_cast<uint32_t>(information >> 9) & 0x7FFFFF; }
uint32_t FrameSlotOf(uint64_t information) { return static_cast<uint32_t>(information >> 56) & 15; }
uint32_t PermittedAgeOf(uint64_t information) { return static_cast<uint32_t>(information >> 60); }
// The information word of a live allocation in block `index` (or of a fallback, with
// kFallbackBit) before its offset and frame slot are added.
uint64_t LiveWordOf(uint64_t indexOrFallback)
{
    return indexOrFallback | (static_cast<uint64_t>(kLiveMarker) << 32) | (static_cast<uint64_t>(ThreadsafeLinearAllocator::kPermittedAge) << 60);
}

uint64_t ReadWord(const void* pointer, int wordsBefore)
{
    // Copied with memcpy because a block at an alignment below 8 can have its two words at any
    // address.
    uint64_t word;
    std::memcpy(&word, static_cast<const char*>(pointer) - 8 * wordsBefore, sizeof(word));
    return word;
}

void WriteWord(void* pointer, int wordsBefore, uint64_t word)
{
    std::memcpy(static_cast<char*>(pointer) - 8 * wordsBefore, &word, sizeof(word));
}

void WarnWithoutStackTrace(const char* message)
{
    DebugStringToFile(message, __FILE__, __LINE__, kWarningWithoutStackTrace);
}

// The allocator the calling thread last found no slot for: it is not asked again.
constinit thread_local uint32_t t_JobAllocatorWithoutSlot = 0;
// The smallest request reserves 16 bytes (nothing at alignment 1): a chunk's credits
// cover every allocation it can hold.
constexpr size_t kSmallestNeeded = 16;

const char kDebugHint[] =
    "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator. This will output the callstacks of the leaked allocations";
}

// The chunk size is an eighth of a block, capped at kLargestChunk. A block size below 128 gives a
// chunk under 16 bytes and so no credits; the request limit is then 0, which turns the chunk paths
// off, since a request needs at least 16 bytes. The last members are computed from m_ChunkSize and
// m_ChunkCredits, so those must be declared before them.
ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(size_t blockSize, int maximumBlocks, bool lifetimeChecks, const char* name)
    : BaseAllocator(name)
    , m_BlockSize(blockSize)
    , m_LargestReplaceableSize(blockSize * 8)
    , m_MaximumBlocks(maximumBlocks)
    , m_LifetimeChecks(lifetimeChecks)
    , m_Blocks(static_cast<Block*>(std::aligned_alloc(alignof(Block), sizeof(Block) * static_cast<size_t>(maximumBlocks))))
    , m_ChunkSize(blockSize / 8 < kLargestChunk ? blockSize / 8 : kLargestChunk)
    , m_ChunkCredits(static_cast<uint32_t>(m_ChunkSize / kSmallestNeeded))
    , m_ChunkRequestLimit(m_ChunkCredits != 0 ? m_ChunkSize / kChunkShare : 0)
{
    Slots::AddLive(this);
    if (m_Blocks == nullptr)
    {
        // With no table there is nowhere to record a block: a maximum of 0 keeps AcquireNewBlock
        // from adding one through the null pointer.
        m_MaximumBlocks = 0;
        return;
    }
    for (int i = 0; i < m_MaximumBlocks; ++i)
        new (&m_Blocks[i]) Block();
    // AcquireNewBlock expects its caller to hold the mutex. A needed size of 0 asks for one block
    // of the standard size.
    Mutex::AutoLock lock(m_Mutex);
    AcquireNewBlock(0);
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    // First, because a thread that is leaving calls ReturnThreadState under the lock RemoveLive
    // takes. Once this returns, no exiting thread can find the allocator and touch the states and
    // blocks freed below.
    Slots::RemoveLive(this);
    for (ThreadState* state = m_ThreadStates.load(std::memory_order_acquire); state != nullptr;)
    {
        ThreadState* next = state->next;
        state->~ThreadState();
        std::free(state);
        state = next;
    }
    Mutex::AutoLock lock(m_Mutex);
    int count = m_BlockCount.load();
    for (int i = 0; i < count; ++i)
        std::free(m_Blocks[i].memory.load());
    std::free(m_Blocks);
    m_Blocks = nullptr;
    m_BlockCount.store(0);
}

// Takes a block without live allocations out of use by swapping its word for kClaimedUsed.
// `observed` must be a word just read: if any add came in since, the exchange fails and the block
// stays as it is. Callers hold the mutex and must end a successful claim with ReleaseClaimedBlock.
bool ThreadsafeLinearAllocator::ClaimIdleBlock(int index, uint64_t observed)
{
    if (LiveOf(observed) != 0)
        return false;
    return m_Blocks[index].usedAndLive.compare_exchange_strong(observed, kClaimedUsed, std::memory_order_acq_rel);
}

void ThreadsafeLinearAllocator::ReleaseClaimedBlock(int index)
{
    // Adds that raced with the claim stay counted; they see the block full and undo
    // themselves as wasted bytes.
    m_Blocks[index].wasted.store(0, std::memory_order_relaxed);
    // Subtracts instead of storing 0 so that racing adds are not lost. If a thread added 48 bytes
    // during the claim, the word goes from 0x80000030 with one live to 48 with one live; that
    // thread's UndoFullAdd then removes the live count and records the 48 bytes as wasted.
    m_Blocks[index].usedAndLive.fetch_sub(kClaimedUsed, std::memory_order_release);
}

// Makes a block with room for `needed` bytes current, with the mutex held. It tries in turn an
// idle block that is large enough, a new block while the table has room, and the smallest idle
// block replaced by a larger one. False leaves m_Current as it was, for the caller to deal with.
bool ThreadsafeLinearAllocator::AcquireNewBlock(size_t needed)
{
    int count = m_BlockCount.load(std::memory_order_relaxed);
    int current = m_Current.load(std::memory_order_relaxed);
    int smallest = -1;
    for (int i = 0; i < count; ++i)
    {
        // The current block is the one that was just found full.
        if (i == current)
            continue;
        uint64_t value = m_Blocks[i].usedAndLive.load(std::memory_order_acquire);
        if (LiveOf(value) != 0)
            continue;
        uint32_t size = m_Blocks[i].size.load(std::memory_order_relaxed);
        if (size >= needed)
        {
            // An allocation slipped in after the word was read, so the block is no longer idle.
            if (!ClaimIdleBlock(i, value))
                continue;
            ReleaseClaimedBlock(i);
            m_Current.store(i, std::memory_order_release);
            return true;
        }
        if (smallest < 0 || size < m_Blocks[smallest].size.load(std::memory_order_relaxed))
            smallest = i;
    }

    // A large request gets a whole number of standard blocks: with a block size of 1000 and 2500
    // needed, (2500 + 999) / 1000 * 1000 gives 3000.
    size_t newSize = m_BlockSize;
    if (needed > m_BlockSize)
        newSize = (needed + m_BlockSize - 1) / m_BlockSize * m_BlockSize;

    if (count < m_MaximumBlocks)
    {
        char* memory = static_cast<char*>(std::malloc(newSize));
        if (memory == nullptr)
            return false;
        Block& block = m_Blocks[count];
        block.memory.store(memory, std::memory_order_relaxed);
        block.size.store(static_cast<uint32_t>(newSize), std::memory_order_relaxed);
        block.wasted.store(0, std::memory_order_relaxed);
        block.usedAndLive.store(0, std::memory_order_release);
        // Published after the block's fields are set: FindBlock reads the count with acquire and
        // then trusts memory and size of each block below it.
        m_BlockCount.store(count + 1, std::memory_order_release);
        m_Current.store(count, std::memory_order_release);
        m_Reserved.fetch_add(static_cast<int64_t>(newSize), std::memory_order_relaxed);
        return true;
    }

    if (smallest >= 0 && m_Blocks[smallest].size.load(std::memory_order_relaxed) < m_LargestReplaceableSize)
    {
        Block& block = m_Blocks[smallest];
        // Claimed before its memory is exchanged, so that a thread still bumping this block sees
        // it full and never uses the old address.
        if (!ClaimIdleBlock(smallest, block.usedAndLive.load(std::memory_order_acquire)))
            return false;
        // Allocated before the old memory is freed, so that a failure can hand the block back
        // unchanged.
        char* memory = static_cast<char*>(std::malloc(newSize));
        if (memory == nullptr)
        {
            ReleaseClaimedBlock(smallest);
            return false;
        }
        uint32_t oldSize = block.size.load(std::memory_order_relaxed);
        std::free(block.memory.load(std::memory_order_relaxed));
        block.memory.store(memory, std::memory_order_relaxed);
        block.size.store(static_cast<uint32_t>(newSize), std::memory_order_relaxed);
        ReleaseClaimedBlock(smallest);
        m_Current.store(smallest, std::memory_order_release);
        m_Reserved.fetch_add(static_cast<int64_t>(newSize) - oldSize, std::memory_order_relaxed);
        return true;
    }
    return false;
}

// Takes back an add that did not fit. If the word is still what the add left, the old value
// returns and nothing is lost.
void ThreadsafeLinearAllocator::UndoFullAdd(int index, uint64_t old, uint64_t add)
{
    // Called with the mutex held, so that no block is claimed or reset meanwhile.
    Block& block = m_Blocks[index];
    uint64_t expected = old + add;
    if (!block.usedAndLive.compare_exchange_strong(expected, old, std::memory_order_acq_rel))
    {
        // The word has moved on, so only the live count is taken back. Lowering the used bytes now
        // could put them below memory another thread received in between, and a later add would
        // hand that out twice. The bytes stay used and are recorded as wasted.
        block.usedAndLive.fetch_sub(add & ~uint64_t(0xFFFFFFFF), std::memory_order_acq_rel);
        block.wasted.fetch_add(UsedOf(add), std::memory_order_relaxed);
    }
}

// Bumps the current block without a lock and returns the region's start, or null when no block can
// serve the request. The caller owns one live count of block `*blockIndex`, which the free gives
// back.
char* ThreadsafeLinearAllocator::AllocateFromBlocks(size_t needed, int* blockIndex)
{
    int index = m_Current.load(std::memory_order_acquire);
    while (index >= 0)
    {
        Block& block = m_Blocks[index];
        uint64_t add = needed + kLiveOne;
        // Adds first and checks afterwards. When the add fits, its live count already keeps the
        // block from being claimed, so the size and memory read next stay valid.
        uint64_t old = block.usedAndLive.fetch_add(add, std::memory_order_acq_rel);
        if (static_cast<uint64_t>(UsedOf(old)) + needed <= block.size.load(std::memory_order_relaxed))
        {
            *blockIndex = index;
            return block.memory.load(std::memory_order_relaxed) + UsedOf(old);
        }
        {
            Mutex::AutoLock lock(m_Mutex);
            UndoFullAdd(index, old, add);
            // Another thread may have changed the current block while this one waited for the
            // mutex; then the loop simply tries that one.
            if (m_Current.load(std::memory_order_acquire) == index && !AcquireNewBlock(needed))
            {
                int expectedIndex = index;
                // No block can be had. With -1, later requests skip the blocks at once and go to
                // the fallback, until ReviveIfIdle finds a block emptied by a free.
                m_Current.compare_exchange_strong(expectedIndex, -1, std::memory_order_acq_rel);
            }
        }
        index = m_Current.load(std::memory_order_acquire);
    }
    return nullptr;
}

// Reserves between `least` and `most` bytes of a block, as many as are left. With size 1000, 900
// used, least 50 and most 400 it takes 100 from start 900; if credited, it also adds 100 / 16 = 6
// live counts. Unlike the add in AllocateFromBlocks it checks before it writes, so a failure
// leaves nothing to undo.
bool ThreadsafeLinearAllocator::ReserveBytes(Block& block, size_t least, size_t most, bool credited, uint32_t* start, uint32_t* length)
{
    const uint64_t size = block.size.load(std::memory_order_relaxed);
    uint64_t value = block.usedAndLive.load(std::memory_order_acquire);
    uint64_t taken;
    do
    {
        // A block being reset reads as full.
        const uint64_t used = UsedOf(value);
        if (used + least > size)
            return false;
        taken = size - used < most ? size - used : most;
    } while (!block.usedAndLive.compare_exchange_weak(value, value + taken + (credited ? (taken / kSmallestNeeded) * kLiveOne : 0), std::memory_order_acq_rel));
    *start = UsedOf(value);
    *length = static_cast<uint32_t>(taken);
    // A successful exchange leaves `value` as the word before the reservation, which is why the
    // start comes from it.
    return true;
}

// Gives the thread a fresh chunk of the current block in place of its older one. On failure the
// older chunk is already retired, while the active one is untouched and may still be used.
bool ThreadsafeLinearAllocator::AcquireChunk(ThreadState& state, size_t needed)
{
    Chunk& chunk = *state.previous;
    // Before the lock below: RetireChunk takes the chunk lock of the old chunk's block, which may
    // be this same block.
    RetireChunk(chunk);
    const int index = m_Current.load(std::memory_order_acquire);
    if (index < 0)
        return false;
    Block& block = m_Blocks[index];
    // Under the lock that readers of the figures take, so that they see the chunk's
    // reservation together with the chunk. The block's last bytes, when fewer than a chunk,
    // make a shorter chunk, so that requests keep to the thread's own chunk up to the end.
    SpinLock::AutoLock lock(block.chunkLock);
    uint32_t start, length;
    // `needed` is at least 16, so the reservation always carries a credit, and that credit keeps
    // the block's memory in place while it is read below.
    if (!ReserveBytes(block, needed, m_ChunkSize, true, &start, &length))
        return false;
    char* begin = block.memory.load(std::memory_order_relaxed) + start;
    // The lowest address an allocation here can have, as two 8-byte words precede it.
    chunk.first = begin + 16;
    chunk.cursor.store(begin, std::memory_order_relaxed);
    chunk.end.store(begin + length, std::memory_order_relaxed);
    chunk.limit = begin + length;
    chunk.reservationEnd = start + length;
    chunk.credits.store(length / kSmallestNeeded, std::memory_order_relaxed);
    chunk.taken.store(0, std::memory_order_relaxed);
    chunk.block.store(index, std::memory_order_relaxed);
    chunk.liveWord = LiveWordOf(static_cast<uint64_t>(index));
    // The two chunks trade places: the active one becomes the previous, and the one just refilled
    // serves the next requests.
    state.previous = state.active;
    state.active = &chunk;
    return true;
}

// Gives a chunk's unused memory and credits back to its block. Live allocations keep theirs: with
// 256 credits and 3 taken, 253 go back and 3 stay in the block's live count, each returned later
// by DeallocateSlow. A chunk that is already retired is left alone.
void ThreadsafeLinearAllocator::RetireChunk(Chunk& chunk)
{
    const int index = chunk.block.load(std::memory_order_relaxed);
    if (index < 0)
        return;
    Block& block = m_Blocks[index];
    uint64_t value;
    {
        SpinLock::AutoLock lock(block.chunkLock);
        // The tail is never longer than the chunk's last reservation: an extension is made
        // only when the tail falls short of a request, which then takes more than the tail
        // was, and a rewind keeps the tail as it is.
        const uint32_t tail = static_cast<uint32_t>(chunk.end.load(std::memory_order_relaxed) - chunk.cursor.load(std::memory_order_relaxed));
        const uint32_t reservationEnd = chunk.reservationEnd;
        DebugAssertMsg(chunk.taken.load(std::memory_order_relaxed) <= chunk.credits.load(std::memory_order_relaxed), "a retired chunk's live allocations exceed its credits");
        const uint64_t unusedCredits = static_cast<uint64_t>(chunk.credits.load(std::memory_order_relaxed) - chunk.taken.load(std::memory_order_relaxed)) * kLiveOne;
        chunk.block.store(-1, std::memory_order_relaxed);
        chunk.first = nullptr;
        chunk.liveWord = 0;
        // Equal pointers make the room test in Allocate fail. The block comparison there would not
        // be enough, since a retired chunk's -1 equals m_Current when no block is current.
        chunk.cursor.store(nullptr, std::memory_order_relaxed);
        chunk.end.store(nullptr, std::memory_order_relaxed);
        chunk.limit = nullptr;
        chunk.reservationEnd = 0;
        chunk.credits.store(0, std::memory_order_relaxed);
        chunk.taken.store(0, std::memory_order_relaxed);

        // The unused tail goes back when nothing was reserved after it; otherwise it
        // counts as wasted, recorded while the chunk's credits still keep the block from
        // being reset.
        value = block.usedAndLive.load(std::memory_order_relaxed);
        bool returned = false;
        // Equality means the chunk's reservation is still the last in the block. With used and
        // reservationEnd at 8192 and a tail of 3096, the used bytes drop to 5096 and the next
        // reservation starts there.
        while (!returned && UsedOf(value) == reservationEnd)
            returned = block.usedAndLive.compare_exchange_weak(value, value - tail - unusedCredits, std::memory_order_acq_rel);
        if (returned)
        {
            value -= tail + unusedCredits;
        }
        else
        {
            if (tail != 0)
                block.wasted.fetch_add(tail, std::memory_order_relaxed);
            value = block.usedAndLive.fetch_sub(unusedCredits, std::memory_order_acq_rel) - unusedCredits;
        }
    }
    // `value` is the word as this retirement left it. Called after the chunk lock is released,
    // because it may wait for the mutex.
    ReviveIfIdle(index, value);
}

// Makes sure that `needed` bytes lie between the chunk's cursor and end, reserving more of its
// block if necessary, but never past the chunk's limit. True also when the room was there already.
bool ThreadsafeLinearAllocator::ExtendChunk(Chunk& chunk, size_t needed)
{
    const int index = chunk.block.load(std::memory_order_relaxed);
    // A chunk of a block that is no longer current is not used further, even with room left, so
    // that the block can empty and be reset.
    if (index < 0 || index != m_Current.load(std::memory_order_acquire))
        return false;
    char* const cursor = chunk.cursor.load(std::memory_order_relaxed);
    char* const end = chunk.end.load(std::memory_order_relaxed);
    if (static_cast<size_t>(end - cursor) >= needed)
        return true;
    if (static_cast<size_t>(chunk.limit - cursor) < needed)
        return false;
    // The chunk's credits keep the block from being reset meanwhile: they cover every
    // allocation its memory can hold, however often it is rewound.
    Block& block = m_Blocks[index];
    SpinLock::AutoLock lock(block.chunkLock);
    uint32_t start, grant;
    // Asks for at least the missing bytes and at most all up to the limit. With cursor 0, end 100,
    // limit 400 and 150 needed, that is 50 to 300; if the block has 120 left, the end moves to
    // 220.
    if (!ReserveBytes(block, needed - static_cast<size_t>(end - cursor), static_cast<size_t>(chunk.limit - end), false, &start, &grant))
        return false;
    // A position in the block's used count, while the end below is an address: the granted memory
    // is the chunk's own, next to its end, wherever the count stands.
    chunk.reservationEnd = start + grant;
    chunk.end.store(end + grant, std::memory_order_relaxed);
    return true;
}

// On true, the active chunk has `needed` bytes between its cursor and end, which AllocateSlow
// takes without a further test. The steps go from cheapest to dearest, and only the last gives up
// a chunk.
bool ThreadsafeLinearAllocator::MakeChunkRoom(ThreadState& state, size_t needed)
{
    if (ExtendChunk(*state.active, needed))
        return true;
    // Requests larger than what a chunk's blocks leave free alternate between the two
    // chunks: the one before has room again once its blocks were freed.
    if (ExtendChunk(*state.previous, needed))
    {
        std::swap(state.active, state.previous);
        return true;
    }
    return AcquireChunk(state, needed);
}

// Makes a block current again when a free has emptied it and there is no current block. `value` is
// the block's word after the caller's change; testing it first spares nearly all frees the mutex.
void ThreadsafeLinearAllocator::ReviveIfIdle(int index, uint64_t value)
{
    if (LiveOf(value) != 0 || m_Current.load(std::memory_order_acquire) >= 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    // Both conditions are tested again under the mutex, on a fresh word: another thread may have
    // revived a block, or used this one, meanwhile.
    if (m_Current.load(std::memory_order_acquire) < 0 && ClaimIdleBlock(index, m_Blocks[index].usedAndLive.load(std::memory_order_acquire)))
    {
        ReleaseClaimedBlock(index);
        m_Current.store(index, std::memory_order_release);
    }
}

ThreadsafeLinearAllocator::ThreadState* ThreadsafeLinearAllocator::CurrentThreadState()
{
    if (ThreadState* state = FindThreadState())
        return state;
    // Slots::Acquire takes a process-wide lock and walks the live allocators, too much to repeat
    // on each request of a thread that got no slot. Only one allocator is remembered, so a failure
    // with another makes this one ask again.
    if (t_JobAllocatorWithoutSlot == GetAllocatorIdentifier() || m_ChunkCredits == 0)
        return nullptr;
    ThreadState* state = Slots::Acquire(*this);
    if (state == nullptr)
        t_JobAllocatorWithoutSlot = GetAllocatorIdentifier();
    return state;
}

// Reuses a state left by a thread that ended, or adds a new one at the head of the list. Called
// from Slots::Acquire with its lock held. States stay in the list until the destructor, so readers
// can walk it without m_ThreadStatesLock.
ThreadsafeLinearAllocator::ThreadState* ThreadsafeLinearAllocator::TakeThreadState()
{
    SpinLock::AutoLock lock(m_ThreadStatesLock);
    for (ThreadState* state = m_ThreadStates.load(std::memory_order_relaxed); state != nullptr; state = state->next)
    {
        if (!state->owned)
        {
            state->owned = true;
            return state;
        }
    }
    // System memory on a line of its own: the manager's allocators may sit behind it.
    void* memory = std::aligned_alloc(alignof(ThreadState), sizeof(ThreadState));
    if (memory == nullptr)
        return nullptr;
    ThreadState* state = new (memory) ThreadState();
    state->owned = true;
    state->next = m_ThreadStates.load(std::memory_order_relaxed);
    // The release store comes after `next` is set, so that a reader who loads the head with
    // acquire can follow the chain.
    m_ThreadStates.store(state, std::memory_order_release);
    return state;
}

void ThreadsafeLinearAllocator::ReturnThreadState(ThreadState* state)
{
    // Retired while the state is still owned, so that the next thread to take it finds two empty
    // chunks. The frame counts stay in the state, as its allocations may outlive the thread.
    for (Chunk& chunk : state->chunks)
        RetireChunk(chunk);
    SpinLock::AutoLock lock(m_ThreadStatesLock);
    state->owned = false;
}

// A thread counts its own allocations and frees in its state. A block freed by another thread
// lowers that thread's count, so a single count can be negative and only the sum over the states
// and the shared counts has a meaning.
[[gnu::always_inline]] inline void ThreadsafeLinearAllocator::CountFrame(ThreadState* state, uint32_t slot, int32_t delta)
{
    if (state != nullptr)
    {
        std::atomic<int32_t>& count = state->frameCounts[slot];
        // A plain load and store suffice, as only the owning thread writes these counts; the
        // shared ones below need an atomic add.
        count.store(count.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }
    else
    {
        m_SharedFrameCounts[slot].fetch_add(delta, std::memory_order_relaxed);
    }
}

[[gnu::always_inline]] inline char* ThreadsafeLinearAllocator::PlaceAllocation(char* region, size_t size, size_t alignment, uint64_t liveWord, ThreadState* state)
{
    DebugAssertMsg(alignment != 0 && (alignment & (alignment - 1)) == 0, "ThreadsafeLinearAllocator alignment is not a power of two");
    uintptr_t start = reinterpret_cast<uintptr_t>(region);
    // The first multiple of the alignment at least 16 bytes into the region, which leaves space
    // for the two words. A region at 0x1008 with alignment 32 gives 0x1037 rounded down to 0x1020,
    // an offset of 24. The offset is at most alignment + 15, so size + alignment + 15 bytes always
    // hold the block.
    char* result = reinterpret_cast<char*>((start + alignment + 15) & ~(static_cast<uintptr_t>(alignment) - 1));
    // The offset from the region's start has 23 bits of the information word.
    DebugAssert(static_cast<uint64_t>(result - region) <= 0x7FFFFF);
    uint32_t slot = m_FrameIndex.load(std::memory_order_relaxed) % kFrameSlots;
    WriteWord(result, 2, size);
    WriteWord(result, 1, liveWord | (static_cast<uint64_t>(result - region) << 9) | (static_cast<uint64_t>(slot) << 56));
    if (m_LifetimeChecks)
        CountFrame(state, slot, 1);
    return result;
}

// Works on the thread's own chunk with plain loads and stores. The block's shared word is not
// touched, because its live count already includes the chunk's credits. Everything else goes to
// AllocateSlow.
void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    // The common request: a bump in the calling thread's chunk, while that chunk has
    // room and its block is still current.
    const size_t needed = size + alignment + 15;
    if (needed <= m_ChunkRequestLimit)
    {
        if (ThreadState* state = FindThreadState())
        {
            Chunk& chunk = *state->active;
            char* region = chunk.cursor.load(std::memory_order_relaxed);
            if (needed <= static_cast<size_t>(chunk.end.load(std::memory_order_relaxed) - region)
                && chunk.block.load(std::memory_order_relaxed) == m_Current.load(std::memory_order_relaxed))
            {
                DebugAssertMsg(chunk.taken.load(std::memory_order_relaxed) < chunk.credits.load(std::memory_order_relaxed), "a chunk's live allocations exceed its credits");
                chunk.cursor.store(region + needed, std::memory_order_relaxed);
                // One prepaid credit now stands for this allocation.
                chunk.taken.store(chunk.taken.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
                return PlaceAllocation(region, size, alignment, chunk.liveWord, state);
            }
        }
    }
    return AllocateSlow(size, alignment);
}

// Tries the thread's chunks, then the shared bump, then the memory manager, and returns null only
// when the last fails. A thread's first request also takes its state here.
void* ThreadsafeLinearAllocator::AllocateSlow(size_t size, size_t alignment)
{
    const size_t needed = size + alignment + 15;
    ThreadState* state = CurrentThreadState();
    if (state != nullptr && needed <= m_ChunkRequestLimit && MakeChunkRoom(*state, needed))
    {
        Chunk& chunk = *state->active;
        char* region = chunk.cursor.load(std::memory_order_relaxed);
        DebugAssertMsg(chunk.taken.load(std::memory_order_relaxed) < chunk.credits.load(std::memory_order_relaxed), "a chunk's live allocations exceed its credits");
        chunk.cursor.store(region + needed, std::memory_order_relaxed);
        chunk.taken.store(chunk.taken.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return PlaceAllocation(region, size, alignment, chunk.liveWord, state);
    }
    // A larger request could never fit, as blocks do not grow beyond this size; it goes straight
    // to the fallback.
    if (needed <= m_LargestReplaceableSize)
    {
        int blockIndex = -1;
        if (char* region = AllocateFromBlocks(needed, &blockIndex))
            return PlaceAllocation(region, size, alignment, LiveWordOf(static_cast<uint64_t>(blockIndex)), state);
    }

    // Counted before the pointer exists: IsLiveAllocation and Contains skip the table while the
    // count is 0, so it must never lag behind a live fallback. Each failure below takes it back.
    m_LiveFallbacks.fetch_add(1, std::memory_order_acq_rel);
    char* region = static_cast<char*>(AllocateOverflow(needed, 4));
    if (region == nullptr)
    {
        m_LiveFallbacks.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    // The same calculation as in PlaceAllocation, which repeats it for the same region, so the
    // recorded address is the one returned.
    char* result = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(region) + alignment + 15) & ~(static_cast<uintptr_t>(alignment) - 1));
    {
        // Recorded before the block is handed out, so that it is never live unrecorded.
        SpinLock::AutoLock lock(m_FallbackLock);
        if (!m_FallbackAllocations.Insert(result, size))
        {
            m_LiveFallbacks.fetch_sub(1, std::memory_order_acq_rel);
            DeallocateOverflow(region);
            return nullptr;
        }
    }
    return PlaceAllocation(region, size, alignment, LiveWordOf(kFallbackBit), state);
}

// The index of the block whose memory contains the address, or -1. It says nothing about whether
// an allocation lives or starts there.
int ThreadsafeLinearAllocator::FindBlock(const void* pointer) const
{
    const char* address = static_cast<const char*>(pointer);
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory.load(std::memory_order_relaxed);
        if (address >= memory && address < memory + m_Blocks[i].size.load(std::memory_order_relaxed))
            return i;
    }
    return -1;
}

// Tells whether the pointer is a live allocation of this allocator, and if so returns its
// information word. The marker catches a second free, as the first one changed it.
bool ThreadsafeLinearAllocator::IsLiveAllocation(const void* pointer, uint64_t* information) const
{
    // The words before a pointer are read only once it is known to lie in one of our
    // regions, so a foreign pointer is reported instead of read around.
    int index = FindBlock(pointer);
    bool fallback = false;
    if (index < 0)
    {
        if (m_LiveFallbacks.load(std::memory_order_acquire) == 0 || !OverflowContains(pointer))
            return false;
        fallback = true;
    }
    const char* address = static_cast<const char*>(pointer);
    // No allocation starts in a block's first 16 bytes, and reading the word before such a pointer
    // could leave the block.
    if (!fallback && address - m_Blocks[index].memory.load(std::memory_order_relaxed) < 16)
        return false;
    uint64_t word = ReadWord(pointer, 1);
    if (MarkerOf(word) != kLiveMarker || ((word & kFallbackBit) != 0) != fallback)
        return false;
    // The index stored in the word must agree with the block found by address.
    if (!fallback && static_cast<int>(word & 0xFF) != index)
        return false;
    *information = word;
    return true;
}

[[gnu::always_inline]] inline void ThreadsafeLinearAllocator::ReleaseInformation(void* pointer, uint64_t information, ThreadState* state)
{
    // The caller has seen the live marker.
    DebugAssert(MarkerOf(information) == kLiveMarker);
    // The exclusive or changes the marker bits alone, so size, offset and frame slot stay
    // readable. Callers do this before giving up the live count, after which the memory may be
    // reset and handed out again.
    WriteWord(pointer, 1, information ^ kLiveToFreed);
    if (m_LifetimeChecks)
    {
        const uint32_t slot = FrameSlotOf(information);
        CountFrame(state, slot, -1);
        // Frames since the allocation, modulo the frame slots.
        const uint32_t age = (m_FrameIndex.load(std::memory_order_relaxed) - slot) % kFrameSlots;
        // The age wraps after kFrameSlots frames, so an allocation exactly that old reads as new.
        const uint32_t permitted = PermittedAgeOf(information);
        // Last, so that the fast path calls nothing before it returns.
        if (age > permitted) [[unlikely]]
            WarnPastLifetime(permitted, age);
    }
}

[[gnu::noinline, gnu::cold]] void ThreadsafeLinearAllocator::WarnPastLifetime(uint32_t permitted, uint32_t age)
{
    char message[160];
    std::snprintf(message, sizeof(message), "Internal: deleting an allocation that is older than its permitted lifetime of %d frames (age = %d)",
        static_cast<int>(permitted), static_cast<int>(age));
    WarningString(message);
}

// A free in the active or previous chunk lowers `taken`, which returns the credit to the chunk and
// leaves the block's live count alone. Blocks from other threads, retired chunks, the shared bump
// or the fallback go to DeallocateSlow.
void ThreadsafeLinearAllocator::Deallocate(void* pointer)
{
    // A block of one of the thread's own chunks is recognised by its address: a chunk's
    // range belongs to this thread alone, and the block's live count to the chunk.
    if (ThreadState* state = FindThreadState())
    {
        Chunk* chunk = state->active;
        if (!chunk->Holds(pointer))
        {
            chunk = state->previous;
            if (!chunk->Holds(pointer))
                return DeallocateSlow(pointer);
        }
        const uint64_t information = ReadWord(pointer, 1);
        // Compares marker, fallback bit and block index in one step, ignoring offset, frame and
        // age. A mismatch, such as a block freed twice, falls through to the slow path, which
        // reports it.
        if (((information ^ chunk->liveWord) & kLiveCheckMask) == 0)
        {
            DebugAssertMsg(chunk->taken.load(std::memory_order_relaxed) != 0, "a free of a chunk with no live allocation");
            const uint32_t taken = chunk->taken.load(std::memory_order_relaxed) - 1;
            chunk->taken.store(taken, std::memory_order_relaxed);
            // The chunk's last live allocation: its next requests reuse the memory from the
            // start, which is still in this processor's cache. Before the release, whose
            // warning may allocate.
            if (taken == 0)
                chunk->Rewind();
            ReleaseInformation(pointer, information, state);
            return;
        }
    }
    DeallocateSlow(pointer);
}

// Frees what the fast path does not recognise. Null is ignored; a pointer that is not a live
// allocation is reported and otherwise left alone.
void ThreadsafeLinearAllocator::DeallocateSlow(void* pointer)
{
    if (pointer == nullptr)
        return;
    uint64_t information = 0;
    if (!IsLiveAllocation(pointer, &information))
    {
        ErrorString("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
        return;
    }
    ReleaseInformation(pointer, information, CurrentThreadState());
    if (information & kFallbackBit)
    {
        {
            SpinLock::AutoLock lock(m_FallbackLock);
            // The record goes before the memory. In the other order the manager could give the
            // same address to another thread, whose new record this would then remove.
            m_FallbackAllocations.Remove(pointer);
        }
        // The offset leads back from the aligned pointer to the start of the region the manager
        // gave out.
        DeallocateOverflow(static_cast<char*>(pointer) - OffsetOf(information));
        m_LiveFallbacks.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    const int index = static_cast<int>(information & 0xFF);
    const uint64_t before = m_Blocks[index].usedAndLive.fetch_sub(kLiveOne, std::memory_order_acq_rel);
    DebugAssertMsg(LiveOf(before) != 0, "a free of a block with no live allocation");
    // fetch_sub returns the earlier word, so the block's present word is one live count less.
    ReviveIfIdle(index, before - kLiveOne);
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* pointer)
{
    Deallocate(pointer);
    return true;
}

// Keeps the block when it is large enough and suitably aligned, otherwise moves it. Null acts as a
// plain allocation. If the new allocation fails, the old block stays live and unchanged.
void* ThreadsafeLinearAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    uint64_t information = 0;
    if (!IsLiveAllocation(pointer, &information))
    {
        ErrorString("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
        return nullptr;
    }
    size_t oldSize = ReadWord(pointer, 2);
    // The stored size and frame slot are kept: a block of 100 bytes reallocated to 40 still
    // reports 100, can return to 90 in place, and ages from its first allocation.
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0)
        return pointer;
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return moved;
}

bool ThreadsafeLinearAllocator::Contains(const void* pointer) const
{
    if (pointer == nullptr)
        return false;
    if (FindBlock(pointer) >= 0)
        return true;
    return m_LiveFallbacks.load(std::memory_order_acquire) != 0 && OverflowContains(pointer);
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* pointer) const
{
    // Reads the word unchecked, so the pointer must come from this allocator.
    return ReadWord(pointer, 2);
}

// The block's word counts whole chunks, so what the chunks hold unused is taken off. With 300 live
// and 5000 used, a chunk with 256 credits, 3 taken and a tail of 3096 leaves 47 live and 1904
// used.
void ThreadsafeLinearAllocator::TrueBlockFigures(int index, uint32_t* live, uint32_t* used) const
{
    int64_t liveCount;
    int64_t usedBytes;
    {
        // Chunks are taken, extended and given back under this lock, together with their
        // block's word.
        SpinLock::AutoLock lock(m_Blocks[index].chunkLock);
        const uint64_t value = m_Blocks[index].usedAndLive.load(std::memory_order_relaxed);
        liveCount = LiveOf(value);
        usedBytes = UsedOf(value);
        for (const ThreadState* state = m_ThreadStates.load(std::memory_order_acquire); state != nullptr; state = state->next)
        {
            for (const Chunk& chunk : state->chunks)
            {
                if (chunk.block.load(std::memory_order_relaxed) != index)
                    continue;
                liveCount -= static_cast<int64_t>(chunk.credits.load(std::memory_order_relaxed)) - chunk.taken.load(std::memory_order_relaxed);
                usedBytes -= chunk.end.load(std::memory_order_relaxed) - chunk.cursor.load(std::memory_order_relaxed);
            }
        }
    }
    // Another thread's chunk may change while it is read: never below nothing.
    *live = liveCount > 0 ? static_cast<uint32_t>(liveCount) : 0;
    *used = usedBytes > 0 ? static_cast<uint32_t>(usedBytes) : 0;
}

// Counts the blocks only, including each allocation's header and padding; fallbacks are not in it.
// A block with nothing live is skipped, since its used bytes merely wait for the next reset.
size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        uint32_t live, used;
        TrueBlockFigures(i, &live, &used);
        if (live != 0)
            total += used - m_Blocks[i].wasted.load(std::memory_order_relaxed);
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_Reserved.load(std::memory_order_relaxed));
}

void ThreadsafeLinearAllocator::WarnOfOldAllocations()
{
    WarnWithoutStackTrace("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak");
    WarnWithoutStackTrace(kDebugHint);
}

void ThreadsafeLinearAllocator::WarnOfRemainingAllocations() const
{
    int count = m_BlockCount.load(std::memory_order_acquire);
    // One warning is enough, however many blocks still hold allocations.
    for (int i = 0; i < count; ++i)
    {
        uint32_t live, used;
        TrueBlockFigures(i, &live, &used);
        if (live != 0)
        {
            WarnWithoutStackTrace("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance");
            WarnWithoutStackTrace(kDebugHint);
            break;
        }
    }
}

// Asks the manager for alignment 16 whatever the caller wanted: the size already includes the
// padding with which AllocateSlow aligns the result.
void* ThreadsafeLinearAllocator::AllocateOverflow(size_t size, size_t)
{
    // Quiet: the memory manager reports the failed request once, under its own label.
    return GetMemoryManager().Allocate(size, 16, kMemTempOverflow, kAllocateOptionReturnNullIfOutOfMemory, "", 0);
}

void ThreadsafeLinearAllocator::DeallocateOverflow(void* pointer)
{
    GetMemoryManager().Deallocate(pointer, kMemTempOverflow);
}

bool ThreadsafeLinearAllocator::OverflowContains(const void* pointer) const
{
    SpinLock::AutoLock lock(m_FallbackLock);
    // Matches only the exact address that was handed out, not one inside a fallback.
    return m_FallbackAllocations.Find(pointer);
}

size_t ThreadsafeLinearAllocator::GetBlockSize(int index) const
{
    // The index is not checked here or in the getters below; it must be that of an existing block.
    return m_Blocks[index].size.load(std::memory_order_relaxed);
}

uint32_t ThreadsafeLinearAllocator::GetBlockUsedBytes(int index) const
{
    uint32_t live, used;
    TrueBlockFigures(index, &live, &used);
    return used;
}

uint32_t ThreadsafeLinearAllocator::GetBlockWastedBytes(int index) const
{
    return m_Blocks[index].wasted.load(std::memory_order_relaxed);
}

uint32_t ThreadsafeLinearAllocator::GetBlockLiveCount(int index) const
{
    uint32_t live, used;
    TrueBlockFigures(index, &live, &used);
    return live;
}
