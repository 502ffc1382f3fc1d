// Stream form of MinMaxCurve and MinMaxGradient, little-endian:
//   MinMaxCurve:    UInt16 minMaxState | 2 padding bytes | float scalar | float minScalar |
//                   AnimationCurve maxCurve | AnimationCurve minCurve
//   MinMaxGradient: UInt16 minMaxState | 2 padding bytes | ColorRGBA minColor (4 floats) |
//                   ColorRGBA maxColor | Gradient maxGradient (168) | Gradient minGradient
// Curves and gradients the state does not use are written as empty or default ones.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Takes the raw stored number, which may lie outside the enum; such a state counts as using no
// curve.
bool UsesMaxCurve(uint16_t state)
{
    return state == kMMCCurve || state == kMMCTwoCurves;
}

// Has to name the same states for which SetState creates the max gradient.
bool UsesMaxGradient(uint16_t state)
{
    return state == kMMGGradient || state == kMMGTwoGradients || state == kMMGRandomColor;
}

// A curve without keys counts as 0, so an old constant stored that way converts to 0.
float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}
}

// Only adds blocks. Curves that the state does not use are left as they are.
void MinMaxCurve::CreateBlocksForState()
{
    if (UsesMaxCurve(minMaxState))
        GetOrCreateMaxCurve();
    if (minMaxState == kMMCTwoCurves)
        GetOrCreateMinCurve();
}

// Fields must be described in the order and sizes that TransferWrite emits, because the checked
// read uses this tree to find its way through those bytes.
void MinMaxCurve::TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags) const
{
    // Stands in for a block that does not exist, so the tree has both curve fields in every state.
    const AnimationCurve empty;
    transfer.BeginField(name, "MinMaxCurve", this, metaFlags);
    transfer.SetVersion(2);
    transfer.TransferBasic("minMaxState", "UInt16", &minMaxState, 2);
    transfer.Align();
    transfer.TransferBasic("scalar", "float", &scalar, 4);
    transfer.TransferBasic("minScalar", "float", &minScalar, 4);
    (maxCurve != nullptr ? maxCurve->curve : empty).TransferTypeTree(transfer, "maxCurve");
    (minCurve != nullptr ? minCurve->curve : empty).TransferTypeTree(transfer, "minCurve");
    transfer.EndField();
}

void MinMaxCurve::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    // An absent field leaves the current value as it was, polynomial forms included.
    if (transfer.BeginField(name, "MinMaxCurve", nullptr, true) == kFieldAbsent)
        return;
    transfer.SetVersion(2);
    // The state comes first because it decides how the constants are interpreted and which curves
    // get a block.
    transfer.TransferBasic(minMaxState, "minMaxState", "UInt16");
    transfer.TransferBasic(scalar, "scalar", "float");
    transfer.TransferBasic(minScalar, "minScalar", "float");
    if (transfer.IsStoredVersionAtMost(1) && minMaxState == kMMCTwoConstants)
    {
        // Old two-constant values kept their constants in the curves' first keys.
        AnimationCurve storedMax, storedMin;
        storedMax.TransferCheckedRead(transfer, "maxCurve");
        storedMin.TransferCheckedRead(transfer, "minCurve");
        const float oldScalar = scalar;
        // Both first keys were factors of the one stored scalar: scalar 4 with first keys 0.5 and
        // 2 becomes min 2 and max 8. The minScalar read above is replaced.
        minScalar = FirstKeyValue(storedMin) * oldScalar;
        scalar = FirstKeyValue(storedMax) * oldScalar;
    }
    else
    {
        // Receives a curve the state does not use, so that reading it creates no block.
        AnimationCurve unused;
        (UsesMaxCurve(minMaxState) ? GetOrCreateMaxCurve() : unused).TransferCheckedRead(transfer, "maxCurve");
        AnimationCurve unusedMin;
        (minMaxState == kMMCTwoCurves ? GetOrCreateMinCurve() : unusedMin).TransferCheckedRead(transfer, "minCurve");
    }
    transfer.EndField();
    // The polynomial forms are not part of the stored data, so they are rebuilt here, once the
    // scalars and keys are final.
    BuildOptimizedCurves();
}

// Reads purely by position, without a type tree, so each step must mirror TransferWrite. Returns
// false for damaged or short input, in which case the value may be partly overwritten.
bool MinMaxCurve::TransferFastRead(StreamReadTransfer& transfer)
{
    minMaxState = transfer.Read<uint16_t>();
    transfer.Align();
    scalar = transfer.Read<float>();
    minScalar = transfer.Read<float>();
    AnimationCurve unused, unusedMin;
    // An unused curve is still read, into a temporary, because its bytes lie in the stream and
    // must be passed over.
    bool ok = (UsesMaxCurve(minMaxState) ? GetOrCreateMaxCurve() : unused).TransferFastRead(transfer);
    // After a failed max curve the min curve is not attempted, so the reader need not stand at the
    // end of the value.
    ok = ok && (minMaxState == kMMCTwoCurves ? GetOrCreateMinCurve() : unusedMin).TransferFastRead(transfer);
    // Runs after a failed read too, so the forms follow whatever keys were taken in.
    BuildOptimizedCurves();
    // The curve results say nothing about a header cut short; that shows only in the reader's own
    // flag.
    return ok && !transfer.HasFailed();
}

