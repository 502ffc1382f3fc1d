// Serialized forms of the emission, colour, force, size-by-speed and rotation-by-speed
// modules, one field list per module for every visitor. Each module starts with
// "enabled" (a bool padded to 4 bytes); every curve is followed by the rebuild of its
// optimized form, and the clamps after a field apply in every visitor.

#include <algorithm>
#include <type_traits>

#include "Runtime/Camera/Projector.h"
#include "Runtime/ParticleSystem/ColorModule.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/SizeModule.h"
#include "Runtime/ParticleSystem/RotationModule.h"
#include "Runtime/ParticleSystem/UVModule.h"
#include "Runtime/ParticleSystem/VelocityModule.h"
#include "Runtime/ParticleSystem/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/TrailModule.h"
#include "Runtime/ParticleSystem/LightsModule.h"
#include "Runtime/ParticleSystem/CustomDataModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ForceModule.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/SizeBySpeedModule.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

// Stores and loads module settings through one templated field list per record, so the order of
// calls in a TransferFields body is the stream layout for describing, writing and reading alike. A
// module's list visits its fields in turn and clamps or rebuilds members right after them, which
// means that even a write can change the module. The emission module does the most: its clamped
// burst count drives the loops in TransferBursts, and a checked read then converts fields of older
// stored versions. Those conversions come last, because they overwrite what the current field
// names gave.
uint32_t particle_transfer::ConvertStoredLayerMask(uint32_t bits, bool versionOne)
{
    return ConvertStoredBitField(bits, versionOne);
}

