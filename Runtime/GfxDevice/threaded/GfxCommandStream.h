#pragma once
// The framing of the render command stream, shared by the client that writes it and the
// worker that reads it back in the same order:
//   - every command starts with its 32-bit id (10001 to 10220) at a multiple of 4; a first
//     word below 256 instead starts a one-range draw of the kept input, whose record is its
//     range alone, that word being the range's topology (GfxDrawInput.h);
//   - each value that follows takes a slot: the position rounded up to the value's
//     alignment (8 for pointers, 64-bit values and records holding them, else 4), its
//     size rounded up to 4; a bool or a byte therefore takes 4 bytes;
//   - a data block follows its command's fixed values by reference (an 8-aligned
//     pointer), in place (up to the stream's in-place limit: half the ring) or streamed
//     (a 32-bit length, then pieces of at most 4096 bytes, each submitted at once, so a
//     block larger than the ring passes through it).
// Because a reservation that does not fit before the end of the ring continues at its
// start, the reader must reserve exactly the slots the writer reserved.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Concurrency/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/threaded/GfxCommandList.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Math/Matrix4x4.h"

enum GfxCommand : int32_t
{
#define NUVRO_GFX_COMMAND_ID(name, id, ...) kGfxCmd_##name = id,
    NUVRO_GFX_COMMANDS(NUVRO_GFX_COMMAND_ID)
#undef NUVRO_GFX_COMMAND_ID
    kGfxCmdFirst = kGfxCmd_InvalidateState,
    kGfxCmdLast = kGfxCmd_AsyncUploadTimeSlicedUpdate,
};

class GfxCommandWriter;
class GfxCommandReader;

// An array that travels with its count: the count (a Count) in one slot, then the elements
// in one slot at the element's alignment. The writer takes the caller's elements; the
// reader gets a copy, since the slot is only 4- or 8-aligned.
template<typename T, typename Count = uint32_t>
struct GfxCountedArray
{
    const T* elements = nullptr;
    Count count = 0;
};

// A debug name: its length with the terminator (0 for none), then the bytes. The reader
// gets the name where it lies in the stream; one that does not end in its terminator
// breaks the stream.
struct GfxCommandName
{
    const char* text = nullptr;
};

// The values a command carries first (GfxCommandList.h). Each command's specialization
// is made in GfxCommandPayloads.h, where the value types are complete.
template<GfxCommand Id>
struct GfxCommandPayload;


// Streamed data blocks travel in pieces of at most this many bytes.
inline constexpr uint32_t kGfxStreamChunkSize = 4096;

constexpr uint32_t RoundUpToMultiple(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }
// The bytes from `position` to the next multiple of `alignment` (4 or 8, so a mask).
// Positions between values are multiples of 4, so a 4-aligned slot never pads and an
// 8-aligned one pads 0 or 4 bytes.
constexpr uint32_t SlotPadding(uint32_t position, uint32_t alignment)
{
    DebugAssert(alignment == 4 || alignment == 8);
    DebugAssert(position % 4 == 0);
    return (0u - position) & (alignment - 1) & ~3u;
}

// Commands that need not reach the render thread at once are published once this many
// bytes of them wait: a run of draws or state changes then costs one publish per batch. At
// 4 KiB (about 200 state commands) the render thread, which runs a state command slower than
// the main thread writes one, has less left to run at a finish than at 8 KiB.
inline constexpr uint32_t kGfxPublishBatchSize = 4096;
// A batched publish leaves the last bytes written this far from the render thread, so that
// it does not take lines of the ring the main thread is still filling: eight lines. A longer
// lag holds back commands that the render thread, quicker at a state command than the main
// thread at writing one, then waits for until the next batch.
inline constexpr uint32_t kGfxPublishLag = 512;
// The one-range draw's record has a batch and lag of its own: 2 KiB is 256 of its short
// records (the lag 64), so that the render thread starts on a frame's draws sooner and
// keeps closer behind them, while every other command keeps the larger batch, whose fewer
// publishes suit the render thread's slower run of state commands.
inline constexpr uint32_t kGfxDrawPublishBatchSize = 2048;
inline constexpr uint32_t kGfxDrawPublishLag = 512;
// The first batch after a submit, of either kind: the render thread, idle once it has run what
// the submit published, starts on the next commands after this many bytes instead of a batch.
inline constexpr uint32_t kGfxFirstPublishBatchSize = 1024;

