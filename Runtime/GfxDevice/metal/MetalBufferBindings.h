#pragma once
// The buffers bound to the compute, vertex and fragment stages, collected until the next
// draw or dispatch. Each stage keeps what it has bound at slots 0 to 30 and two dirty
// ranges (buffers changed, offsets changed); a flush sends one call per stage: an offset
// call when only one slot's offset moved, else one buffer call for one slot, else one
// ranged call over the whole dirty range, unchanged slots inside it included.
//
// Render thread only.

#include <cstdint>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/metal/MetalConstantBufferManager.h"

enum MetalBindingStage
{
    kMetalBindingCompute = 0,
    kMetalBindingVertex = 1,
    kMetalBindingFragment = 2,
    kMetalBindingStageCount = 3
};

// Where flushed bindings go; a stage whose encoder is missing keeps its dirty ranges.
struct MetalBindingTarget
{
    MTLRenderCommandEncoder* render = nullptr;
    MTLComputeCommandEncoder* compute = nullptr;
    // The offset-only calls exist on this system.
    bool offsetCalls = true;
};

class MetalBufferBindings : public MetalConstantBufferBinder
{
public:
    static constexpr int kSlotCount = 31;

    void SetTarget(const MetalBindingTarget& target) { m_Target = target; }
    void SetBufferBinding(int stage, int slot, const MTLBufferRef& buffer, uint32_t offset, bool flushNow);
    void FlushBufferBindings(int firstStage, int lastStage);
    // Forgets every binding (a new encoder or an invalidated state).
    void Clear();
    // Forgets one stage's bindings (its encoder is another one now).
    void ClearStage(int stage);
    void BindConstantBuffer(int stage, int slot, const MTLBufferRef& buffer, uint32_t offset) override { SetBufferBinding(stage, slot, buffer, offset, false); }

    const MTLBufferRef& GetBuffer(int stage, int slot) const { return m_Stages[stage].buffers[slot]; }
    uint32_t GetOffset(int stage, int slot) const { return m_Stages[stage].offsets[slot]; }
    bool IsClean(int stage) const { return m_Stages[stage].offsetsFirst < 0 && m_Stages[stage].buffersFirst < 0; }

private:
    struct Stage
    {
        MTLBufferRef buffers[kSlotCount];
        uint32_t offsets[kSlotCount] = {};
        int buffersFirst = -1, buffersLast = -1;
        int offsetsFirst = -1, offsetsLast = -1;
    };
    static void Widen(int& first, int& last, int slot);

    Stage m_Stages[kMetalBindingStageCount];
    MetalBindingTarget m_Target;
};

// Metal primitive of an engine topology (0 triangles, 1 strip, 2 quads, 3 lines, 4 line
// strip, 5 points): quads are drawn as triangles.
MTLPrimitiveType GetMetalPrimitiveType(int topology);
// Primitives drawn from `count` indices or vertices of a topology.
uint32_t CountMetalPrimitives(int topology, uint32_t count);
// Instances drawn: an instance count of 0 draws one; stereo instancing shifts by one.
uint32_t GetMetalInstanceCount(uint32_t instanceCount, int instanceShift);