namespace
{
using particle_transfer::ClampCurveBelowOne;
using particle_transfer::ClampInt;
using particle_transfer::ClampToRange;
using particle_transfer::TransferBoundedFloat;
using particle_transfer::TransferCurve;
using particle_transfer::TransferCurveNonNegative;
using particle_transfer::TransferEnabled;
using particle_transfer::TransferIntOneToFour;
using particle_transfer::TransferIntZeroToTwo;
using particle_transfer::TransferMinMaxValue;
using particle_transfer::TransferNonNegativeInt;
using particle_transfer::TransferPositiveInt;
using particle_transfer::TransferUnitFloat;

// The smallest stream form of a burst: time, a constant count curve with two empty
// curves, cycle count, repeat interval and probability.
constexpr size_t kMinStoredBurstBytes = 4 + 44 + 3 * 4;

// Speed ranges cannot start below 0.
template<typename Fields>
void TransferSpeedRange(Fields& fields, Vector2f& range)
{
    // The bounds are clamped separately after the visit, so (-3, 5) becomes (0, 5). NaN fails the
    // comparison and also gives 0.
    fields.Value("range", range);
    range.x = range.x > 0.0f ? range.x : 0.0f;
    range.y = range.y > 0.0f ? range.y : 0.0f;
}

// Turns an old pair of integer counts into a curve. Equal counts give a plain constant, so 10 and
// 10 become the scalar 10; 10 and 30 become two constants, with 30 as the scalar and 10 as the
// lower one.
void SetStoredCount(MinMaxCurve& curve, float low, float high)
{
    if (low == high)
    {
        curve.Reset(kMMCScalar, high);
        return;
    }
    curve.Reset(kMMCTwoConstants, high);
    // The lower constant is set after Reset, which is given only the mode and the upper one.
    curve.SetMinScalar(low);
}

// Fills the first four burst slots from the numbered fields of emission data at version 3 or
// below. It changes counts and times only; how many bursts are in use stays as m_BurstCount and
// TransferBursts left it.
void ReadOldBurstCounts(CheckedReadTransfer& transfer, ParticleSystemEmissionData& data)
{
    // This asks for the version of the emission record, not of a burst, because no burst record is
    // open here.
    const bool atMostOne = transfer.IsStoredVersionAtMost(1);
    for (int i = 0; i < 4; ++i)
    {
        // Counts and times the old data lacks read as 0.
        const char digit = static_cast<char>('0' + i);
        // The digit makes one set of names per slot: for i = 2 they are cnt2, cntmax2 and time2.
        const char countName[] = {'c', 'n', 't', digit, '\0'};
        const char maxName[] = {'c', 'n', 't', 'm', 'a', 'x', digit, '\0'};
        const char timeName[] = {'t', 'i', 'm', 'e', digit, '\0'};
        int32_t count = 0, countMax = 0;
        float time = 0.0f;
        transfer.TransferBasic(count, countName, "int");
        ParticleSystemEmissionBurst& burst = data.bursts[i];
        // Data this old is read for a single count per burst, so the same number serves as both
        // ends and gives a constant. The slot's time is left untouched.
        if (atMostOne)
        {
            SetStoredCount(burst.countCurve, static_cast<float>(count), static_cast<float>(count));
            continue;
        }
        transfer.TransferBasic(countMax, maxName, "int");
        transfer.TransferBasic(time, timeName, "float");
        SetStoredCount(burst.countCurve, static_cast<float>(count), static_cast<float>(countMax));
        burst.time = time > 0.0f ? time : 0.0f;
    }
}

// Converts the older layout, where a single curve named "rate" served either time or distance and
// m_Type told which. A missing m_Type leaves 0 and so selects the rate over time.
void ReadOldRate(CheckedReadTransfer& transfer, ParticleSystemEmissionData& data)
{
    int32_t type = 0;
    transfer.TransferBasic(type, "m_Type", "int");
    MinMaxCurve& target = type != 0 ? data.rateOverDistance : data.rateOverTime;
    MinMaxCurve& other = type != 0 ? data.rateOverTime : data.rateOverDistance;
    target.TransferCheckedRead(transfer, "rate");
    target.ClampNonNegative();
    // The rate that was not selected must become a constant 0, or it would keep emitting at the
    // value it had before the read.
    other.Reset(kMMCScalar, 0.0f);
    // A distance rate drops the bursts. ReadOldBurstCounts still runs afterwards and fills slots,
    // but it leaves this 0 in place, so none of them is in use.
    if (type != 0)
        data.burstCount = 0;
}

// Wraps a burst in its own record, so that the version stated inside belongs to the burst and can
// differ from the module's version 4.
template<typename Fields>
void TransferBurst(Fields& fields, ParticleSystemEmissionBurst& burst)
{
    fields.Record("data", "ParticleSystemEmissionBurst", &burst, [&] { burst.TransferFields(fields); });
}

// The bursts vector over the module's eight slots. Reading fills the first slots from the
// stored elements (at most eight; further ones are skipped), drops the keys of the slots
// beyond them and keeps the count in use within the bursts actually read. Describing,
// writing and remapping visit the slots in use and then empty the others.
template<typename Fields>
void TransferBursts(Fields& fields, ParticleSystemEmissionData& data)
{
    constexpr int kMax = ParticleSystemEmissionData::kMaxBursts;
    // Counts the slots that a read has filled. It stays 0 when a read fails or finds no array,
    // which makes the cleanup below treat all eight slots as unused.
    int32_t stored = 0;
    if constexpr (std::is_same_v<Fields, TypeTreeFields>)
    {
        // A type tree describes an element's layout once, whatever the number of elements, so slot
        // 0 stands for them all even when burstCount is 0.
        TypeTreeTransfer& transfer = fields.GetTransfer();
        transfer.BeginField("m_Bursts", "vector", data.bursts, 0);
        transfer.BeginArray("Array", "Array", nullptr, 0);
        TransferBurst(fields, data.bursts[0]);
        transfer.EndArray();
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<Fields, StreamWriteFields>)
    {
        // The count written must equal the number of records that follow.
        // EmissionModule::TransferFields has already limited it to 0 to 8, so the loop stays
        // within the slots.
        fields.GetTransfer().WriteCount(data.burstCount);
        for (int i = 0; i < data.burstCount; ++i)
            TransferBurst(fields, data.bursts[i]);
    }
    else if constexpr (std::is_same_v<Fields, StreamReadFields>)
    {
        StreamReadTransfer& transfer = fields.GetTransfer();
        int32_t count = 0;
        // The second argument is the least an element can occupy, 4 + 44 + 12 = 60 bytes, and has
        // to follow any change to the burst's fields.
        if (transfer.ReadCount(count, kMinStoredBurstBytes))
        {
            // Elements past the eighth are read into this spare burst, since the stream has no
            // other way to step over them and the next field starts after the last one. With 10
            // stored, eight fill slots, two land here and stored becomes 8.
            ParticleSystemEmissionBurst skipped(kMemTempAlloc);
            for (int32_t i = 0; i < count && !transfer.HasFailed(); ++i)
                TransferBurst(fields, i < kMax ? data.bursts[i] : skipped);
            // After a failure none of the slots counts as read, not even those filled before it,
            // so burstCount ends at 0.
            stored = transfer.HasFailed() ? 0 : std::min(count, kMax);
        }
    }
    else if constexpr (std::is_same_v<Fields, CheckedReadFields>)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        // A vector that is present but yields no array leaves stored at 0, whereas an absent one
        // keeps the slots. Older data relies on the latter: ReadOldBurstCounts fills them later,
        // and the count from m_BurstCount must survive until then.
        if (transfer.BeginField("m_Bursts", "vector", nullptr, true) != kFieldAbsent)
        {
            int32_t count = data.burstCount;
            if (transfer.BeginArray("Array", "Array", count) != 0)
            {
                // Only the first eight elements are visited. No spare burst is needed here, as
                // EndArray closes the array whether or not the rest were read.
                stored = std::min(count, kMax);
                for (int32_t i = 0; i < stored; ++i)
                    TransferBurst(fields, data.bursts[i]);
                transfer.EndArray();
            }
            transfer.EndField();
        }
        else
        {
            // Without a stored vector the slots keep their bursts.
            stored = data.burstCount;
        }
    }
    else
    {
        // This branch serves the remaining visitor, the remap, which needs only the bursts in use.
        for (int i = 0; i < data.burstCount; ++i)
            TransferBurst(fields, data.bursts[i]);
    }
    fields.Align();

