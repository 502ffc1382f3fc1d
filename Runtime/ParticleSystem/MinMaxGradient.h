#pragma once
// The animatable colour of the particle modules: a colour, a gradient, a random pick
// between two colours or two gradients, or a random colour out of one gradient.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Serialization/TransferFwd.h"

enum MinMaxGradientState : uint16_t
{
    kMMGColor = 0,
    kMMGGradient = 1,
    kMMGTwoColors = 2,
    kMMGTwoGradients = 3,
    kMMGRandomColor = 4,
};

// A float colour as bytes: each channel clamped to [0, 1], x 255 + 0.5, truncated.
uint32_t PackColor(const ColorRGBAf& color);
// Per byte lo + (((hi - lo) * w + 128) >> 8) with w = trunc(r * 255).
uint32_t BlendPackedColors(uint32_t lo, uint32_t hi, float r);
// Per byte x * y / 255 rounded to nearest.
uint32_t MultiplyPackedColors(uint32_t x, uint32_t y);

class MinMaxGradient
{
public:
    explicit MinMaxGradient(MemLabelId label = kMemParticles);
    MinMaxGradient(const MinMaxGradient& other);
    MinMaxGradient& operator=(const MinMaxGradient& other);
    ~MinMaxGradient();

    // Opaque white colours, existing gradients back to the default, then SetState.
    void Reset(MinMaxGradientState state);
    // Creates the gradients the state uses.
    void SetState(MinMaxGradientState state);
    MinMaxGradientState GetState() const { return static_cast<MinMaxGradientState>(minMaxState); }

    Gradient& GetOrCreateMaxGradient();
    Gradient& GetOrCreateMinGradient();
    const Gradient* GetMaxGradient() const { return maxGradient; }
    const Gradient* GetMinGradient() const { return minGradient; }

    // Packs the gradients the state evaluates: the max one into tables[0], for two
    // gradients the min one into tables[1]; other states leave the tables alone.
    void PrepareForEvaluation(OptimizedGradient tables[2]) const;

    // t the normalised time, r the caller's random value in [0, 1]; packed RGBA, red low.
    uint32_t Evaluate(float t, float r) const;

    // Serialized form (version 2): "minMaxState" UInt16, padding to 4, "minColor" and
    // "maxColor" ColorRGBA, "maxGradient" and "minGradient" Gradients (a default temporary
    // for a gradient the state does not use). Version 1 stored the colours as packed bytes.
    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags = 0) const;
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name);
    void TransferFastRead(StreamReadTransfer& transfer);
    void TransferWrite(StreamWriteTransfer& transfer) const;

    // Four particles at once: times and random factors in, packed colours out. The four
    // instances differ in whether the max and the min gradient are blended or stepped;
    // SelectEvaluateColor32x4 picks the one the gradients' own modes ask for.
    typedef void (*EvaluateColor32x4Function)(const MinMaxGradient& gradient, const float times[4], const float random[4],
                                              uint32_t out[4]);
    static void EvaluateColor32x4(const MinMaxGradient& gradient, const float times[4], const float random[4], uint32_t out[4]);
    static void EvaluateColor32x4MaxFixed(const MinMaxGradient& gradient, const float times[4], const float random[4],
                                          uint32_t out[4]);
    static void EvaluateColor32x4MinFixed(const MinMaxGradient& gradient, const float times[4], const float random[4],
                                          uint32_t out[4]);
    static void EvaluateColor32x4BothFixed(const MinMaxGradient& gradient, const float times[4], const float random[4],
                                           uint32_t out[4]);
    static EvaluateColor32x4Function SelectEvaluateColor32x4(const MinMaxGradient& gradient);

    // Members in their stored order; the kernels read them directly.
    MemLabelId label;
    Gradient* minGradient;
    Gradient* maxGradient;
    ColorRGBAf minColor;
    ColorRGBAf maxColor;
    uint16_t minMaxState;

private:
    Gradient* CreateGradient();
    void FreeGradient(Gradient*& gradient);
};
