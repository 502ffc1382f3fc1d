/*
 * Records copies of an animator's evaluation and controller memory with time stamps, and finds
 * them again by time. PrepareRecording sets the capacity, RecordFrame adds a frame after the
 * current one, and SeekRecordedFrame makes an earlier frame current. The first, last and current
 * indices are shared by these methods, and -1 means there is none. With a positive capacity the
 * slots form a ring, so the oldest frame need not be in slot 0, and walks go from first to last by
 * Successor.
 */
#include "Runtime/Animation/Recorder/AvatarPlayback.h"

#include "Runtime/Animation/Controller/ControllerMemory.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Logging/LogAssert.h"

namespace kolvex
{
AvatarPlayback::AvatarPlayback(MemLabelId label) : m_Frames(label), m_Allocator(label)
{
}

AvatarPlayback::~AvatarPlayback()
{
    ClearRecordedFrames();
}

// With a capacity of 3, the successor of 1 is 2 and that of 2 is 0. Without a bound nothing wraps.
int32_t AvatarPlayback::Successor(int32_t index) const
{
    const int32_t next = index + 1;
    return m_Capacity > 0 && next >= m_Capacity ? 0 : next;
}

void AvatarPlayback::FreeFrame(Frame& frame)
{
    memory::DeallocateIfNotNull(m_Allocator, frame.avatarMemory);
    memory::DeallocateIfNotNull(m_Allocator, frame.controllerMemory);
    // Leaves null pointers behind, so a slot that is freed again releases nothing twice.
    frame = Frame();
}

void AvatarPlayback::ClearRecordedFrames()
{
    for (Frame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
    m_FirstFrame = m_LastFrame = m_CurrentFrame = -1;
}

void AvatarPlayback::PrepareRecording(int32_t capacity)
{
    ClearRecordedFrames();
    m_Capacity = capacity < 0 ? 0 : capacity;
    // A ring gets its slots at once, empty, so that RecordFrame can free and overwrite a slot
    // without asking whether it was used.
    if (m_Capacity > 0)
        m_Frames.resize_initialized(size_t(m_Capacity), Frame());
}

void AvatarPlayback::RecordFrame(const AvatarEvalMemory& avatarMemory, const animation::ControllerMemory* controllerMemory, float step)
{
    if (m_Capacity < 0)
    {
        DebugStringToFile("Could not record Animator. Frame allocation has failed.", __FILE__, __LINE__, kLogModeScriptingWarning);
        return;
    }
    Frame frame;
    // Taken from the current frame before its slot can be overwritten; in a ring of one frame, old
    // and new share slot 0.
    frame.time = m_FirstFrame != -1 && m_CurrentFrame != -1 ? m_Frames[size_t(m_CurrentFrame)].time + step : 0.0f;
    frame.avatarMemory = NewRecord<AvatarEvalMemory>(m_Allocator);
    if (frame.avatarMemory != nullptr)
        *frame.avatarMemory = avatarMemory;
    if (controllerMemory != nullptr)
        frame.controllerMemory = animation::CopyControllerMemory(*controllerMemory, m_Allocator);

    const int32_t index = m_CurrentFrame == -1 ? 0 : Successor(m_CurrentFrame);
    // When the new frame lands on the oldest one, the next oldest becomes first: in a full ring of
    // 3 with first 0 and current 2, index is 0 and first moves to 1.
    if (m_FirstFrame == -1 || m_FirstFrame == index)
        m_FirstFrame = m_FirstFrame == -1 ? 0 : Successor(m_FirstFrame);
    m_LastFrame = m_CurrentFrame = index;
    if (m_Capacity > 0)
    {
        FreeFrame(m_Frames[size_t(index)]);
        m_Frames[size_t(index)] = frame;
    }
    else
        m_Frames.push_back(frame);
}

float AvatarPlayback::SeekRecordedFrame(float time, AvatarEvalMemory*& avatarMemory, animation::ControllerMemory*& controllerMemory)
{
    if (m_FirstFrame == -1)
        return 0;
    // Stands when no frame is later than the requested time.
    int32_t chosen = m_LastFrame;
    int32_t previous = -1;
    for (int32_t index = m_FirstFrame;; index = Successor(index))
    {
        if (m_Frames[size_t(index)].time > time)
        {
            // Without a previous frame, the time lies before the oldest one, which is then chosen.
            chosen = previous != -1 ? previous : index;
            break;
        }
        if (index == m_LastFrame)
            break;
        previous = index;
    }
    m_CurrentFrame = chosen;
    Frame& frame = m_Frames[size_t(chosen)];
    avatarMemory = frame.avatarMemory;
    controllerMemory = frame.controllerMemory;
    // The restored state machines start their states' motions at the next step.
    if (frame.controllerMemory != nullptr)
        for (uint32_t i = 0; i < frame.controllerMemory->m_StateMachineCount; ++i)
            if (animation::StateMachineMemory* machine = frame.controllerMemory->m_StateMachineMemory.Get()[i].Get())
                machine->m_ActivateAlways = true;
    return frame.time;
}

float AvatarPlayback::GetCurrentFrameTime() const
{
    return m_CurrentFrame != -1 ? m_Frames[size_t(m_CurrentFrame)].time : -1.0f;
}

float AvatarPlayback::GetLastFrameTime() const
{
    return m_CurrentFrame != -1 && m_LastFrame != -1 ? m_Frames[size_t(m_LastFrame)].time : -1.0f;
}
} // namespace kolvex
