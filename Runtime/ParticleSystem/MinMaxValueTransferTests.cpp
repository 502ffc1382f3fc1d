/*
 * Checks that curves and gradients survive being stored, both through the fast positional read and
 * through the checked read that follows a type tree. Written produces the bytes of a value, and
 * CheckedRead wraps the value in a holder object and reads it back through a tree that the test
 * describes. Current data takes its tree from the value itself. Version 1 data is written by hand,
 * field by field, so the bytes and the described tree must be kept in step. Damaged input is
 * covered for curves, which must report failure.
 */
#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Copies the bytes out, because the writer that holds them ends with this function.
template<typename Value>
dynamic_array<uint8_t> Written(const Value& value)
{
    StreamWriteTransfer writer;
    value.TransferWrite(writer);
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

// Reads the field "m_Value" of a holder whose stored tree `describe` builds.
template<typename Value, typename Describe>
void CheckedRead(Value& value, Describe describe, const dynamic_array<uint8_t>& bytes)
{
    TypeTree tree;
    {
        // The inner scope ends the builder before the finished tree is handed to the reader.
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Holder", nullptr, 0);
        describe(build);
        build.EndField();
    }
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    // Opens the holder just as the tree was built; m_Value is looked up inside it.
    transfer.BeginField("Base", "Holder", nullptr, false);
    value.TransferCheckedRead(transfer, "m_Value");
    transfer.EndField();
    // A tree that describes more than the bytes hold would run past the end and show up here.
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
}
}

TEST(MinMaxValueTransfer, CurvesRoundTripAndRebuildTheirForm)
{
    MinMaxCurve curve;
    curve.Reset(kMMCTwoCurves, 3.0f);
    // Three plain keys that end at time 1 still fit the polynomial form, which the read is
    // expected to rebuild.
    const Keyframe keys[3] = {Keyframe(0, 1), Keyframe(0.5f, 2), Keyframe(1, 0)};
    curve.GetOrCreateMaxCurve().AssignKeys(keys, keys + 3);
    curve.BuildOptimizedCurves();
    dynamic_array<uint8_t> bytes = Written(curve);
    EXPECT_EQ(bytes[2], 0u); // padding after the state
    StreamReadTransfer reader(bytes.data(), bytes.size());
    MinMaxCurve back;
    ASSERT_TRUE(back.TransferFastRead(reader));
    // The whole value was consumed, so data stored behind it would start at the right place.
    EXPECT_EQ(reader.GetPosition(), bytes.size());
    EXPECT_EQ(back.GetState(), kMMCTwoCurves);
    EXPECT_TRUE(back.IsOptimized());
    EXPECT_EQ(back.GetMaxBlock()->curve, curve.GetMaxBlock()->curve);
    // Exact equality is fair: both sides build their polynomials from identical keys and scalars.
    // The times cover both segments and the split at 0.5.
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f})
        EXPECT_EQ(back.Evaluate(t, 0.3f), curve.Evaluate(t, 0.3f)) << t;

    // A constant writes empty curves and reads without creating blocks.
    MinMaxCurve constant;
    constant.Reset(kMMCTwoConstants, 4.0f);
    bytes = Written(constant);
    EXPECT_EQ(bytes.size(), 12u + 2 * 16u); // header, then two empty curves
    StreamReadTransfer constantReader(bytes.data(), bytes.size());
    MinMaxCurve constantBack;
    ASSERT_TRUE(constantBack.TransferFastRead(constantReader));
    EXPECT_EQ(constantBack.GetMaxBlock(), nullptr);
    EXPECT_EQ(constantBack.GetScalar(), 4.0f);
}

TEST(MinMaxValueTransfer, TruncatedCurvesFailWithoutACrash)
{
    MinMaxCurve curve;
    curve.Reset(kMMCCurve, 1.0f);
    dynamic_array<uint8_t> bytes = Written(curve);
    // The cuts fall in the padding after the state, inside the max curve's key count, and one byte
    // before the end.
    for (size_t cut : {size_t(3), size_t(13), bytes.size() - 1})
    {
        StreamReadTransfer reader(bytes.data(), cut);
        MinMaxCurve back;
        EXPECT_FALSE(back.TransferFastRead(reader)) << cut;
    }
    // A key count far beyond the bytes is refused before anything is allocated.
    bytes[12] = 0xFF;
    bytes[13] = 0xFF;
    bytes[14] = 0xFF;
    bytes[15] = 0x7F;
    // Read as little-endian, bytes 12 to 15 now hold 0x7FFFFFFF, the largest positive 32-bit
    // signed count. They follow directly on the 12-byte header.
    StreamReadTransfer reader(bytes.data(), bytes.size());
    MinMaxCurve back;
    EXPECT_FALSE(back.TransferFastRead(reader));
}

