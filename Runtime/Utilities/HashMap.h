#pragma once
// Open-addressing hash tables of the object model: hash_map (key -> value) and
// hash_set (keys only).
//
// Layout: a power-of-two array of entries {storedHash, key[, value]}, followed by one
// control byte per slot and 16 end bytes. storedHash is the key's hash with its two low
// bits cleared, so a live entry never looks empty (0xFFFFFFFF) or deleted (0xFFFFFFFE,
// written by erase); whether a slot is never used, deleted or live is read from its
// control byte, so a never-used entry is not written at all. Probing starts at
// (hash >> Shift) & mask and advances by 1, 2, 3, ... (triangular offsets). At most two
// thirds of the slots are ever used (live or deleted); a table that never grew shares one
// static empty entry and allocates nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace core
{
// Robert Jenkins' six-step 32-bit integer hash.
struct IntHash
{
    uint32_t operator()(uint32_t a) const
    {
        // The first and third steps add their constant to a beside the shift, and the shifted
        // copy last: two one-cycle operations deep, where a shift followed by a three-part
        // address computation takes three cycles (the first step), and where adding the
        // constant after the sum holds back the fourth step (the third). The same values.
        a = Separate(a + 0x7ed55d16u) + (a << 12);
        a = XorShift(a, 0xc761c23cu, 19);
        a = Separate(a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = XorShift(a, 0xb55a4f09u, 16);
        return a;
    }
    uint32_t operator()(int32_t a) const { return (*this)(static_cast<uint32_t>(a)); }

private:
    // The value as it stands: g++ may not regroup the sum or xor it is part of, which it
    // would otherwise do with its constant last.
    static uint32_t Separate(uint32_t value)
    {
        __asm__("" : "+r"(value));
        return value;
    }
    // (a ^ constant) ^ (a >> shift). Left alone, the compiler moves the constant last, so
    // that the three operations run one after another; keeping a ^ constant as one value,
    // computed beside the shift, takes a cycle off each of the two steps of the chain every
    // lookup waits on.
    static uint32_t XorShift(uint32_t a, uint32_t constant, int shift) { return Separate(a ^ constant) ^ (a >> shift); }
};

// The high half of the whole address times a 64-bit odd constant: its bits depend on every
// address bit, whereas a product's low bits depend only on the address's low bits, which
// blocks at the same offsets of aligned segments (an allocator's pages of one size class)
// share; probing starts from these bits, so such blocks spread over the table.
struct PointerHash
{
    uint32_t operator()(const void* pointer) const
    {
        return static_cast<uint32_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)) * 0x9e3779b97f4a7c15u) >> 32);
    }
};

// 32-bit FNV-1a over the bytes of a zero-terminated text.
inline uint32_t HashFNV1a(const char* text)
{
    uint32_t hash = 0x811c9dc5u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        hash = (hash ^ *p) * 16777619u;
    return hash;
}

struct ConstCharHash
{
    uint32_t operator()(const char* text) const { return HashFNV1a(text); }
};

struct ConstCharEqual
{
    bool operator()(const char* a, const char* b) const { return a == b || std::strcmp(a, b) == 0; }
};

namespace hash_detail
{
inline constexpr uint32_t kEmpty = 0xFFFFFFFFu;
inline constexpr uint32_t kDeleted = 0xFFFFFFFEu;
inline constexpr uint32_t kHashMask = ~3u;
inline constexpr uint32_t kFirstCapacity = 64;

inline uint32_t UsableSlots(uint32_t capacity) { return capacity * 2 / 3; }

// One control byte per slot, beside the entries: the top 7 bits of a live entry's hash,
// or one of two markers with the high bit set. A probe reads the bytes first and touches
// an entry only when its byte matches, so a missing key is mostly settled without loading
// any entry. kControlWindow bytes past the last slot hold kEndControl, so that a window
// of kControlWindow bytes can be read at any slot; its bytes past the end are neither a tag
// nor empty, so a byte match found in such a window lies inside the table, and a search
// that finds neither a match nor an empty slot before the end goes on with the wrapped
// window (WindowBytes).
inline constexpr uint8_t kEmptyControl = 0x80;
inline constexpr uint8_t kDeletedControl = 0xFE;
inline constexpr uint8_t kEndControl = 0xFF;
inline constexpr uint32_t kControlWindow = 16;
// The first six probes (offsets 0, 1, 3, 6, 10 and 15) fall inside one window, in
// increasing order, so probe order within a window is bit order.
inline constexpr uint32_t kWindowProbes = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 6) | (1u << 10) | (1u << 15);
inline constexpr uint32_t kProbesInWindow = 6;
// Offset of the seventh probe, where a walk that found no empty slot in the window goes on.
inline constexpr uint32_t kOffsetAfterWindow = 1 + 2 + 3 + 4 + 5 + 6;