    if constexpr (Fields::kReading)
    {
        // Slots beyond the stored ones may still hold curves from before the read, and these are
        // released here.
        for (int i = stored; i < kMax; ++i)
            data.bursts[i].countCurve.ReleaseCurves();
        // Both numbers limit the result: a count of 5 with 3 stored elements gives 3, and a count
        // of 2 with 3 stored elements gives 2.
        data.burstCount = std::min(data.burstCount, stored);
    }
    else
    {
        // Unused slots are emptied in the module itself, so describing, writing or remapping it
        // discards whatever they held.
        for (int i = data.burstCount; i < kMax; ++i)
            data.bursts[i].SetEmpty();
    }
}
} // namespace

// The burst's field list, shared by all branches of TransferBursts. Its fields and their order
// must agree with kMinStoredBurstBytes above.
template<typename Fields>
void ParticleSystemEmissionBurst::TransferFields(Fields& fields)
{
    fields.Version(2);
    fields.Basic("time", time);
    time = time > 0.0f ? time : 0.0f;
    // TransferCurve is not used because it would rebuild the optimized form at once, before the
    // old counts and the clamps below have settled the constants.
    TransferMinMaxValue(fields, "countCurve", countCurve);
    if constexpr (Fields::kChecked)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        // Version 1 bursts stored two unsigned counts instead of a curve. They replace whatever
        // countCurve held, and missing ones count as 0.
        if (transfer.IsStoredVersionAtMost(1))
        {
            uint32_t minCount = 0, maxCount = 0;
            transfer.TransferBasic(minCount, "minCount", "unsigned int");
            transfer.TransferBasic(maxCount, "maxCount", "unsigned int");
            SetStoredCount(countCurve, static_cast<float>(minCount), static_cast<float>(maxCount));
        }
    }
    countCurve.scalar = countCurve.scalar > 0.0f ? countCurve.scalar : 0.0f;
    countCurve.minScalar = countCurve.minScalar > 0.0f ? countCurve.minScalar : 0.0f;
    // The rebuild has to follow both clamps and the version 1 conversion, since all of them change
    // the values it works from.
    countCurve.BuildOptimizedCurves();
    fields.Basic("cycleCount", cycleCount);
    cycleCount = std::max(cycleCount, 0);
    fields.Basic("repeatInterval", repeatInterval);
    // The comparison is written so that NaN fails it and gets the floor of 0.0001. An interval of
    // 0 is raised to the same floor.
    repeatInterval = repeatInterval >= 1e-4f ? repeatInterval : 1e-4f;
    fields.Basic("probability", probability);
    // NaN and negative values give 0, and anything above 1 gives 1.
    probability = probability >= 0.0f ? std::min(probability, 1.0f) : 0.0f;
}

