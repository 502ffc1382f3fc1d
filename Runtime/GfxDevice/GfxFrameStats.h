#pragma once
// The device's frame statistics record: draw counters filled by the backends, the
// client's own counters, fixed display figures and the render-time accounting.

#include <cstdint>

inline constexpr int kGfxDrawCounterCount = 24;
inline constexpr int kGfxExtraCounterCount = 16;
inline constexpr int kGfxDisplayFigureCount = 7;

enum GfxDrawCounter : int
{
    kGfxStatDrawCalls = 0,
    kGfxStatBatches = 1,
    kGfxStatTriangles = 2,
    kGfxStatVertices = 3,
    kGfxStatSetPassCalls = 4,
    kGfxStatRenderTargetChanges = 5,
};

// Extra counters: buffer uploads of vertex and index data, counted and summed.
enum GfxUploadCounter : int
{
    kGfxStatVertexBufferUploads = 0,
    kGfxStatVertexBufferUploadBytes = 1,
    kGfxStatIndexBufferUploads = 2,
    kGfxStatIndexBufferUploadBytes = 3,
};

class GfxFrameStats
{
public:
    GfxFrameStats();

    // Zeroes both counter blocks, the client counters and the timing (not the display
    // figures). A record nothing has written to since it was last zeroed is left alone.
    void ResetFull();
    // Zeroes only the client counters and the accumulated render time.
    void ResetClient();
    void BeginFrame(double nowSeconds);
    void EndFrame(double nowSeconds);
    // Takes time the thread spent waiting for the other one out of the accumulated time.
    void SubtractWaitTime(double seconds) { m_Written = true; m_RenderTime -= float(seconds); }
    // Both counter blocks, the draw counters and the timing value.
    void CopyDrawStats(const GfxFrameStats& from);
    // The client counters and the accumulated render time.
    void CopyClientStats(const GfxFrameStats& from);

    void AddSetPassCall() { m_Written = true; ++m_DrawCounters[kGfxStatSetPassCalls]; }
    uint32_t GetDrawCounter(int index) const { return m_DrawCounters[index]; }
    void SetDrawCounter(int index, uint32_t value) { m_Written = true; m_DrawCounters[index] = value; }
    // The writable counters count as written once handed out.
    uint32_t& ExtraCounter(int index) { m_Written = true; return m_ExtraCounters[index]; }
    uint64_t& ClientCounter(int index) { m_Written = true; return m_ClientCounters[index]; }
    uint32_t GetDisplayFigure(int index) const { return m_DisplayFigures[index]; }
    float GetRenderTime() const { return m_RenderTime; }
    bool IsTimingActive() const { return m_TimingActive; }
    uint32_t& TimingValue() { m_Written = true; return m_TimingValue; }
    // Whether anything ResetFull would zero may be non-zero.
    bool IsWritten() const { return m_Written; }

private:
    uint32_t m_DrawCounters[kGfxDrawCounterCount];
    uint64_t m_ClientCounters[3];
    uint32_t m_DisplayFigures[kGfxDisplayFigureCount];
    uint32_t m_ExtraCounters[kGfxExtraCounterCount];
    double m_StartTime;
    float m_RenderTime;
    uint32_t m_TimingValue;
    bool m_TimingActive;
    // Whether anything ResetFull zeroes may be non-zero.
    bool m_Written;
};