inline constexpr int kTagShift = 25;
inline uint8_t ControlTag(uint32_t hash) { return static_cast<uint8_t>(hash >> kTagShift); }

#if defined(__SSE2__)
typedef char ControlBytes __attribute__((vector_size(16)));
// Bit i of the result is set when window byte i equals the value.
inline uint32_t WindowMatches(const ControlBytes& window, uint8_t value)
{
    const ControlBytes wanted = ControlBytes{} + static_cast<char>(value);
    return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<ControlBytes>(window == wanted)));
}
#endif

// Mask, in window bit order, of the first six probe slots whose byte is the value.
inline uint32_t ProbeWindowMatches(const uint8_t* control, uint8_t value)
{
#if defined(__SSE2__)
    ControlBytes window;
    std::memcpy(&window, control, sizeof(window));
    return WindowMatches(window, value) & kWindowProbes;
#else
    uint32_t matches = 0;
    for (uint32_t offset = 0, step = 1; offset < kControlWindow; offset += step, ++step)
        matches |= uint32_t(control[offset] == value) << offset;
    return matches;
#endif
}

// The same for the tag of a hash. The tag is shifted out in a vector register, where the
// broadcast needs it: the shift runs beside the integer work, and the hash's own register
// is left for the slot number without a copy.
inline uint32_t ProbeWindowTagMatches(const uint8_t* control, uint32_t hash)
{
#if defined(__SSE2__)
    typedef uint32_t HashLanes __attribute__((vector_size(16)));
    const HashLanes tag = HashLanes{hash, 0, 0, 0} >> kTagShift;
    const ControlBytes tagBytes = reinterpret_cast<ControlBytes>(tag);
#if defined(__clang__)
    const ControlBytes wanted = __builtin_shufflevector(tagBytes, tagBytes, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
#else
    const ControlBytes wanted = __builtin_shuffle(tagBytes, ControlBytes{});
#endif
    ControlBytes window;
    std::memcpy(&window, control, sizeof(window));
    return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<ControlBytes>(window == wanted))) & kWindowProbes;
#else
    return ProbeWindowMatches(control, ControlTag(hash));
#endif
}

// Masks, in window bit order, of the first six probe slots whose byte is the tag, is empty
// or is deleted.
struct ProbeMasks
{
    uint32_t matches;
    uint32_t empties;
    uint32_t deleted;
};

inline ProbeMasks ProbeWindow(const uint8_t* control, uint8_t tag)
{
    return {ProbeWindowMatches(control, tag), ProbeWindowMatches(control, kEmptyControl), ProbeWindowMatches(control, kDeletedControl)};
}

// Bit i is set when slot i of the kControlWindow slots from `control` is live.
inline uint32_t LiveSlots(const uint8_t* control)
{
#if defined(__SSE2__)
    ControlBytes window;
    std::memcpy(&window, control, sizeof(window));
    return ~static_cast<uint32_t>(__builtin_ia32_pmovmskb128(window)) & 0xFFFFu;
#else
    uint32_t live = 0;
    for (uint32_t i = 0; i < kControlWindow; ++i)
        live |= uint32_t(control[i] < kEmptyControl) << i;
    return live;
#endif
}

// The index of a nonzero mask's lowest set bit, as a 64-bit value for an address: g++
// widens __builtin_ctz's int with an instruction of its own.
inline uint64_t LowestSetBit(uint32_t mask)
{
    DebugAssert(mask != 0);
#if defined(__x86_64__)
    // The 32-bit form clears the register's upper half; a processor without the instruction
    // runs it as bsf, which gives the same index for a nonzero mask (for a zero one, tzcnt
    // gives 32 and bsf an undefined register).
    uint64_t index;
    __asm__("tzcnt %k1, %k0" : "=r"(index) : "r"(mask) : "cc");
    return index;
#else
    return static_cast<uint64_t>(__builtin_ctz(mask));
#endif
}

