/*
 * Keeps a table of bound buffers per stage and turns changes to it into as few encoder calls as it
 * can. SetBufferBinding compares against the table, stores what differs and widens the stage's
 * dirty ranges; FlushBufferBindings sends the range and marks it clean. A slot that enters the
 * buffer range also enters the offset range, so the offset range covers both and alone tells
 * whether a stage has work. The table has to mirror the encoder, so it must be cleared when the
 * encoder changes, or equal bindings would be skipped. The free functions at the end work out draw
 * arguments.
 */
#include "Runtime/GfxDevice/metal/MetalBufferBindings.h"

#include <algorithm>

#include "Runtime/Logging/DebugAssert.h"

// A first of -1 means an empty range, and both ends are inclusive: 3 to 3 widened by 5 becomes 3
// to 5, and slot 4 then changes nothing.
void MetalBufferBindings::Widen(int& first, int& last, int slot)
{
    if (first < 0)
        first = last = slot;
    else
    {
        first = std::min(first, slot);
        last = std::max(last, slot);
    }
}

void MetalBufferBindings::SetBufferBinding(int stageIndex, int slot, const MTLBufferRef& buffer, uint32_t offset, bool flushNow)
{
    DebugAssert(stageIndex >= 0 && stageIndex < kMetalBindingStageCount);
    DebugAssert(slot >= 0 && slot < kSlotCount);
    Stage& stage = m_Stages[stageIndex];
    if (stage.buffers[slot] != buffer)
    {
        stage.buffers[slot] = buffer;
        stage.offsets[slot] = offset;
        Widen(stage.buffersFirst, stage.buffersLast, slot);
        // A buffer call carries the offset too, so the slot is marked in both ranges even if its
        // offset is the same. The flush relies on this.
        Widen(stage.offsetsFirst, stage.offsetsLast, slot);
        if (flushNow)
            FlushBufferBindings(stageIndex, stageIndex);
    }
    else if (stage.offsets[slot] != offset)
    {
        stage.offsets[slot] = offset;
        Widen(stage.offsetsFirst, stage.offsetsLast, slot);
        // With no buffer change pending the offset goes out at once, even without flushNow, while
        // the range is still one slot and the offset call can serve. Otherwise it waits and joins
        // the pending range.
        if (stage.buffersFirst < 0 || flushNow)
            FlushBufferBindings(stageIndex, stageIndex);
    }
    else if (flushNow)
        FlushBufferBindings(stageIndex, stageIndex);
}

void MetalBufferBindings::FlushBufferBindings(int firstStage, int lastStage)
{
    // Stages outside 0 to 2 are clamped away, so a caller may pass a wider span.
    for (int stageIndex = std::max(firstStage, 0); stageIndex <= std::min(lastStage, int(kMetalBindingFragment)); ++stageIndex)
    {
        Stage& stage = m_Stages[stageIndex];
        if (stage.offsetsFirst < 0)
            continue;
        MTLRenderCommandEncoder* render = m_Target.render;
        MTLComputeCommandEncoder* compute = m_Target.compute;
        // Skips before the ranges are reset, so the changes wait until a target with this encoder
        // is set and flushed.
        if (stageIndex == kMetalBindingCompute ? compute == nullptr : render == nullptr)
            continue;
        const uint32_t first = uint32_t(stage.offsetsFirst);
        const uint32_t count = uint32_t(stage.offsetsLast - stage.offsetsFirst + 1);
        // Metal's offset calls need a buffer already bound at the index, which holds only when no
        // buffer change is pending.
        if (count == 1 && stage.buffersFirst < 0 && m_Target.offsetCalls)
        {
            if (stageIndex == kMetalBindingCompute)
                compute->setBufferOffset(stage.offsets[first], first);
            else if (stageIndex == kMetalBindingVertex)
                render->setVertexBufferOffset(stage.offsets[first], first);
            else
                render->setFragmentBufferOffset(stage.offsets[first], first);
        }
        else if (count == 1)
        {
            if (stageIndex == kMetalBindingCompute)
                compute->setBuffer(stage.buffers[first], stage.offsets[first], first);
            else if (stageIndex == kMetalBindingVertex)
                render->setVertexBuffer(stage.buffers[first], stage.offsets[first], first);
            else
                render->setFragmentBuffer(stage.buffers[first], stage.offsets[first], first);
        }
        else
        {
            // The arrays start at the first dirty slot, matching the range's location. Clean slots
            // in between are sent again from the table with the values they already have.
            const MTLRange range{first, count};
            if (stageIndex == kMetalBindingCompute)
                compute->setBuffers(stage.buffers + first, stage.offsets + first, range);
            else if (stageIndex == kMetalBindingVertex)
                render->setVertexBuffers(stage.buffers + first, stage.offsets + first, range);
            else
                render->setFragmentBuffers(stage.buffers + first, stage.offsets + first, range);
        }
        stage.buffersFirst = stage.buffersLast = stage.offsetsFirst = stage.offsetsLast = -1;
    }
}

// Pending changes are dropped along with the bindings, since the ranges go back to -1 as well.
void MetalBufferBindings::Clear()
{
    for (Stage& stage : m_Stages)
        stage = Stage();
}

void MetalBufferBindings::ClearStage(int stage)
{
    if (stage >= 0 && stage < kMetalBindingStageCount)
        m_Stages[stage] = Stage();
}

// Topologies 0 and 2 and unknown values end up as triangles.
MTLPrimitiveType GetMetalPrimitiveType(int topology)
{
    switch (topology)
    {
    case 1: return MTLPrimitiveTypeTriangleStrip;
    case 3: return MTLPrimitiveTypeLine;
    case 4: return MTLPrimitiveTypeLineStrip;
    case 5: return MTLPrimitiveTypePoint;
    default: return MTLPrimitiveTypeTriangle;
    }
}

uint32_t CountMetalPrimitives(int topology, uint32_t count)
{
    switch (topology)
    {
    case 0: return count / 3;
    // The test keeps the unsigned subtraction from wrapping when there are fewer than 3 vertices.
    case 1: return count > 2 ? count - 2 : 0;
    // Two triangles per four vertices, with the lowest bit cleared to drop half a quad: 6 / 2 = 3
    // becomes 2, and 8 gives 4.
    case 2: return (count / 2) & ~1u;
    case 3: return count / 2;
    case 4: return count > 1 ? count - 1 : 0;
    case 5: return count;
    default: return 0;
    }
}

// The count is raised to 1 before the shift, so 0 with a shift of 1 still draws 2.
uint32_t GetMetalInstanceCount(uint32_t instanceCount, int instanceShift)
{
    return std::max(instanceCount, 1u) << instanceShift;
}
