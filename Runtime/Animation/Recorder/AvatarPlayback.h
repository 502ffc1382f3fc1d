#pragma once
// AvatarPlayback: the recorder of one animator. Each recorded frame holds a copy of the
// animator's avatar evaluation memory, a copy of its controller memory (or none) and a
// time stamp; a seek finds the frame of a time and hands out its copies, which stay the
// recorder's.
//
// Capacity: -1 no recording prepared (recording only warns), 0 unbounded (frames are
// appended), n > 0 a ring of n frames that overwrites its oldest. Frame indices follow the
// ring: the successor of i is i + 1, wrapped to 0 at the capacity.

#include <cstdint>

#include "Runtime/Animation/RuntimeMemory.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace kolvex
{
struct AvatarEvalMemory;
namespace animation
{
struct ControllerMemory;
}

class AvatarPlayback
{
public:
    struct Frame
    {
        AvatarEvalMemory* avatarMemory = nullptr;
        animation::ControllerMemory* controllerMemory = nullptr;
        float time = 0;
    };

    explicit AvatarPlayback(MemLabelId label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Starts a recording of `capacity` frames (0: unbounded), dropping any frames held.
    void PrepareRecording(int32_t capacity);
    // Records one frame `step` seconds after the current one (the first at time 0).
    void RecordFrame(const AvatarEvalMemory& avatarMemory, const animation::ControllerMemory* controllerMemory, float step);
    // The time of the frame for time t (the last one not later than t, else the first),
    // which becomes current; 0 without frames, the outputs then left as they are.
    float SeekRecordedFrame(float time, AvatarEvalMemory*& avatarMemory, animation::ControllerMemory*& controllerMemory);
    // -1 without a current frame.
    float GetCurrentFrameTime() const;
    float GetLastFrameTime() const;
    void ClearRecordedFrames();

    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetFirstFrameIndex() const { return m_FirstFrame; }
    int32_t GetLastFrameIndex() const { return m_LastFrame; }
    int32_t GetCurrentFrameIndex() const { return m_CurrentFrame; }
    const dynamic_array<Frame>& GetFrames() const { return m_Frames; }

private:
    int32_t Successor(int32_t index) const;
    void FreeFrame(Frame& frame);

    dynamic_array<Frame> m_Frames;
    int32_t m_Capacity = -1;
    int32_t m_FirstFrame = -1;
    int32_t m_LastFrame = -1;
    int32_t m_CurrentFrame = -1;
    memory::HeapAllocator m_Allocator;
};
} // namespace kolvex