template<typename Key, typename Value>
struct MapEntry
{
    uint32_t storedHash;
    Key first;
    Value second;
    const Key& key() const { return first; }
};

template<typename Key>
struct SetEntry
{
    uint32_t storedHash;
    Key first;
    const Key& key() const { return first; }
};

// The table shared by hash_map and hash_set; Entry decides what is stored.
template<typename Entry, typename Key, typename Hash, typename Equal, int Shift>
class Table
{
    static_assert(std::is_trivially_copyable_v<Entry> && std::is_trivially_destructible_v<Entry>,
                  "hash tables hold plain keys and values");
    // Equal plain keys have equal hashes: their stored hash need not be compared.
    static constexpr bool kKeysDecide = std::is_scalar_v<Key> && std::is_same_v<Equal, std::equal_to<Key>>;

public:
    template<typename EntryT>
    class Iterator
    {
    public:
        Iterator() = default;
        Iterator(EntryT* entry, EntryT* end, const uint8_t* control) : m_Entry(entry), m_End(end), m_Control(control) { SkipUnused(); }
        // At an entry known to be live.
        struct Live
        {
        };
        Iterator(EntryT* entry, EntryT* end, const uint8_t* control, Live) : m_Entry(entry), m_End(end), m_Control(control) {}
        EntryT& operator*() const { return *m_Entry; }
        EntryT* operator->() const { return m_Entry; }
        Iterator& operator++()
        {
            ++m_Entry;
            ++m_Control;
            SkipUnused();
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_Entry == other.m_Entry; }
        bool operator!=(const Iterator& other) const { return m_Entry != other.m_Entry; }
        operator Iterator<const EntryT>() const { return Iterator<const EntryT>(m_Entry, m_End, m_Control, typename Iterator<const EntryT>::Live()); }

    private:
        void SkipUnused()
        {
            while (m_Entry != m_End && *m_Control >= kEmptyControl)
            {
                ++m_Entry;
                ++m_Control;
            }
        }
        EntryT* m_Entry = nullptr;
        EntryT* m_End = nullptr;
        const uint8_t* m_Control = nullptr;
    };

    using iterator = Iterator<Entry>;
    using const_iterator = Iterator<const Entry>;
    using hasher = Hash;

    explicit Table(MemLabelId label = kMemHashMap) : m_Label(label) {}
    Table(const Table& other) : m_Label(other.m_Label) { CopyFrom(other); }
    Table(Table&& other) noexcept { Swap(other); }
    ~Table() { FreeEntries(); }

    Table& operator=(const Table& other)
    {
        if (this != &other)
        {
            FreeEntries();
            ResetToShared();
            m_Label = other.m_Label;
            CopyFrom(other);
        }
        return *this;
    }
    Table& operator=(Table&& other) noexcept
    {
        if (this != &other)
            Swap(other);
        return *this;
    }

    void Swap(Table& other) noexcept
    {
        std::swap(m_Entries, other.m_Entries);
        std::swap(m_Control, other.m_Control);
        std::swap(m_UnitMask, other.m_UnitMask);
        std::swap(m_Count, other.m_Count);
        std::swap(m_FreeSlots, other.m_FreeSlots);
        std::swap(m_Label, other.m_Label);
    }

    iterator begin() { return iterator(m_Entries, EntriesEnd(), m_Control); }
    iterator end() { return iterator(EntriesEnd(), EntriesEnd(), m_Control + bucket_count()); }
    const_iterator begin() const { return const_iterator(m_Entries, EntriesEnd(), m_Control); }
    const_iterator end() const { return const_iterator(EntriesEnd(), EntriesEnd(), m_Control + bucket_count()); }

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    uint32_t bucket_count() const { return BucketMask() + 1; }
    // Never-used slots that may still be filled before the table must grow.
    uint32_t free_slots() const { return m_FreeSlots; }
    MemLabelId get_memory_label() const { return m_Label; }

    iterator find(const Key& key)
    {
        Entry* const entry = FindEntry(key);
        return entry != nullptr ? FoundIterator(entry) : end();
    }
    const_iterator find(const Key& key) const
    {
        Entry* const entry = FindEntry(key);
        return entry != nullptr ? const_iterator(FoundIterator(entry)) : end();
    }
    bool contains(const Key& key) const { return FindEntry(key) != nullptr; }