// The slot alignment of a value: 8 for pointers, 64-bit values and records holding them,
// 4 for everything else (matrices are sixteen floats and need no more).
template<typename T>
struct GfxCommandSlot
{
    static constexpr uint32_t kAlignment = alignof(T) >= 8 && !std::is_same_v<T, Matrix4x4f> ? 8 : 4;
};

// The most bytes one plain value's slot takes from a position that is a multiple of 4.
template<typename T>
inline constexpr uint32_t kGfxSlotBound = (GfxCommandSlot<T>::kAlignment - 4) + RoundUpToMultiple(sizeof(T), 4);

// Where the slots of plain values lie from a start position whose remainder by 8 is
// `Lead` (0 or 4): each value's offset from the start, and the bytes all of them take.
// Only the remainder moves an 8-byte slot, so a command has two layouts, both known when
// it compiles.
template<uint32_t Lead, typename... Types>
struct GfxPlainLayout
{
    struct Offsets
    {
        uint32_t of[sizeof...(Types) + 1];
        uint32_t size;
    };
    static constexpr Offsets Compute()
    {
        Offsets offsets{};
        uint32_t position = Lead;
        uint32_t index = 0;
        ((position += SlotPadding(position, GfxCommandSlot<Types>::kAlignment), offsets.of[index++] = position - Lead,
             position += RoundUpToMultiple(sizeof(Types), 4)),
            ...);
        offsets.size = position - Lead;
        return offsets;
    }
    static constexpr Offsets kOffsets = Compute();
};

// A plain value in its slot; a bool travels as a 32-bit word (its slot's 4 bytes).
template<typename T>
inline void PutPlain(uint8_t* slot, const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        const uint32_t word = value ? 1u : 0u;
        std::memcpy(slot, &word, 4);
    }
    else
        std::memcpy(slot, &value, sizeof(T));
}
template<typename T>
inline T TakePlain(const uint8_t* slot)
{
    T value{};
    if constexpr (std::is_same_v<T, bool>)
    {
        uint32_t word = 0;
        std::memcpy(&word, slot, 4);
        value = word != 0;
    }
    else
        std::memcpy(&value, slot, sizeof(T));
    return value;
}
// Copies an array into its slot at `offset` bytes from a command that starts at stream
// position `start`, and returns the offset after the slot. Element by element, so that a
// few small elements (a draw's streams and ranges) are copied without a call.
template<typename T>
inline uint32_t PutArraySlot(uint8_t* room, uint32_t start, uint32_t offset, const T* elements, uint32_t count)
{
    offset += SlotPadding(start + offset, GfxCommandSlot<T>::kAlignment);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(room + offset + size_t(i) * sizeof(T), &elements[i], sizeof(T));
    return offset + RoundUpToMultiple(static_cast<uint32_t>(sizeof(T)) * count, 4);
}
// The most bytes an array's slot takes beyond its elements' bytes, from a multiple of 4.
template<typename T>
inline constexpr uint32_t kGfxArraySlotSlack = (GfxCommandSlot<T>::kAlignment - 4) + 3;
// Puts the values at their offsets in `Layout` and returns the bytes they took.
template<typename Layout, typename... Types, size_t... Index>
inline uint32_t PutPlainValues(uint8_t* room, std::index_sequence<Index...>, const Types&... values)
{
    (PutPlain(room + Layout::kOffsets.of[Index], values), ...);
    return Layout::kOffsets.size;
}

// An array a command carries after its values: `count` elements from `elements`.
template<typename T>
struct GfxArrayArgument
{
    const T* elements;
    uint32_t count;
};
template<typename T>
inline GfxArrayArgument<T> GfxArray(const T* elements, uint32_t count)
{
    return GfxArrayArgument<T>{elements, count};
}

// A writer asks for the ring's line this many bytes ahead of a command for writing, so
// that taking the line from the other thread's cache (which read it on the last lap)
// overlaps the commands before it instead of stalling the store that reaches it.
inline constexpr uint32_t kGfxWriteAhead = 2048;
// The hint for the line kGfxWriteAhead bytes past a command's room, which starts at the
// write position. Near the ring's end that address lies past the buffer: the hint never
// faults and nothing is read or written there, so it is given unchecked, one instruction
// on the path of every small command; the ring's first lines then go without a hint once
// a lap (8 MiB for the main ring). The address reaches the instruction as the room's
// register and a displacement, never as a pointer the code could dereference: the
// compiler is told of no byte there to read.
[[gnu::always_inline]] inline void PrefetchAheadOfRoom(const uint8_t* room)
{
#if defined(__x86_64__)
    asm volatile("prefetchw %c1(%0)" : : "r"(room), "i"(kGfxWriteAhead));
#else
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(room) + kGfxWriteAhead), 1);
#endif
}