TEST(MinMaxValueTransfer, VersionOneTwoConstantsKeepTheirValuesInTheFirstKeys)
{
    // Stored: TwoConstants, scalar 4, "minCurve" first key 0.5, "maxCurve" first key 2.
    AnimationCurve storedMax, storedMin;
    storedMax.AppendKey(Keyframe(0, 2.0f));
    storedMin.AppendKey(Keyframe(0, 0.5f));
    StreamWriteTransfer writer;
    writer.Write<uint16_t>(kMMCTwoConstants);
    writer.Align();
    writer.Write<float>(4.0f);
    // A minScalar of 1 that conversion has to replace; if it were kept, the expected 2 below would
    // fail.
    writer.Write<float>(1.0f);
    storedMax.TransferWrite(writer);
    storedMin.TransferWrite(writer);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    MinMaxCurve curve;
    CheckedRead(
        curve,
        [&](TypeTreeTransfer& build) {
            // Same names and order as the bytes above, but marked version 1, which is what selects
            // the conversion. The null addresses are enough because only the layout is being
            // described.
            build.BeginField("m_Value", "MinMaxCurve", nullptr, 0);
            build.SetVersion(1);
            build.TransferBasic("minMaxState", "UInt16", nullptr, 2);
            build.Align();
            build.TransferBasic("scalar", "float", nullptr, 4);
            build.TransferBasic("minScalar", "float", nullptr, 4);
            storedMax.TransferTypeTree(build, "maxCurve");
            storedMin.TransferTypeTree(build, "minCurve");
            build.EndField();
        },
        bytes);
    EXPECT_EQ(curve.GetState(), kMMCTwoConstants);
    // 0.5 x 4 for the min and 2 x 4 for the max.
    EXPECT_EQ(curve.GetMinScalar(), 2.0f);
    EXPECT_EQ(curve.GetScalar(), 8.0f);
}

TEST(MinMaxValueTransfer, CurrentCurvesReadThroughTheirTypeTree)
{
    MinMaxCurve curve;
    curve.Reset(kMMCCurve, 6.0f);
    const dynamic_array<uint8_t> bytes = Written(curve);
    MinMaxCurve back;
    // Tree and bytes come from two different methods of the same curve, so this fails if
    // TransferTypeTree and TransferWrite disagree on the layout.
    CheckedRead(back, [&](TypeTreeTransfer& build) { curve.TransferTypeTree(build, "m_Value"); }, bytes);
    EXPECT_EQ(back.GetState(), kMMCCurve);
    EXPECT_TRUE(back.IsOptimized());
    // The ramp gives 0.5 at half time, times the multiplier 6.
    EXPECT_FLOAT_EQ(back.Evaluate(0.5f, 0.0f), 3.0f);
}

TEST(MinMaxValueTransfer, GradientsRoundTripAndOldColoursArePackedBytes)
{
    MinMaxGradient gradient;
    gradient.Reset(kMMGTwoGradients);
    gradient.minColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    gradient.GetOrCreateMaxGradient().m_Mode = kGradientModeFixed;
    dynamic_array<uint8_t> bytes = Written(gradient);
    // State with padding, two colours of four floats each, and two gradients of fixed size.
    EXPECT_EQ(bytes.size(), 4u + 32u + 2 * 168u);
    StreamReadTransfer reader(bytes.data(), bytes.size());
    MinMaxGradient back;
    back.TransferFastRead(reader);
    // The gradient's fast read returns nothing, so success is asked of the reader.
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(back.GetState(), kMMGTwoGradients);
    // Colours are stored as floats, so they return exactly, without rounding to bytes.
    EXPECT_EQ(back.minColor, gradient.minColor);
    EXPECT_EQ(back.GetMaxGradient()->m_Mode, kGradientModeFixed);

    // Version 1: colours as four bytes; a colour missing from the data reads opaque white.
    StreamWriteTransfer writer;
    writer.Write<uint16_t>(kMMGTwoColors);
    writer.Align();
    TransferWrite(writer, ColorRGBA32(255, 128, 0, 255));
    const dynamic_array<uint8_t> old(writer.GetData().begin(), writer.GetData().end());
    MinMaxGradient converted;
    // Transparent black differs from the white a new object starts with, so the white expected at
    // the end must have been set by the read.
    converted.maxColor = ColorRGBAf(0, 0, 0, 0);
    CheckedRead(
        converted,
        [&](TypeTreeTransfer& build) {
            build.BeginField("m_Value", "MinMaxGradient", nullptr, 0);
            build.SetVersion(1);
            build.TransferBasic("minMaxState", "UInt16", nullptr, 2);
            build.Align();
            // Supplies the packed type for the tree; the colour that is read comes from the bytes
            // in old. No maxColor or gradient is described, which makes those fields absent.
            const ColorRGBA32 packed(0, 0, 0, 0);
            TransferTypeTree(build, "minColor", packed);
            build.EndField();
        },
        old);
    EXPECT_EQ(converted.GetState(), kMMGTwoColors);
    EXPECT_EQ(converted.minColor.r, 1.0f);
    // 128 / 255, the byte converted back to a float.
    EXPECT_FLOAT_EQ(converted.minColor.g, 0.50196081f);
    EXPECT_EQ(converted.minColor.b, 0.0f);
    EXPECT_EQ(converted.maxColor, ColorRGBAf(1, 1, 1, 1));
}