    // The hash a key is stored under. A caller that meets one key in several tables of the
    // same hash, or in one table more than once, computes it once and hands it to the
    // members that take it, which must be given this hash of that key.
    static uint32_t hash_of(const Key& key) { return Hash()(key); }
    iterator find(const Key& key, uint32_t hash)
    {
        DebugAssertMsg(hash == Hash()(key), "a key's lookup given another key's hash");
        Entry* const entry = FindEntry(key, hash);
        return entry != nullptr ? FoundIterator(entry) : end();
    }
    // Starts loading the control bytes and the slot where the key's probe begins, for a
    // caller that knows the key it will look up or insert next. Always inlined: g++ takes
    // an out-of-line function that only prefetches for one without effects and drops the
    // calls to it.
    [[gnu::always_inline]] void prefetch(const Key& key) const { prefetch_hash(Hash()(key)); }
    // The same for a key whose hash_of the caller has. The probe's window of control bytes
    // starts anywhere in a line and so ends in the next one about one time in four: its
    // last byte is asked for too (otherwise that request is for a line already on its way).
    [[gnu::always_inline]] void prefetch_hash(uint32_t hash) const
    {
        const uint32_t bucket = FirstSlot(hash);
        __builtin_prefetch(m_Control + bucket, 0, 3);
        __builtin_prefetch(m_Control + bucket + kControlWindow - 1, 0, 3);
        __builtin_prefetch(m_Entries + bucket, 0, 3);
    }

    bool erase(const Key& key)
    {
        Entry* const entry = FindEntry(key);
        if (entry == nullptr)
            return false;
        MarkDeleted(static_cast<uint32_t>(entry - m_Entries));
        return true;
    }
    void erase(iterator position) { MarkDeleted(static_cast<uint32_t>(&*position - m_Entries)); }

    void clear()
    {
        if (!IsShared())
            std::memset(m_Control, kEmptyControl, bucket_count());
        m_Count = 0;
        m_FreeSlots = IsShared() ? 0 : UsableSlots(bucket_count());
    }

    // Reallocates with the given power-of-two capacity and reinserts every live entry.
    // A capacity too small for the live entries is raised to the next one that holds them.
    // A capacity past the largest the table holds ends the process (Rehash).
    void resize(uint32_t capacity)
    {
        uint32_t newCapacity = kFirstCapacity;
        while (newCapacity <= kMaxCapacity && (newCapacity < capacity || UsableSlots(newCapacity) <= m_Count))
            newCapacity *= 2;
        Rehash(newCapacity);
    }
    // Grows the table once so that `count` more entries fit without a rehash; a table with
    // room enough is left as it is.
    void reserve(size_t count)
    {
        if (m_FreeSlots >= count)
            return;
        const uint64_t entries = uint64_t(m_Count) + count;
        // Two thirds of the buckets are usable.
        const uint64_t buckets = entries + entries / 2 + 1;
        if (buckets <= kMaxCapacity)
            resize(uint32_t(buckets));
    }

protected:
    // Finds the key's slot or writes a new entry there holding only the hash and key.
    std::pair<uint32_t, bool> InsertKey(const Key& key) { return InsertKey(key, Hash()(key)); }
    std::pair<uint32_t, bool> InsertKey(const Key& key, uint32_t keyHash)
    {
        DebugAssertMsg(keyHash == Hash()(key), "a key's insertion given another key's hash");
        if (m_FreeSlots == 0)
            Grow();
        const uint32_t hash = keyHash & kHashMask;
        const uint8_t tag = ControlTag(hash);
        const uint32_t mask = BucketMask();
        const uint32_t start = FirstSlot(hash);
        // Read in place, a window that crosses the table's end settles the insertion when it
        // holds an empty slot before the end, where the chain's part past the end cannot
        // matter; otherwise the chain's first six probes are read wrapped.
        ProbeMasks window = ProbeWindow(m_Control + start, tag);
        uint8_t wrapped[kControlWindow];
        if (window.empties == 0 && start + kControlWindow > bucket_count())
            window = ProbeWindow(WindowBytes(start, wrapped), tag);
        for (uint32_t matches = window.matches; matches != 0; matches &= matches - 1)
        {
            const uint32_t bucket = (start + static_cast<uint32_t>(__builtin_ctz(matches))) & mask;
            if (Matches(m_Entries[bucket], hash, key))
                return {bucket, false};
        }
        // The new entry goes to the first deleted slot before the chain's first empty one,
        // else to that empty one.
        if (window.empties != 0)
        {
            const uint32_t firstEmpty = static_cast<uint32_t>(__builtin_ctz(window.empties));
            const uint32_t deletedBefore = window.deleted & ((1u << firstEmpty) - 1);
            if (deletedBefore != 0)
                return {WriteEntry((start + static_cast<uint32_t>(__builtin_ctz(deletedBefore))) & mask, hash, key), true};
            --m_FreeSlots;
            return {WriteEntry((start + firstEmpty) & mask, hash, key), true};
        }
        uint32_t firstDeleted = window.deleted != 0 ? (start + static_cast<uint32_t>(__builtin_ctz(window.deleted))) & mask : kNoBucket;
        uint32_t bucket = (start + kOffsetAfterWindow) & mask;
        for (uint32_t step = kProbesInWindow + 1;; ++step)
        {
            const uint8_t control = m_Control[bucket];
            if (control == kEmptyControl)
            {
                if (firstDeleted != kNoBucket)
                    return {WriteEntry(firstDeleted, hash, key), true};
                --m_FreeSlots;
                return {WriteEntry(bucket, hash, key), true};
            }
            if (control == kDeletedControl)
            {
                if (firstDeleted == kNoBucket)
                    firstDeleted = bucket;
            }
            else if (control == tag && Matches(m_Entries[bucket], hash, key))
                return {bucket, false};
            bucket = (bucket + step) & mask;
        }
    }