// The hints for the kGfxWriteAhead bytes from `next`, the write position, all at once: for a
// writer that has waited for the reader to read up to there, whose processor may then have
// fetched the lines just past its last reads into its own cache (it reads ahead of a
// stream); asked back together, they do not stall the first store that reaches each of them
// one after another. Unchecked as PrefetchAheadOfRoom's, and for the same reason: each
// address is made in the instruction from `next`'s register and an offset.
inline void PrefetchWriteAheadOf(const uint8_t* next)
{
    for (uintptr_t offset = 0; offset < kGfxWriteAhead; offset += 64)
    {
#if defined(__x86_64__)
        asm volatile("prefetchw (%0,%1)" : : "r"(next), "r"(offset));
#else
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(next) + offset), 1);
#endif
    }
}

// Writes values into a stream in the command framing. The stream's write position is
// always a multiple of 4 between values.
class GfxCommandWriter
{
public:
    explicit GfxCommandWriter(ThreadedStreamBuffer& stream) : m_Stream(stream) {}

    // Reserves one slot of `size` bytes at `alignment` and returns where the value goes.
    [[gnu::always_inline]] void* ReserveSlot(uint32_t size, uint32_t alignment)
    {
        const uint32_t padding = SlotPadding(m_Stream.GetWritePosition(), alignment);
        uint8_t* slot = static_cast<uint8_t*>(m_Stream.ReserveWrite(padding + RoundUpToMultiple(size, 4)));
        return slot + padding;
    }
    // A command's id and the values it carries first, as its declaration lists them.
    template<GfxCommand Id, typename... Values>
    void WriteCommand(const Values&... values)
    {
        using Payload = GfxCommandPayload<Id>;
        static_assert(Payload::template Takes<Values...>(), "a command is written with the values its declaration lists, of the same types");
        // Everything before this command is whole, so the render thread may take it: the
        // room's test publishes a batch that is due, else the check here does.
        // A command of plain values that fits before the limit whole goes in without a
        // check per slot; its slots lie where the checked writes below would put them,
        // since none of those would wait or wrap.
        if constexpr (Payload::kPlain)
        {
            if (uint8_t* room = WholeCommandRoom(kGfxSlotBound<int32_t> + Payload::kPlainBound))
            {
                PrefetchAheadOfRoom(room);
                m_Stream.CommitWrite(PutIdAndPlainValues<Id>(room, m_Stream.GetWritePosition(), values...));
                return;
            }
        }
        else
            SubmitBatched();
        Write<int32_t>(Id);
        Payload::Write(*this, values...);
    }
    // A command of plain values followed by arrays, each in one slot at its element's
    // alignment: the layout of WriteCommand and then WriteArray for each. When all of it
    // fits before the limit it goes in whole, without a check per slot, and the room's
    // test publishes a batch that is due; written slot by slot, the batch is checked after
    // the command, which publishes what came before it too.
    template<GfxCommand Id, typename... Elements, typename... Values>
    void WriteCommandWithArrays(const std::tuple<GfxArrayArgument<Elements>...>& arrays, const Values&... values)
    {
        using Payload = GfxCommandPayload<Id>;
        static_assert(Payload::kPlain && Payload::template Takes<Values...>(), "a command is written with the values its declaration lists, of the same types");
        const uint64_t arrayBytes = std::apply([](const auto&... array) { return (uint64_t(0) + ... + (uint64_t(sizeof(*array.elements)) * array.count)); }, arrays);
        constexpr uint32_t kFixedBound = kGfxSlotBound<int32_t> + Payload::kPlainBound + (0u + ... + kGfxArraySlotSlack<Elements>);
        uint8_t* room = arrayBytes <= m_Stream.GetBufferSize() ? WholeCommandRoom(kFixedBound + static_cast<uint32_t>(arrayBytes)) : nullptr;
        if (room != nullptr)
        {
            const uint32_t start = m_Stream.GetWritePosition();
            PrefetchAheadOfRoom(room);
            uint32_t offset = PutIdAndPlainValues<Id>(room, start, values...);
            std::apply([&](const auto&... array) { ((offset = PutArraySlot(room, start, offset, array.elements, array.count)), ...); }, arrays);
            m_Stream.CommitWrite(offset);
        }
        else
        {
            WriteSlotBySlot<Id>(arrays, values...);
            SubmitBatched();
        }
    }
    template<typename T>
    void Write(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values travel in the stream");
        PutPlain(static_cast<uint8_t*>(ReserveSlot(sizeof(T), GfxCommandSlot<T>::kAlignment)), value);
    }
    // An array of `count` values in one slot at the element's alignment.
    template<typename T>
    void WriteArray(const T* values, uint32_t count)
    {
        const uint32_t size = static_cast<uint32_t>(sizeof(T)) * count;
        void* slot = ReserveSlot(size, GfxCommandSlot<T>::kAlignment);
        if (size > 0)
            std::memcpy(slot, values, size);
    }
    template<typename T, typename Count>
    void Write(const GfxCountedArray<T, Count>& array)
    {
        Write(array.count);
        WriteArray(array.elements, static_cast<uint32_t>(array.count));
    }
    void Write(const GfxCommandName& name)
    {
        const uint32_t length = name.text != nullptr ? static_cast<uint32_t>(std::strlen(name.text)) + 1 : 0;
        Write(length);
        WriteArray(name.text, length);
    }
    // A data block: by reference, in place or streamed (see the top of this file).
    void WriteBufferData(const void* data, uint32_t size, bool byReference);
    // Makes everything written so far visible to the reader and wakes it if it sleeps.
    void Submit() { m_Stream.PublishWrite(); }
    // Submits once a batch of written commands waits (kGfxPublishBatchSize); only between
    // whole commands.
    void SubmitBatched() { m_Stream.PublishWriteBatched(kGfxPublishBatchSize); }
    ThreadedStreamBuffer& GetStream() { return m_Stream; }

private:
    // Room for a command written whole; every room call on the stream passes the batch
    // SubmitBatched publishes, since the limit one call keeps serves the next.
    [[gnu::always_inline]] uint8_t* WholeCommandRoom(uint32_t size) { return m_Stream.GetWriteRoom(size, kGfxPublishBatchSize); }
    // Puts a command's id and plain values into `room`, which starts at stream position
    // `start`, in the layout of that position's remainder by 8; returns the bytes taken.
    template<GfxCommand Id, typename... Values>
    [[gnu::always_inline]] static uint32_t PutIdAndPlainValues(uint8_t* room, uint32_t start, const Values&... values)
    {
        DebugAssert(start % 4 == 0);
        const auto slots = std::make_index_sequence<sizeof...(Values) + 1>();
        const int32_t id = Id;
        return start % 8 == 0 ? PutPlainValues<GfxPlainLayout<0, int32_t, std::decay_t<Values>...>>(room, slots, id, values...)
                              : PutPlainValues<GfxPlainLayout<4, int32_t, std::decay_t<Values>...>>(room, slots, id, values...);
    }
    // Out of line, so that the whole command's path keeps its values in registers.
    template<GfxCommand Id, typename... Elements, typename... Values>
    [[gnu::noinline]] void WriteSlotBySlot(const std::tuple<GfxArrayArgument<Elements>...>& arrays, Values... values)
    {
        Write<int32_t>(Id);
        GfxCommandPayload<Id>::Write(*this, values...);
        std::apply([&](const auto&... array) { (WriteArray(array.elements, array.count), ...); }, arrays);
    }

