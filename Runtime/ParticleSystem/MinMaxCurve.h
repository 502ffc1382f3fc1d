#pragma once
// The animatable float of the particle modules: a constant, a curve times a multiplier,
// a random pick between two curves or between two constants. Curves of at most three
// keys spanning [0, 1] also keep a two-segment cubic form with the multiplier folded in,
// so four-lane kernels evaluate them without a key search.

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Serialization/TransferFwd.h"

enum MinMaxCurveState : uint16_t
{
    kMMCScalar = 0,
    kMMCCurve = 1,
    kMMCTwoCurves = 2,
    kMMCTwoConstants = 3,
};

// Two cubic segments, value = ((a u + b) u + c) u + d; segment 0 in u = t up to
// timeValue, segment 1 in u = t - timeValue after it.
struct OptimizedPolynomialCurve
{
    float segments[2][4];
    float timeValue;

    // False (and the form untouched) for curves with more than three keys, weighted
    // keys, or a first or last key off 0 or 1 by more than 1e-4.
    bool BuildFromCurve(const AnimationCurve& curve, float scale);
    // Horner's rule with separately rounded steps; a time equal to timeValue takes segment 0.
    float Evaluate(float t) const;
    static bool IsCurveOptimizable(const AnimationCurve& curve);
};

// One heap block per curve, 16-byte aligned so that coefficient rows load as vectors.
struct alignas(16) CurveBlock
{
    AnimationCurve curve;
    OptimizedPolynomialCurve polynomial;
};

class MinMaxCurve
{
public:
    explicit MinMaxCurve(MemLabelId label = kMemParticles);
    MinMaxCurve(const MinMaxCurve& other);
    MinMaxCurve& operator=(const MinMaxCurve& other);
    ~MinMaxCurve();

    // Mode and both scalars set; existing curves set flat, curve modes get the ramp
    // 0 -> 1 (so the value rises from 0 to `value`). Returns the new optimized flag.
    bool Reset(MinMaxCurveState state, float value);

    MinMaxCurveState GetState() const { return static_cast<MinMaxCurveState>(minMaxState); }
    bool IsOptimized() const { return (flags & kOptimizedFlag) != 0; }
    float GetScalar() const { return scalar; }
    float GetMinScalar() const { return minScalar; }
    // Setters rebuild the optimized flag, as every change of state, scalar or keys must.
    void SetScalar(float value);
    void SetMinScalar(float value);
    void SetState(MinMaxCurveState state);

    AnimationCurve& GetOrCreateMaxCurve();
    AnimationCurve& GetOrCreateMinCurve();
    const CurveBlock* GetMaxBlock() const { return maxCurve; }
    const CurveBlock* GetMinBlock() const { return minCurve; }
    const OptimizedPolynomialCurve& GetMaxPolynomial() const { return maxCurve->polynomial; }
    const OptimizedPolynomialCurve& GetMinPolynomial() const { return minCurve->polynomial; }

    // Stores and returns whether the optimized forms of every curve the state uses are valid.
    bool BuildOptimizedCurves();
    // Emission rates: scalars below zero become 0, above 1e7 become 1e7.
    void ClampNonNegative();
    // Drops the curves' keys; a curve mode continues with flat curves of its scalars.
    void ReleaseCurves();

    // t the normalised time, r the caller's random value in [0, 1].
    float Evaluate(float t, float r) const;

    // Serialized form (version 2): "minMaxState" UInt16, padding to 4, "scalar",
    // "minScalar", "maxCurve" and "minCurve" AnimationCurves; a curve the state does not
    // use goes through an empty temporary. Version 1 data of two constants keeps its
    // constants in the curves' first keys. Every read rebuilds the optimized flag.
    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags = 0) const;
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name);
    // False when the curves do not fit the stream.
    bool TransferFastRead(StreamReadTransfer& transfer);
    void TransferWrite(StreamWriteTransfer& transfer) const;
    // The remapping pass: creates the curve blocks the state uses.
    void CreateBlocksForState();

    // Members in their stored order; the kernels read them directly.
    MemLabelId label;
    uint16_t minMaxState;
    uint8_t flags;
    float minScalar;
    float scalar;
    CurveBlock* minCurve;
    CurveBlock* maxCurve;

    static constexpr uint8_t kOptimizedFlag = 1;

private:
    CurveBlock* CreateBlock(float flatScalar);
    void FreeBlock(CurveBlock*& block);
    void StoreOptimized(bool optimized);
};

// Sets the curve to the two keys (0, v) and (1, v).
void SetCurveFlat(AnimationCurve& curve, float value);
// Sets the curve to the ramp from (0, 0) to (1, 1).
void SetCurveRamp(AnimationCurve& curve);
