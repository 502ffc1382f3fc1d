/*
 * Owns GUI style records and stand-alone states in one slot table and hands out integer handles to
 * them or to parts of a style. Styles are found by address through a map, states and views by
 * decoding a handle into slot, generation, kind and part. Freeing a slot raises its generation,
 * and that alone makes its earlier handles fail. The table is shared by all calls and has no lock.
 */
#include "Modules/IMGUI/GUIStyleHandles.h"

#include <memory>
#include <unordered_map>
#include <vector>

// A handle: bit 63 set, bits 32..62 the slot's generation, bits 28..31 the part index,
// bits 24..27 the kind, bits 0..23 the slot index plus one.
namespace
{
// The kind stops a handle from being read as the wrong type. Values must fit the four bits they
// get in the handle.
enum HandleKind : uint64_t
{
    kKindStateView = 2,
    kKindOffsetView = 3,
    kKindState = 4,
};

constexpr uint64_t kHandleBit = uint64_t(1) << 63;
// The index is stored plus one, so zero in these bits marks a value that names no slot.
constexpr uint64_t kSlotMask = (uint64_t(1) << 24) - 1;
constexpr uint64_t kGenerationMask = (uint64_t(1) << 31) - 1;

// Holds a style or a state, or neither while free. Both live on the heap, so their addresses stay
// the same when the slot vector grows.
struct Slot
{
    std::unique_ptr<GUIStyle> style;
    std::unique_ptr<GUIStyleState> state;
    uint64_t generation = 1;
};

struct HandleTable
{
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    // Holds styles only, since stand-alone states are reached by handle and not by address.
    std::unordered_map<const void*, uint32_t> slotOfStyle;
    int32_t live = 0;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

// For slot 0, generation 1 and the hover view (kind 2, part 1) the result is 0x8000000112000001.
intptr_t MakeHandle(uint32_t slot, uint64_t generation, HandleKind kind, uint64_t part)
{
    const uint64_t bits = kHandleBit | ((generation & kGenerationMask) << 32) | (part << 28) | (uint64_t(kind) << 24) | (uint64_t(slot) + 1);
    return intptr_t(bits);
}

struct Decoded
{
    // Points into the slot vector, so it must not be kept across a TakeSlot, which may move the
    // slots.
    Slot* slot;
    uint32_t index;
    HandleKind kind;
    int32_t part;
};

// The slot a handle names, when its generation still matches.
bool Decode(intptr_t handle, Decoded& out)
{
    // Unsigned, so that the shifts below don't drag the top bit along as a sign.
    const uint64_t bits = uint64_t(handle);
    if ((bits & kHandleBit) == 0 || (bits & kSlotMask) == 0)
        return false;
    const uint32_t index = uint32_t((bits & kSlotMask) - 1);
    HandleTable& table = Table();
    if (index >= table.slots.size())
        return false;
    Slot& slot = table.slots[index];
    // Both sides are masked because the slot counts in 64 bits while a handle carries only 31.
    if ((slot.generation & kGenerationMask) != ((bits >> 32) & kGenerationMask))
        return false;
    out = {&slot, index, HandleKind((bits >> 24) & 0xF), int32_t((bits >> 28) & 0xF)};
    return true;
}

// A reused slot keeps the generation FreeSlot raised. Adding a slot may reallocate the vector, so
// callers take their Slot reference only afterwards.
uint32_t TakeSlot()
{
    HandleTable& table = Table();
    ++table.live;
    if (!table.freeSlots.empty())
    {
        const uint32_t index = table.freeSlots.back();
        table.freeSlots.pop_back();
        return index;
    }
    table.slots.emplace_back();
    return uint32_t(table.slots.size() - 1);
}

// The map entry goes first, because its key is the address of the record about to be freed.
void FreeSlot(uint32_t index)
{
    HandleTable& table = Table();
    Slot& slot = table.slots[index];
    if (slot.style != nullptr)
        table.slotOfStyle.erase(slot.style.get());
    slot.style.reset();
    slot.state.reset();
    ++slot.generation;
    // A slot whose generation ran out is never reused, so an old handle cannot come back.
    if ((slot.generation & kGenerationMask) != 0)
        table.freeSlots.push_back(index);
    --table.live;
}

GUIStyle* AddStyle(std::unique_ptr<GUIStyle> style)
{
    const uint32_t index = TakeSlot();
    HandleTable& table = Table();
    Slot& slot = table.slots[index];
    slot.style = std::move(style);
    table.slotOfStyle[slot.style.get()] = index;
    return slot.style.get();
}

// The slot of a live record, or -1.
int64_t SlotOfStyle(const void* address)
{
    if (address == nullptr)
        return -1;
    const HandleTable& table = Table();
    auto found = table.slotOfStyle.find(address);
    return found != table.slotOfStyle.end() ? int64_t(found->second) : -1;
}
} // namespace

namespace GUIStyleHandles
{
GUIStyle* CreateStyle() { return AddStyle(std::make_unique<GUIStyle>()); }

GUIStyle* CopyStyle(const GUIStyle& source) { return AddStyle(std::make_unique<GUIStyle>(source)); }

void DestroyStyle(const void* address)
{
    const int64_t slot = SlotOfStyle(address);
    if (slot >= 0)
        FreeSlot(uint32_t(slot));
}

// The address is only looked up, never dereferenced, so a pointer to a destroyed record may be
// passed.
GUIStyle* FindStyle(const void* address)
{
    const int64_t slot = SlotOfStyle(address);
    return slot >= 0 ? Table().slots[size_t(slot)].style.get() : nullptr;
}

intptr_t GetStateView(const GUIStyle* style, int32_t index)
{
    const int64_t slot = SlotOfStyle(style);
    if (slot < 0 || index < 0 || index >= kGUIStyleStateCount)
        return 0;
    return MakeHandle(uint32_t(slot), Table().slots[size_t(slot)].generation, kKindStateView, uint64_t(index));
}

intptr_t GetOffsetView(const GUIStyle* style, int32_t index)
{
    const int64_t slot = SlotOfStyle(style);
    if (slot < 0 || index < 0 || index >= kGUIStyleOffsetCount)
        return 0;
    return MakeHandle(uint32_t(slot), Table().slots[size_t(slot)].generation, kKindOffsetView, uint64_t(index));
}

intptr_t CreateState()
{
    const uint32_t index = TakeSlot();
    Slot& slot = Table().slots[index];
    slot.state = std::make_unique<GUIStyleState>();
    return MakeHandle(index, slot.generation, kKindState, 0);
}

// The kind check comes first: a view of a style's state would otherwise free the whole style's
// slot.
void DestroyState(intptr_t handle)
{
    Decoded decoded;
    if (Decode(handle, decoded) && decoded.kind == kKindState && decoded.slot->state != nullptr)
        FreeSlot(decoded.index);
}

GUIStyleState* FindState(intptr_t handle)
{
    Decoded decoded;
    if (!Decode(handle, decoded))
        return nullptr;
    if (decoded.kind == kKindState)
        return decoded.slot->state.get();
    // A view resolves to a field inside the style itself, so writes through the pointer change the
    // style.
    if (decoded.kind == kKindStateView && decoded.slot->style != nullptr && decoded.part < kGUIStyleStateCount)
        return &(decoded.slot->style.get()->*kGUIStyleStates[decoded.part]);
    return nullptr;
}

RectOffset* FindOffset(intptr_t handle)
{
    Decoded decoded;
    if (!Decode(handle, decoded) || decoded.kind != kKindOffsetView || decoded.slot->style == nullptr)
        return nullptr;
    GUIStyle& style = *decoded.slot->style;
    // The order here gives the part index its meaning and must match the indices callers pass to
    // GetOffsetView.
    RectOffset* offsets[kGUIStyleOffsetCount] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    return decoded.part < kGUIStyleOffsetCount ? offsets[decoded.part] : nullptr;
}

bool IsHandle(intptr_t value) { return (uint64_t(value) & kHandleBit) != 0; }

int32_t GetLiveCount() { return Table().live; }
} // namespace GUIStyleHandles