    ThreadedStreamBuffer& m_Stream;
};

// Reads values back in the writer's order. A read-only stream that ends early (a
// truncated or malformed recording) marks the reader broken: every later read gives
// zeroed values and the run stops after the command.
class GfxCommandReader
{
public:
    explicit GfxCommandReader(ThreadedStreamBuffer& stream) : m_Stream(&stream) {}

    [[gnu::always_inline]] const void* ReserveSlot(uint32_t size, uint32_t alignment)
    {
        if (m_Broken)
            return nullptr;
        const uint32_t padding = SlotPadding(m_Stream->GetReadPosition(), alignment);
        const uint8_t* slot = static_cast<const uint8_t*>(m_Stream->ReserveRead(padding + RoundUpToMultiple(size, 4)));
        if (slot == nullptr)
        {
            m_Broken = true;
            return nullptr;
        }
        return slot + padding;
    }
    template<typename T>
    T Read()
    {
        const void* slot = ReserveSlot(sizeof(T), GfxCommandSlot<T>::kAlignment);
        return slot != nullptr ? TakePlain<T>(static_cast<const uint8_t*>(slot)) : T{};
    }
    // The array in place in the stream (null when broken); its alignment in memory is only
    // that of the slot, so callers copy elements that need more. A count whose bytes do not
    // fit in 32 bits breaks the reader.
    template<typename T>
    const T* ReadArrayInPlace(uint32_t count)
    {
        const uint64_t size = uint64_t(sizeof(T)) * count;
        if (size > UINT32_MAX)
        {
            m_Broken = true;
            return nullptr;
        }
        return static_cast<const T*>(ReserveSlot(static_cast<uint32_t>(size), GfxCommandSlot<T>::kAlignment));
    }
    // A copy of the array, empty when broken: nothing is allocated for a count the stream
    // does not hold.
    template<typename T>
    std::vector<T> ReadArrayCopy(uint32_t count)
    {
        const T* source = ReadArrayInPlace<T>(count);
        if (source == nullptr)
            return std::vector<T>();
        std::vector<T> values(count);
        if (count > 0)
            std::memcpy(static_cast<void*>(values.data()), source, sizeof(T) * count);
        return values;
    }
    // Two arrays in place, where ReadArrayInPlace for each would take them; taken without
    // a check per slot when both are there whole. False when the reader is broken.
    template<typename First, typename Second>
    [[gnu::always_inline]] bool ReadArraysInPlace(uint32_t firstCount, const First*& first, uint32_t secondCount, const Second*& second)
    {
        const uint64_t firstBytes = uint64_t(sizeof(First)) * firstCount;
        const uint64_t secondBytes = uint64_t(sizeof(Second)) * secondCount;
        constexpr uint32_t kSlack = kGfxArraySlotSlack<First> + kGfxArraySlotSlack<Second>;
        // Sizes no stream can hold go the checked way, which breaks the reader.
        const uint8_t* room = firstBytes + secondBytes <= UINT32_MAX / 2 ? GetReadRoom(kSlack + static_cast<uint32_t>(firstBytes + secondBytes)) : nullptr;
        if (room == nullptr)
        {
            first = ReadArrayInPlace<First>(firstCount);
            second = ReadArrayInPlace<Second>(secondCount);
            return !m_Broken;
        }
        const uint32_t start = m_Stream->GetReadPosition();
        uint32_t offset = SlotPadding(start, GfxCommandSlot<First>::kAlignment);
        first = reinterpret_cast<const First*>(room + offset);
        offset += RoundUpToMultiple(static_cast<uint32_t>(firstBytes), 4);
        offset += SlotPadding(start + offset, GfxCommandSlot<Second>::kAlignment);
        second = reinterpret_cast<const Second*>(room + offset);
        offset += RoundUpToMultiple(static_cast<uint32_t>(secondBytes), 4);
        m_Stream->CommitRead(offset);
        return true;
    }
    // The next `size` bytes when all of them are there (and the reader is whole).
    [[gnu::always_inline]] const uint8_t* GetReadRoom(uint32_t size) const { return m_Broken ? nullptr : m_Stream->GetReadRoom(size); }
    bool IsBroken() const { return m_Broken; }
    void MarkBroken() { m_Broken = true; }
    void Release() { m_Stream->PublishRead(); }
    ThreadedStreamBuffer& GetStream() { return *m_Stream; }

private:
    ThreadedStreamBuffer* m_Stream;
    bool m_Broken = false;
};

