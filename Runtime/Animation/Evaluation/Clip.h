#pragma once
// Runtime clip curves: a streamed part (cubic keys in time order), a dense part
// (samples at a fixed rate) and a constant part (one value per curve).
//
// Streamed data, in 32-bit words, is a sequence of frames:
//   time (float), key count n, then n keys of {curve index, a, b, c, d}
// where value(t) = a·u³ + b·u² + c·u + d with u = t - frame time. The sequence ends
// with a frame at +infinity holding no keys.
// Dense samples are frame-major: curve c of frame f sits at f × curve count + c.
// Sampled output lists the streamed curves, then the dense, then the constant ones.

#include <cstdint>

#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
struct StreamedClip
{
    CountedArray<uint32_t> data;
    uint32_t curveCount = 0;

    template<typename V>
    void VisitBlobPointers(V& v) const { v.Array(data); }
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    CountedArray<float> m_SampleArray;

    template<typename V>
    void VisitBlobPointers(V& v) const { v.Array(m_SampleArray); }
};

struct ConstantClip
{
    CountedArray<float> data;

    template<typename V>
    void VisitBlobPointers(V& v) const { v.Array(data); }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;

    template<typename V>
    void VisitBlobPointers(V& v) const
    {
        m_StreamedClip.VisitBlobPointers(v);
        m_DenseClip.VisitBlobPointers(v);
        m_ConstantClip.VisitBlobPointers(v);
    }
};

inline uint32_t GetClipCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.data.m_Count;
}

// Clip data read from a file is outside input: null when every frame, key and sample
// lies inside its arrays, else a message saying what is wrong.
const char* ValidateClip(const Clip& clip);
} // namespace kolvex