    Entry& EntryAt(uint32_t bucket) { return m_Entries[bucket]; }
    // An iterator at a live slot.
    iterator LiveIterator(uint32_t bucket) const { return iterator(m_Entries + bucket, EntriesEnd(), m_Control + bucket, typename iterator::Live()); }

private:
    static constexpr uint32_t kNoBucket = 0xFFFFFFFFu;

    // An iterator at an entry FindEntry returned. A found entry lies inside the table, which
    // the compiler cannot see; told so, it drops the caller's comparison with end().
    iterator FoundIterator(Entry* entry) const
    {
        if (entry == EntriesEnd())
            __builtin_unreachable();
        return iterator(entry, EntriesEnd(), m_Control + (entry - m_Entries), typename iterator::Live());
    }

    uint32_t BucketMask() const { return m_UnitMask >> kUnitShift; }
    bool IsShared() const { return m_Entries == SharedEmpty(); }
    Entry* EntriesEnd() const { return m_Entries + bucket_count(); }

    static Entry* SharedEmpty()
    {
        static Entry s_Empty = [] {
            Entry entry{};
            entry.storedHash = kEmpty;
            return entry;
        }();
        return &s_Empty;
    }
    // A whole window of empty bytes, so that the one-slot shared table can be probed too.
    static uint8_t* SharedEmptyControl()
    {
        static uint8_t s_Control[kControlWindow] = {kEmptyControl, kEmptyControl, kEmptyControl, kEmptyControl, kEmptyControl, kEmptyControl,
                                                    kEmptyControl, kEmptyControl, kEmptyControl, kEmptyControl, kEmptyControl, kEmptyControl,
                                                    kEmptyControl, kEmptyControl, kEmptyControl, kEmptyControl};
        return s_Control;
    }

    void ResetToShared()
    {
        m_Entries = SharedEmpty();
        m_Control = SharedEmptyControl();
        m_UnitMask = 0;
        m_Count = 0;
        m_FreeSlots = 0;
    }

    bool Matches(const Entry& entry, uint32_t hash, const Key& key) const
    {
        if constexpr (kKeysDecide)
            return entry.first == key;
        else
            return entry.storedHash == hash && Equal()(entry.first, key);
    }

    void SetControl(uint32_t bucket, uint8_t value) { m_Control[bucket] = value; }

    // The control bytes of the kControlWindow slots from `start` in probe order: the table's
    // own bytes where the window ends inside it, else a copy wrapped to the table's front.
    const uint8_t* WindowBytes(uint32_t start, uint8_t (&wrapped)[kControlWindow]) const
    {
        if (start + kControlWindow <= bucket_count())
            return m_Control + start;
        for (uint32_t i = 0; i < kControlWindow; ++i)
            wrapped[i] = m_Control[(start + i) & BucketMask()];
        return wrapped;
    }

