#pragma once
// The script class CullingGroup: the handle of an engine culling group, which reports
// per bounding sphere whether it became visible or changed distance band. The handle
// owns its group until Dispose; a group still held when the handle is finalised is
// reported and released by the engine. The engine hands each batch of state changes to
// the static SendEvents, which calls onStateChanged once per record.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

// One state change in the engine's 8-byte layout: the sphere's index, then its
// previous and current state bytes (bit 7 visible, bits 0..6 the distance band).
struct CullingGroupEvent
{
    int32_t m_Index;
    uint8_t m_PrevState;
    uint8_t m_ThisState;
    uint8_t m_Padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the engine passes events as 8-byte records");

class CullingGroup : public ScriptRuntime::Object
{
public:
    using StateChangeHandler = ScriptRuntime::Delegate<void(CullingGroupEvent)>;

    ~CullingGroup() override;

    // Frees the engine group; a second call raises ArgumentNullException "_nuvro_self".
    void Dispose();

    // The engine's group; 0 once disposed.
    intptr_t m_Ptr;
    // Empty stands for the null field.
    StateChangeHandler onStateChanged;

private:
    // Only the engine calls this, by name, with a batch it owns for the call.
    friend struct CullingGroupEngineEntry;
    static void SendEvents(Ref<CullingGroup> group, System::IntPtr events, int32_t count);
};
// Shows the handler's target to the collector.
void TraverseCullingGroup(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
} // namespace NuvroEngine
