#pragma once
// The per-instance records of a playing controller. The compiled controller is shared
// and read-only; what changes while one instance plays lives here:
//   ControllerMemory     state-machine memories, layer weights and parameter values, a
//                        blob that copies into one block (saved states, the recorder);
//   ControllerWorkspace  scratch of the state-machine steps;
//   ControllerInput      the per-step input with one jump request per layer.
// All three are made from one constant and released together.

#include <cstdint>

#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/Controller/StateMachine.h"
#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
namespace animation
{
struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ParameterValueArray> m_Values;
    // Owned by the controller playable; cleared at creation.
    int32_t m_FirstEval = 0;
    bool m_PlayableFlag = false;

    template<typename Visitor>
    void VisitBlobPointers(Visitor& visitor) const
    {
        visitor.Elements(m_StateMachineCount, m_StateMachineMemory);
        visitor.Elements(m_LayerCount, m_LayerWeights);
        visitor.Pointer(m_Values);
    }
};

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspaces = nullptr;
    StateMachineOutput** m_StateMachineOutputs = nullptr;
    // One byte per boolean or trigger parameter (null when there is none): the triggers
    // the steps used; the controller playable clears it before each step.
    uint8_t* m_TriggerBuffer = nullptr;
    uint32_t m_TriggerBufferSize = 0;
    uint32_t m_StateMachineCount = 0;
    // As many entries as the largest motion-set count of the state machines (null for 0).
    int32_t* m_MotionSetBuffer = nullptr;
};

struct ControllerInput
{
    float m_Scale = 1.0f;
    // Set by the controller playable per step.
    const void* m_Source = nullptr;
    const void* m_Target = nullptr;
    // One per layer, all zero (no request); null without layers.
    StateMachineRequest* m_Requests = nullptr;
};

// The parameter values a constant describes, in one 64-byte aligned block: positions
// (0,0,0,0), rotations (0,0,0,1), scales (1,1,1,0), the rest 0. Each kind holds enough
// slots for the highest index its parameters use. Null when the allocator is exhausted.
ParameterValueArray* CreateParameterValues(const ValueArrayConstant& constant, memory::RuntimeBaseAllocator& allocator);
void DestroyParameterValues(ParameterValueArray* values, memory::RuntimeBaseAllocator& allocator);
// Element-wise over the smaller count of each kind.
void CopyParameterValues(const ParameterValueArray& source, ParameterValueArray& destination);

// Null when the allocator is exhausted (nothing is left allocated then).
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::RuntimeBaseAllocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::RuntimeBaseAllocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::RuntimeBaseAllocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::RuntimeBaseAllocator& allocator);
ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::RuntimeBaseAllocator& allocator);
void DestroyControllerInput(ControllerInput* input, memory::RuntimeBaseAllocator& allocator);

// Releases the one-layer, one-state controller an animator builds to play a lone motion:
// the blend tree of state 0 of state machine 0, that state and machine, layer 0, the
// parameter values and table, the layer and machine tables, then the constant. Null is
// accepted.
void DestroySingleStateControllerConstant(ControllerConstant* constant, memory::RuntimeBaseAllocator& allocator);

// A deep copy of the memory with everything it points at, in one block released with
// one Deallocate; `size` receives its bytes. Null when the allocator is exhausted.
ControllerMemory* CopyControllerMemory(const ControllerMemory& memory, memory::RuntimeBaseAllocator& allocator, size_t* size = nullptr);
} // namespace animation
} // namespace kolvex