    uint32_t WriteEntry(uint32_t bucket, uint32_t hash, const Key& key)
    {
        Entry& entry = m_Entries[bucket];
        entry.storedHash = hash;
        entry.first = key;
        SetControl(bucket, ControlTag(hash));
        ++m_Count;
        return bucket;
    }

    void MarkDeleted(uint32_t bucket)
    {
        m_Entries[bucket].storedHash = kDeleted;
        SetControl(bucket, kDeletedControl);
        --m_Count;
    }

    // A find counts 16-byte entries (pointer-sized values) in units of 16 >> kUnitShift bytes,
    // taken from the hash's own bits: for a probe shift of at most 3 the chain's first entry
    // is unit hash & m_UnitMask (its slot << kUnitShift: one operation, where a slot number
    // takes a shift and a mask), the matched one lies index << kUnitShift units further, and
    // the loads scale the count by the unit in their own addressing. The window of control
    // bytes is read at the first unit shifted back down to its slot. A larger probe shift
    // (sets) shifts the hash down to units of 2 bytes first.
#if defined(__x86_64__)
    static constexpr bool kAddressedInUnits = sizeof(Entry) == 16;
#else
    static constexpr bool kAddressedInUnits = false;
#endif
    static_assert(Shift >= 2, "a probe shift below 2 would start chains at the stored hash's cleared bits");
    static constexpr int kUnitShift = !kAddressedInUnits ? 0 : Shift < 3 ? Shift : 3;
    static constexpr uint32_t kUnitBytes = 16u >> kUnitShift;
    // The largest capacity a table holds: at most 2^30, and no more than m_UnitMask's 32
    // bits can count in units (2^29 for 16-byte entries counted in 2-byte units).
    static constexpr uint32_t kMaxCapacity = 32 - kUnitShift < 30 ? 1u << (32 - kUnitShift) : 1u << 30;
    Entry* EntryAtUnits(uint64_t units) const { return reinterpret_cast<Entry*>(reinterpret_cast<char*>(m_Entries) + units * kUnitBytes); }
    // The unit of the first entry of a hash's chain, its slot << kUnitShift (the slot itself
    // where entries are not counted in units), and that slot.
    uint64_t FirstUnit(uint32_t hash) const { return (hash >> (Shift - kUnitShift)) & m_UnitMask; }
    uint32_t FirstSlot(uint32_t hash) const { return static_cast<uint32_t>(FirstUnit(hash) >> kUnitShift); }

    // Scalar keys are passed to the out-of-line search in a register.
    using KeyArg = std::conditional_t<std::is_scalar_v<Key>, Key, const Key&>;

    // The key's entry, or null.
    Entry* FindEntry(KeyArg key) const { return FindEntry(key, Hash()(key)); }
    Entry* FindEntry(KeyArg key, uint32_t hash) const
    {
        const uint64_t firstUnits = FirstUnit(hash);
        const uint32_t start = static_cast<uint32_t>(firstUnits >> kUnitShift);
        Entry* const first = kAddressedInUnits ? EntryAtUnits(firstUnits) : m_Entries + start;
        // Most present keys sit in the first slot of their chain: its entry starts loading
        // now, beside the control bytes, so that in a table larger than the caches the two
        // reads overlap. A branch guessing the first slot would do the same while it guesses
        // right, but lookups in no fixed order mispredict it for every key further along.
        __builtin_prefetch(first, 0, 3);
        // The first six probes at once; a live key never lies past an empty slot of its
        // chain, so an empty slot among them ends the search. The empty slots are looked for
        // only when no byte matches, so that a hit does not pay for their comparison.
        const uint32_t matches = ProbeWindowTagMatches(m_Control + start, hash);
        if (matches != 0)
        {
            // Seven bits of hash leave another key's byte matching one time in 128, so the
            // first match is the key's slot almost always. The end bytes match no tag, so that
            // slot lies inside the table, at its offset from the first (other entry sizes take
            // it in bytes, computed in 32 bits: g++ widens a slot count with a sign extension
            // of its own).
            Entry* entry;
            if constexpr (kAddressedInUnits)
                entry = EntryAtUnits(firstUnits + (LowestSetBit(matches) << kUnitShift));
            else
                entry = reinterpret_cast<Entry*>(reinterpret_cast<char*>(first) + static_cast<uint32_t>(__builtin_ctz(matches)) * static_cast<uint32_t>(sizeof(Entry)));
            if (__builtin_expect(Matches(*entry, hash & kHashMask, key), 1))
                return entry;
            return FindFurther(key, hash);
        }
        if (ProbeWindowMatches(m_Control + start, kEmptyControl) != 0)
            return nullptr;
        return FindFurther(key, hash);
    }