// Visits the two rates, the burst count and the bursts, then upgrades older data. Version 4 is the
// current form: versions up to 2 need the rate conversion, and versions up to 3 need the burst
// conversion.
template<typename Fields>
void EmissionModule::TransferFields(Fields& fields)
{
    fields.Version(4);
    TransferEnabled(fields, *this);
    ParticleSystemEmissionData& data = m_Data;
    TransferMinMaxValue(fields, "rateOverTime", data.rateOverTime);
    data.rateOverTime.ClampNonNegative();
    TransferMinMaxValue(fields, "rateOverDistance", data.rateOverDistance);
    data.rateOverDistance.ClampNonNegative();
    fields.Basic("m_BurstCount", data.burstCount);
    // This has to come before TransferBursts, which uses the count to index the eight slots.
    data.burstCount = std::clamp(data.burstCount, 0, static_cast<int32_t>(ParticleSystemEmissionData::kMaxBursts));
    fields.Align();
    TransferBursts(fields, data);

    // Only the checked read knows the stored version. The fast stream read takes the bytes to be
    // in the current layout and skips this.
    if constexpr (Fields::kChecked)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        // Data at version 2 or below passes through both conversions, the rate first.
        if (transfer.IsStoredVersionAtMost(2))
            ReadOldRate(transfer, data);
        if (transfer.IsStoredVersionAtMost(3))
            ReadOldBurstCounts(transfer, data);
    }
}

// The gradient gets neither clamp nor rebuild, which in this field list are steps for curves.
template<typename Fields>
void ColorModule::TransferFields(Fields& fields)
{
    TransferEnabled(fields, *this);
    TransferMinMaxValue(fields, "gradient", gradient);
}

template<typename Fields>
void ForceModule::TransferFields(Fields& fields)
{
    TransferEnabled(fields, *this);
    TransferCurve(fields, "x", x);
    TransferCurve(fields, "y", y);
    TransferCurve(fields, "z", z);
    fields.Basic("inWorldSpace", inWorldSpace);
    fields.Basic("randomizePerFrame", randomizePerFrame);
    // The two switches take 2 bytes, so this pads them to the 4-byte boundary where the next data
    // starts.
    fields.Align();
}

template<typename Fields>
void SizeBySpeedModule::TransferFields(Fields& fields)
{
    TransferEnabled(fields, *this);
    TransferCurve(fields, "curve", curve);
    TransferCurve(fields, "y", y);
    TransferCurve(fields, "z", z);
    TransferSpeedRange(fields, range);
    fields.Basic("separateAxes", separateAxes);
    fields.Align();
}

// Unlike in SizeBySpeedModule, the range comes after separateAxes here. The two lists cannot share
// an order without changing the stored layout.
template<typename Fields>
void RotationBySpeedModule::TransferFields(Fields& fields)
{
    TransferEnabled(fields, *this);
    TransferCurve(fields, "x", x);
    TransferCurve(fields, "y", y);
    TransferCurve(fields, "curve", curve);
    fields.Basic("separateAxes", separateAxes);
    // The alignment must sit between the one-byte switch and the range, whose floats start on a
    // 4-byte boundary.
    fields.Align();
    TransferSpeedRange(fields, range);
}

template<typename Fields>
void ColorBySpeedModule::TransferFields(Fields& fields)
{
    TransferEnabled(fields, *this);
    TransferMinMaxValue(fields, "gradient", gradient);
    TransferSpeedRange(fields, range);
}

// The sheet's record; flipU and flipV follow the sprites in the stream.
template<typename Fields>
void UVModule::TransferFields(Fields& fields)
{
    TransferEnabled(fields, *this);
    fields.Basic("mode", mode);
    // An unknown stored mode is moved to the nearest end of the enum's range, so later code meets
    // known values only. timeMode and animationType get the same treatment.
    mode = ClampInt(mode, kModeTextureGrid, kModeSpriteList);
    fields.Basic("timeMode", timeMode);
    timeMode = ClampInt(timeMode, kTimeLifetime, kTimeFPS);
    TransferBoundedFloat(fields, "fps", fps);
    TransferMinMaxValue(fields, "frameOverTime", frameOverTime);
    // Limits the constants to 0 to 0.9999, so a stored 1 becomes 0.9999, and rebuilds the
    // optimized form. That is why no TransferCurve is needed for these two curves.
    ClampCurveBelowOne(frameOverTime);
    TransferMinMaxValue(fields, "startFrame", startFrame);
    ClampCurveBelowOne(startFrame);
    // TransferSpeedRange fixes the name "range" and passes no flag, so its clamp is repeated here
    // by hand.
    fields.Value("speedRange", speedRange, 0x200000);
    speedRange.x = speedRange.x > 0.0f ? speedRange.x : 0.0f;
    speedRange.y = speedRange.y > 0.0f ? speedRange.y : 0.0f;
    // Tile counts of 0 or less become 1, which keeps the grid from being empty.
    TransferPositiveInt(fields, "tilesX", tilesX);
    TransferPositiveInt(fields, "tilesY", tilesY);
    fields.Basic("animationType", animationType);
    animationType = ClampInt(animationType, kWholeSheet, kSingleRow);
    fields.Basic("rowIndex", rowIndex);
    fields.Basic("cycles", cycles);
    // At least one cycle and no upper bound; NaN gives 1.
    cycles = ClampToRange(cycles, 1.0f, INFINITY);
    fields.Basic("uvChannelMask", uvChannelMask);
    fields.Basic("randomRow", randomRow);
    fields.Align();
    // A stored sprite is a record around a single reference, so the reference is visited inside
    // its own SpriteData entry.
    fields.Array("sprites", sprites, [&](PPtr<Object>& sprite) {
        fields.Record("data", "SpriteData", &sprite, [&] { fields.Reference("sprite", sprite, "Object"); });
    });
    fields.Align();
    fields.Basic("flipU", flipU);
    fields.Basic("flipV", flipV);
}