// How the reader takes one declared value: plain values as they are, counted arrays as a
// copy of their elements, names in place.
template<typename T>
struct GfxCommandValueReader
{
    using Value = T;
    static Value Read(GfxCommandReader& reader) { return reader.Read<T>(); }
};
template<typename T, typename Count>
struct GfxCommandValueReader<GfxCountedArray<T, Count>>
{
    using Value = std::vector<T>;
    static Value Read(GfxCommandReader& reader)
    {
        const Count count = reader.Read<Count>();
        return reader.ReadArrayCopy<T>(static_cast<uint32_t>(count));
    }
};
template<>
struct GfxCommandValueReader<GfxCommandName>
{
    using Value = const char*;
    static Value Read(GfxCommandReader& reader)
    {
        const uint32_t length = reader.Read<uint32_t>();
        const char* name = length > 0 ? reader.ReadArrayInPlace<char>(length) : nullptr;
        if (name != nullptr && name[length - 1] != '\0')
        {
            reader.MarkBroken();
            return nullptr;
        }
        return name;
    }
};

// Plain values are those that take one slot of their own size.
template<typename T>
struct GfxCommandIsPlain : std::true_type {};
template<typename T, typename Count>
struct GfxCommandIsPlain<GfxCountedArray<T, Count>> : std::false_type {};
template<>
struct GfxCommandIsPlain<GfxCommandName> : std::false_type {};
template<typename T>
constexpr uint32_t GfxCommandPlainBound()
{
    if constexpr (GfxCommandIsPlain<T>::value)
        return kGfxSlotBound<T>;
    else
        return 0;
}