// Chooses by state, not by whether a block exists: a constant that still holds blocks from an
// earlier state writes two empty curves, 12 + 2 * 16 = 44 bytes.
void MinMaxCurve::TransferWrite(StreamWriteTransfer& transfer) const
{
    const AnimationCurve empty;
    transfer.Write<uint16_t>(minMaxState);
    transfer.Align();
    transfer.Write<float>(scalar);
    transfer.Write<float>(minScalar);
    (UsesMaxCurve(minMaxState) && maxCurve != nullptr ? maxCurve->curve : empty).TransferWrite(transfer);
    (minMaxState == kMMCTwoCurves && minCurve != nullptr ? minCurve->curve : empty).TransferWrite(transfer);
}

void MinMaxGradient::TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags) const
{
    // Fills in for a missing gradient so that both gradient fields are always described.
    const Gradient standIn;
    transfer.BeginField(name, "MinMaxGradient", this, metaFlags);
    transfer.SetVersion(2);
    transfer.TransferBasic("minMaxState", "UInt16", &minMaxState, 2);
    transfer.Align();
    ::TransferTypeTree(transfer, "minColor", minColor);
    ::TransferTypeTree(transfer, "maxColor", maxColor);
    (maxGradient != nullptr ? *maxGradient : standIn).TransferTypeTree(transfer, "maxGradient");
    (minGradient != nullptr ? *minGradient : standIn).TransferTypeTree(transfer, "minGradient");
    transfer.EndField();
}

void MinMaxGradient::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    if (transfer.BeginField(name, "MinMaxGradient", nullptr, true) == kFieldAbsent)
        return;
    transfer.SetVersion(2);
    transfer.TransferBasic(minMaxState, "minMaxState", "UInt16");
    if (transfer.IsStoredVersionAtMost(1))
    {
        // Preset to opaque white, which is what a colour missing from the old data keeps.
        ColorRGBA32 lo(255, 255, 255, 255), hi(255, 255, 255, 255);
        CheckedReadPackedColor(transfer, "minColor", lo);
        CheckedReadPackedColor(transfer, "maxColor", hi);
        // Maps a byte back to [0, 1], so 255 gives exactly 1 and 128 about 0.50196.
        minColor = ColorRGBAf(lo.r / 255.0f, lo.g / 255.0f, lo.b / 255.0f, lo.a / 255.0f);
        maxColor = ColorRGBAf(hi.r / 255.0f, hi.g / 255.0f, hi.b / 255.0f, hi.a / 255.0f);
    }
    else
    {
        ::TransferCheckedRead(transfer, "minColor", minColor);
        ::TransferCheckedRead(transfer, "maxColor", maxColor);
    }
    // Temporaries take the gradients the state does not use, and the object allocates nothing for
    // them.
    Gradient unusedMax, unusedMin;
    (UsesMaxGradient(minMaxState) ? GetOrCreateMaxGradient() : unusedMax).TransferCheckedRead(transfer, "maxGradient");
    (minMaxState == kMMGTwoGradients ? GetOrCreateMinGradient() : unusedMin).TransferCheckedRead(transfer, "minGradient");
    transfer.EndField();
}

// Returns no result; the caller has to ask the reader whether it failed.
void MinMaxGradient::TransferFastRead(StreamReadTransfer& transfer)
{
    minMaxState = transfer.Read<uint16_t>();
    transfer.Align();
    ::TransferFastRead(transfer, minColor);
    ::TransferFastRead(transfer, maxColor);
    Gradient unusedMax, unusedMin;
    (UsesMaxGradient(minMaxState) ? GetOrCreateMaxGradient() : unusedMax).TransferFastRead(transfer);
    (minMaxState == kMMGTwoGradients ? GetOrCreateMinGradient() : unusedMin).TransferFastRead(transfer);
}

// The size does not depend on the state: 4 bytes of state and padding, 32 of colours and 2 * 168
// of gradients make 372.
void MinMaxGradient::TransferWrite(StreamWriteTransfer& transfer) const
{
    const Gradient standIn;
    transfer.Write<uint16_t>(minMaxState);
    transfer.Align();
    ::TransferWrite(transfer, minColor);
    ::TransferWrite(transfer, maxColor);
    (UsesMaxGradient(minMaxState) && maxGradient != nullptr ? *maxGradient : standIn).TransferWrite(transfer);
    (minMaxState == kMMGTwoGradients && minGradient != nullptr ? *minGradient : standIn).TransferWrite(transfer);
}