// The four switches end on a 4-byte boundary, so no alignment follows them.
template<typename Fields>
void LightsModule::TransferFields(Fields& fields)
{
    TransferEnabled(fields, *this);
    TransferUnitFloat(fields, "ratio", ratio);
    fields.Reference("light", light, "Light");
    // These four one-byte switches must stay together and stay four, or the curves after them
    // would need an Align.
    fields.Basic("randomDistribution", randomDistribution);
    fields.Basic("color", color);
    fields.Basic("range", range);
    fields.Basic("intensity", intensity);
    // Both curves are raised to at least 0 without an upper limit, and their optimized forms are
    // rebuilt with the clamped scalar.
    TransferCurveNonNegative(fields, "rangeCurve", rangeCurve);
    TransferCurveNonNegative(fields, "intensityCurve", intensityCurve);
    TransferNonNegativeInt(fields, "maxLights", maxLights);
}

template<typename Fields>
void CustomDataModule::TransferFields(Fields& fields)
{
    // The field names are spelled out per stream, and per component for the vectors, because the
    // stored fields are flat and not arrays.
    static const char* const kModeNames[2] = {"mode0", "mode1"};
    static const char* const kCountNames[2] = {"vectorComponentCount0", "vectorComponentCount1"};
    static const char* const kColorNames[2] = {"color0", "color1"};
    static const char* const kVectorNames[2][4] = {{"vector0_0", "vector0_1", "vector0_2", "vector0_3"},
                                                   {"vector1_0", "vector1_1", "vector1_2", "vector1_3"}};
    TransferEnabled(fields, *this);
    for (int stream = 0; stream < 2; ++stream)
    {
        TransferIntZeroToTwo(fields, kModeNames[stream], mode[stream]);
        TransferIntOneToFour(fields, kCountNames[stream], componentCount[stream]);
        TransferMinMaxValue(fields, kColorNames[stream], colors[stream]);
        // All four curves are visited whatever the mode and component count say, so the record's
        // list of fields does not depend on its values.
        for (int component = 0; component < 4; ++component)
            TransferCurve(fields, kVectorNames[stream][component], vectors[stream][component]);
    }
}

// The field lists are templates defined in this file, so other files can link only to the
// instances made here. A new record needs its own line, which covers all five visitors.
NUVRO_INSTANTIATE_MODULE_TRANSFERS(ParticleSystemEmissionBurst)
NUVRO_INSTANTIATE_MODULE_TRANSFERS(EmissionModule)
NUVRO_INSTANTIATE_MODULE_TRANSFERS(ColorModule)
NUVRO_INSTANTIATE_MODULE_TRANSFERS(ForceModule)
NUVRO_INSTANTIATE_MODULE_TRANSFERS(SizeBySpeedModule)
NUVRO_INSTANTIATE_MODULE_TRANSFERS(RotationBySpeedModule)
NUVRO_INSTANTIATE_MODULE_TRANSFERS(UVModule)
NUVRO_INSTANTIATE_MODULE_TRANSFERS(ColorBySpeedModule)
NUVRO_INSTANTIATE_MODULE_TRANSFERS(LightsModule)
NUVRO_INSTANTIATE_MODULE_TRANSFERS(CustomDataModule)