// A command's leading values, written and read in their declared order.
template<typename... Types>
struct GfxCommandValues
{
    using Values = std::tuple<typename GfxCommandValueReader<Types>::Value...>;
    // Whether every value is a plain one (no counted array, no name), and the most bytes
    // their slots then take.
    static constexpr bool kPlain = (GfxCommandIsPlain<Types>::value && ...);
    static constexpr uint32_t kPlainBound = (0u + ... + GfxCommandPlainBound<Types>());
    // Whether arguments of these types are the declared values (count and types).
    template<typename... Arguments>
    static constexpr bool Takes()
    {
        if constexpr (sizeof...(Arguments) != sizeof...(Types))
            return false;
        else
            return (std::is_same_v<std::decay_t<Arguments>, Types> && ...);
    }
    static void Write(GfxCommandWriter& writer, const Types&... values) { (writer.Write(values), ...); }
    template<typename Layout, size_t... Index>
    static Values TakeAll(ThreadedStreamBuffer& stream, [[maybe_unused]] const uint8_t* room, std::index_sequence<Index...>)
    {
        Values values{TakePlain<Types>(room + Layout::kOffsets.of[Index])...};
        stream.CommitRead(Layout::kOffsets.size);
        return values;
    }
    // Plain values that are all there (at `room`, the stream's read position), taken
    // without a check per slot from the slots the checked reads would take.
    [[gnu::always_inline]] static Values TakeWhole(ThreadedStreamBuffer& stream, const uint8_t* room)
    {
        const uint32_t start = stream.GetReadPosition();
        DebugAssert(start % 4 == 0);
        if (start % 8 == 0)
            return TakeAll<GfxPlainLayout<0, Types...>>(stream, room, std::index_sequence_for<Types...>());
        return TakeAll<GfxPlainLayout<4, Types...>>(stream, room, std::index_sequence_for<Types...>());
    }
    // Braces read the values left to right. Plain values that are all there are taken
    // whole; that path goes inline into the caller, the checked one stays out of line.
    [[gnu::always_inline]] static Values Read(GfxCommandReader& reader)
    {
        if constexpr (kPlain && sizeof...(Types) > 0)
        {
            if (const uint8_t* room = reader.GetReadRoom(kPlainBound))
                return TakeWhole(reader.GetStream(), room);
        }
        return ReadSlotBySlot(reader);
    }
    // The same values read at the start of a command, before there is a reader for the
    // rest of it: the checked path reads through one of its own and sets `broken` when
    // the stream ended inside them. Taken whole, the values leave no reader behind.
    [[gnu::always_inline]] static Values ReadAtCommandStart(ThreadedStreamBuffer& stream, bool& broken)
    {
        if constexpr (sizeof...(Types) == 0)
            return Values{};
        else
        {
            if constexpr (kPlain)
            {
                if (const uint8_t* room = stream.GetReadRoom(kPlainBound))
                    return TakeWhole(stream, room);
            }
            GfxCommandReader reader(stream);
            Values values = ReadSlotBySlot(reader);
            broken = reader.IsBroken();
            return values;
        }
    }
    [[gnu::noinline]] static Values ReadSlotBySlot(GfxCommandReader& reader) { return Values{GfxCommandValueReader<Types>::Read(reader)...}; }
};

// The in-place limit of a stream: blocks above it are streamed. The ring's is half its
// capacity; growable and read-only streams have none.
inline uint32_t GetInPlaceLimit(const ThreadedStreamBuffer& stream) { return static_cast<uint32_t>(stream.GetMaxChunk()); }