    // The search in full where the first window settled nothing: its byte matches in probe
    // order, wrapped past the table's end, then, when it holds no empty slot, the probes
    // after the first six. It takes the chain's first slot from the hash again, so that the
    // inline path need not keep the slot in a register of its own for the call.
    [[gnu::noinline]] Entry* FindFurther(KeyArg key, uint32_t hash) const
    {
        hash &= kHashMask;
        const uint32_t mask = BucketMask();
        const uint32_t start = FirstSlot(hash);
        const uint8_t tag = ControlTag(hash);
        uint8_t wrapped[kControlWindow];
        const ProbeMasks window = ProbeWindow(WindowBytes(start, wrapped), tag);
        for (uint32_t matches = window.matches; matches != 0; matches &= matches - 1)
        {
            const uint32_t bucket = (start + static_cast<uint32_t>(__builtin_ctz(matches))) & mask;
            if (Matches(m_Entries[bucket], hash, key))
                return m_Entries + bucket;
        }
        if (window.empties != 0)
            return nullptr;
        uint32_t bucket = (start + kOffsetAfterWindow) & mask;
        for (uint32_t step = kProbesInWindow + 1;; ++step)
        {
            const uint8_t control = m_Control[bucket];
            if (control == kEmptyControl)
                return nullptr;
            if (control == tag && Matches(m_Entries[bucket], hash, key))
                return m_Entries + bucket;
            bucket = (bucket + step) & mask;
            // Triangular probing visits every bucket once within capacity steps; a table
            // whose free slots are all deleted would otherwise never reach an empty one.
            if (step > mask)
                return nullptr;
        }
    }

    void Grow()
    {
        uint32_t capacity = kFirstCapacity;
        if (!IsShared())
        {
            capacity = bucket_count();
            if (2 * m_Count >= UsableSlots(capacity))
                capacity *= 2;
        }
        Rehash(capacity);
    }

    // Entries and control bytes share one block, the bytes after the entries.
    static size_t BlockSize(uint32_t capacity) { return sizeof(Entry) * capacity + capacity + kControlWindow; }
    Entry* AllocateBlock(uint32_t capacity) const
    {
        return static_cast<Entry*>(AllocateLabeled(BlockSize(capacity), m_Label, alignof(Entry) > 16 ? alignof(Entry) : 16, __FILE__, __LINE__));
    }

    void Rehash(uint32_t capacity)
    {
        // Past it the unit mask would lose its top bits (a find would look for a key in
        // another slot than growth put it in) or the usable slots would not count in 32 bits.
        if (__builtin_expect(capacity > kMaxCapacity, 0))
            DebugAssertionFailed("a hash table grown past its largest capacity", __FILE__, __LINE__);
        Entry* entries = AllocateBlock(capacity);
        uint8_t* control = reinterpret_cast<uint8_t*>(entries + capacity);
        // Only the control bytes are set: an entry is read only where its byte says live.
        std::memset(control, kEmptyControl, capacity);
        std::memset(control + capacity, kEndControl, kControlWindow);
        const uint32_t mask = capacity - 1;
        if (!IsShared())
        {
            const Entry* oldEntries = m_Entries;
            const uint8_t* oldControl = m_Control;
            const uint32_t oldCapacity = bucket_count();
            for (uint32_t group = 0; group < oldCapacity; group += kControlWindow)
            {
                for (uint32_t live = LiveSlots(oldControl + group); live != 0; live &= live - 1)
                {
                    const uint32_t i = group + static_cast<uint32_t>(__builtin_ctz(live));
                    const Entry& old = oldEntries[i];
                    uint32_t bucket = (old.storedHash >> Shift) & mask;
                    for (uint32_t step = 1; control[bucket] != kEmptyControl; ++step)
                        bucket = (bucket + step) & mask;
                    entries[bucket] = old;
                    control[bucket] = oldControl[i];
                }
            }
        }
        FreeEntries();
        m_Entries = entries;
        m_Control = control;
        m_UnitMask = mask << kUnitShift;
        m_FreeSlots = UsableSlots(capacity) - m_Count;
    }

