#pragma once
// A colour ramp of up to eight colour keys and eight alpha keys on a 0..1 time axis,
// evaluated blended or as steps. Colour key i and alpha key i share entry i of m_Keys
// (r, g, b from the colour key, a from the alpha key) but not their times or counts.
// Key times are stored as 16-bit fractions: 0..65535 stands for 0..1.

#include <cstdint>

#include "Runtime/Math/Color.h"

class TypeTreeTransfer;
class CheckedReadTransfer;
class StreamReadTransfer;
class StreamWriteTransfer;

struct GradientColorKey
{
    ColorRGBAf color;
    float time;
};

struct GradientAlphaKey
{
    float alpha;
    float time;
};

enum GradientMode : int32_t
{
    kGradientModeBlend = 0,
    kGradientModeFixed = 1,
};

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    // Two white opaque keys at times 0 and 1 in each set, blend mode.
    Gradient();

    // Keys beyond eight are cut; times are clamped to 0..1; the keys come out sorted by
    // time, equal times in the given order. Fewer than two keys are padded to two.
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    ColorRGBAf Evaluate(float time) const;
    // Four times at once, blended or as steps whatever the gradient's own mode.
    static void EvaluateBlend4(const Gradient& gradient, const float times[4], ColorRGBAf out[4]);
    static void EvaluateFixed4(const Gradient& gradient, const float times[4], ColorRGBAf out[4]);
    // Four times at once, packed as ColorRGBA32::FromColorRGBAf does.
    static void Evaluate32x4(const Gradient& gradient, const float times[4], ColorRGBA32 out[4]);

    bool operator==(const Gradient& other) const;
    bool operator!=(const Gradient& other) const { return !(*this == other); }

    static uint16_t TimeToStored(float time);

    // Serialized form (version 2, 168 bytes): "key0".."key7" colours, "ctime0".."ctime7"
    // and "atime0".."atime7" UInt16 times, m_Mode, the two key counts, padding to 4.
    // Both reads repair key counts below two (and cap them at eight).
    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags = 0) const;
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name);
    void TransferFastRead(StreamReadTransfer& transfer);
    void TransferWrite(StreamWriteTransfer& transfer) const;

    ColorRGBAf m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    int32_t m_Mode;

private:
    static ColorRGBAf EvaluateInMode(const Gradient& gradient, float time, bool fixed);
};
static_assert(sizeof(Gradient) == 168, "gradients are copied into particle and line data as plain bytes");

// A gradient sampled at its key times, for particle code that reads colours without
// touching the keys.
struct OptimizedGradient
{
    static constexpr int kMaxEntries = 16;

    void Init(const Gradient& gradient);

    ColorRGBA32 colors[kMaxEntries];
    float times[kMaxEntries];
    float inverseTimeSteps[kMaxEntries];
    int32_t count;
};