    void CopyFrom(const Table& other)
    {
        if (other.IsShared())
            return;
        m_Entries = AllocateBlock(other.bucket_count());
        std::memcpy(static_cast<void*>(m_Entries), other.m_Entries, BlockSize(other.bucket_count()));
        m_Control = reinterpret_cast<uint8_t*>(m_Entries + other.bucket_count());
        m_UnitMask = other.m_UnitMask;
        m_Count = other.m_Count;
        m_FreeSlots = other.m_FreeSlots;
    }

    void FreeEntries()
    {
        if (!IsShared())
            FreeLabeled(m_Entries, m_Label);
    }

    Entry* m_Entries = SharedEmpty();
    uint8_t* m_Control = SharedEmptyControl();
    // The capacity less one, shifted up by kUnitShift (BucketMask() shifts it back): a find
    // masks the hash with it to its chain's first entry.
    uint32_t m_UnitMask = 0;
    uint32_t m_Count = 0;
    uint32_t m_FreeSlots = 0;
    MemLabelId m_Label = kMemHashMap;
};

template<typename T>
struct DefaultHash;
template<> struct DefaultHash<int32_t> { using type = IntHash; };
template<> struct DefaultHash<uint32_t> { using type = IntHash; };
template<> struct DefaultHash<const char*> { using type = ConstCharHash; };
template<typename T> struct DefaultHash<T*> { using type = PointerHash; };

template<typename T>
struct DefaultEqual { using type = std::equal_to<T>; };
template<> struct DefaultEqual<const char*> { using type = ConstCharEqual; };

// Maps whose values are pointer-sized start probing at hash >> 3, others at hash >> 2.
template<typename Value>
inline constexpr int kMapShift = sizeof(Value) == sizeof(void*) ? 3 : 2;
} // namespace hash_detail

template<typename Key, typename Value, typename Hash = typename hash_detail::DefaultHash<Key>::type,
         typename Equal = typename hash_detail::DefaultEqual<Key>::type, int Shift = hash_detail::kMapShift<Value>>
class hash_map : public hash_detail::Table<hash_detail::MapEntry<Key, Value>, Key, Hash, Equal, Shift>
{
    using Base = hash_detail::Table<hash_detail::MapEntry<Key, Value>, Key, Hash, Equal, Shift>;

public:
    using key_type = Key;
    using mapped_type = Value;
    using iterator = typename Base::iterator;
    using Base::Base;

    // Find-or-insert: an existing key keeps its value.
    std::pair<iterator, bool> insert(const Key& key, const Value& value) { return insert(key, value, Base::hash_of(key)); }
    // The same with the key's hash_of.
    std::pair<iterator, bool> insert(const Key& key, const Value& value, uint32_t hash)
    {
        auto [bucket, inserted] = this->InsertKey(key, hash);
        if (inserted)
            this->EntryAt(bucket).second = value;
        return {this->LiveIterator(bucket), inserted};
    }
    // Inserts or overwrites the key's value.
    void insert_or_assign(const Key& key, const Value& value) { insert(key, value).first->second = value; }
    Value& operator[](const Key& key)
    {
        auto [bucket, inserted] = this->InsertKey(key);
        Value& value = this->EntryAt(bucket).second;
        if (inserted)
            value = Value();
        return value;
    }
};

template<typename Key, typename Hash = typename hash_detail::DefaultHash<Key>::type,
         typename Equal = typename hash_detail::DefaultEqual<Key>::type, int Shift = 4>
class hash_set : public hash_detail::Table<hash_detail::SetEntry<Key>, Key, Hash, Equal, Shift>
{
    using Base = hash_detail::Table<hash_detail::SetEntry<Key>, Key, Hash, Equal, Shift>;

public:
    using key_type = Key;
    using iterator = typename Base::iterator;
    using Base::Base;

    std::pair<iterator, bool> insert(const Key& key)
    {
        auto [bucket, inserted] = this->InsertKey(key);
        return {this->LiveIterator(bucket), inserted};
    }
};
} // namespace core

using core::hash_map;
using core::hash_set;
