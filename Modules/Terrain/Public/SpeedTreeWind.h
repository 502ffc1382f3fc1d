#pragma once
// The wind of one SpeedTree model: its parameters (response times, ten oscillation
// frequency curves, distances, adherences, twitch and tumble values, 28 option flags)
// and the run-time state that turns a given wind direction and strength into smoothly
// changing wind and a table of 15 four-float vectors for the tree shaders.
//
// A curve is 10 floats sampled at the strengths 0, 1/9, ..., 1. The parameter part
// (SpeedTreeWindParameters) is one block of 1376 bytes in memory and in the stream: the
// 333 floats of SParams, the three branch anchor coordinates, the first branch level's
// maximum length, then the 28 flags as one byte each; little-endian floats, no padding.

#include <cstdint>
#include <limits>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct SBranchWindLevel
{
    float m_afDistance[10] = {};
    float m_afDirectionAdherence[10] = {};
    float m_afWhip[10] = {};
    float m_fTurbulence = 0.3f;
    float m_fTwitch = 0.75f;
    float m_fTwitchFreqScale = 0.3f;
};

struct SWindGroup
{
    float m_afRippleDistance[10] = {};
    float m_afTumbleFlip[10] = {};
    float m_afTumbleTwist[10] = {};
    float m_afTumbleDirectionAdherence[10] = {};
    float m_afTwitchThrow[10] = {};
    float m_fTwitchSharpness = 20.0f;
    float m_fRollMaxScale = 1.0f;
    float m_fRollMinScale = 1.0f;
    float m_fRollSpeed = 0.3f;
    float m_fRollSeparation = 0.005f;
    float m_fLeewardScalar = 1.0f;
};

// The gust and rolling values are carried with the record; nothing evaluates them.
struct SParams
{
    float m_fStrengthResponse = 5.0f;
    float m_fDirectionResponse = 2.5f;
    float m_fAnchorOffset = 0.0f;
    float m_fAnchorDistanceScale = 1.0f;
    float m_afOscillation[10][10] = {}; // channel-major: Oscillation<m>_<k>
    float m_fGlobalHeight = 50.0f;
    float m_fGlobalHeightExponent = 2.0f;
    float m_afGlobalDistance[10] = {};
    float m_afGlobalDirectionAdherence[10] = {};
    SBranchWindLevel BranchLevel1;
    SBranchWindLevel BranchLevel2;
    SWindGroup LeafGroup1;
    SWindGroup LeafGroup2;
    float m_afFrondRippleDistance[10] = {};
    float m_fFrondRippleTile = 10.0f;
    float m_fFrondRippleLightingScalar = 1.0f;
    float m_fRollingNoiseSize = 0.005f;
    float m_fRollingNoiseTwist = 9.0f;
    float m_fRollingNoiseTurbulence = 32.0f;
    float m_fRollingNoisePeriod = 0.4f;
    float m_fRollingNoiseSpeed = 0.05f;
    float m_fRollingBranchFieldMin = 0.5f;
    float m_fRollingBranchLightingAdjust = 0.5f;
    float m_fRollingBranchVerticalOffset = -0.5f;
    float m_fRollingLeafRippleMin = 0.5f;
    float m_fRollingLeafTumbleMin = 0.5f;
    float m_fGustFrequency = 0.0f;
    float m_fGustStrengthMin = 0.5f;
    float m_fGustStrengthMax = 1.0f;
    float m_fGustDurationMin = 1.0f;
    float m_fGustDurationMax = 4.0f;
    float m_fGustRiseScalar = 1.0f;
    float m_fGustFallScalar = 1.0f;
};
static_assert(sizeof(SBranchWindLevel) == 132 && sizeof(SWindGroup) == 224 && sizeof(SParams) == 1332, "wind parameter layout");

enum SpeedTreeWindOption : int
{
    kWindOptionBranchDirectional1 = 3,
    kWindOptionBranchDirectional2 = 9,
    kWindOptionCount = 28,
};

// Names of the 28 option flags in their stored order.
extern const char* const kSpeedTreeWindOptionNames[kWindOptionCount];

struct SpeedTreeWindParameters
{
    SParams m_sParams;
    float BranchWindAnchor0 = 0.0f;
    float BranchWindAnchor1 = 0.0f;
    float BranchWindAnchor2 = 0.0f;
    float m_fMaxBranchLevel1Length = 0.0f;
    bool m_abOptions[kWindOptionCount] = {};
};
static_assert(sizeof(SpeedTreeWindParameters) == 1376, "wind parameter block");

enum SpeedTreeWindVector : int
{
    kWindVector = 0,
    kWindGlobal,
    kWindBranch,
    kWindBranchTwitch,
    kWindBranchWhip,
    kWindBranchAnchor,
    kWindBranchAdherences,
    kWindTurbulences,
    kWindLeaf1Ripple,
    kWindLeaf1Tumble,
    kWindLeaf1Twitch,
    kWindLeaf2Ripple,
    kWindLeaf2Tumble,
    kWindLeaf2Twitch,
    kWindFrondRipple,
    kWindVectorCount,
};

// The shader property of each table vector ("_ST_WindVector" ...).
extern const char* const kSpeedTreeWindVectorNames[kWindVectorCount];

class SpeedTreeWind : private SpeedTreeWindParameters
{
public:
    SpeedTreeWind() = default;

    const SpeedTreeWindParameters& GetParameters() const { return *this; }
    // Calls edit(parameters) to write the parameter block. An advance keeps what it makes from
    // the parameters alone (the table's parameter-only components and the curve points it
    // samples between); once edit returns, the next advance makes it again. The block is
    // writable only inside edit, so no write can slip in after that advance unnoticed.
    template<typename Edit>
    void EditParameters(Edit&& edit)
    {
        edit(static_cast<SpeedTreeWindParameters&>(*this));
        m_bKept = false;
    }
    // Copies the parameter block; the run-time state stays.
    void SetParams(const SpeedTreeWind& source)
    {
        static_cast<SpeedTreeWindParameters&>(*this) = source.GetParameters();
        m_bKept = false;
    }
    void SetTime(double time) { m_dLastTime = time; }
    // x, y, z: unit direction; w: strength (0 or more; clamped only for the table).
    void SetDirectionAndStrength(const Vector4f& wind);
    bool IsInTransition() const;
    void Advance(bool enabled, double time);
    const float* GetShaderTable() const { return m_afShaderTable; }
    const Vector4f& GetShaderVector(int vector) const { return reinterpret_cast<const Vector4f*>(m_afShaderTable)[vector]; }
    Vector3f ComputeBranchAnchor() const;

    float GetStrength() const { return m_fStrength; }
    float GetTargetStrength() const { return m_fTargetStrength; }
    const Vector3f& GetDirection() const { return m_vDirection; }
    const Vector3f& GetTargetDirection() const { return m_vTargetDirection; }
    double GetLastTime() const { return m_dLastTime; }
    double GetStrengthEndTime() const { return m_dStrengthEndTime; }
    double GetDirectionEndTime() const { return m_dDirectionEndTime; }
    const float* GetPhases() const { return m_afPhase; }
    const float* GetPhaseSteps() const { return m_afPhaseStep; }

    // The parameter block in the serialized form, for every visitor.
    template<typename Fields>
    void TransferFields(Fields& fields);

private:
    void WriteNoWindTable();
    void KeepParameterComponents();
    void KeepSegment(int low, int high);
    void KeepSegmentTruncation();
    bool KeptPartMatchesParameters() const;
    void SampleCurves(float strength);
    void KeepDirectionAndAnchor(const Vector3f& blended);
    void AdvancePhases(double dt);
    void NoteWhetherSettled(double time);
    // Defined, inline, beside their only callers.
    inline Vector3f BlendedDirection(float u) const;
    inline float SmoothedStrength(float s) const;
    // A disabled advance, or the first after the parameters changed (kept apart, so that an
    // advance with nothing to keep needs no stack frame).
    [[gnu::noinline]] void AdvanceAfterChange(bool enabled, double time, double dt);
    inline void AdvanceEnabled(double time, double dt);
    [[gnu::noinline]] void AdvanceInScalars(double time, double dt);
    // An enabled advance in sixteen-float lanes, with the scalar steps' bits: the same
    // operations lane for lane, but for the curve position (taken by other steps to the same
    // points and weight), the twitch terms' limit (tested only where a sample can fall below
    // it), the transitions' fractions (a product by the span's reciprocal where it rounds as the
    // quotient, the clamps left out where the times show the quotient needs none), a blend's
    // weight (without the halvings where that is exact), a finished turn's blend (left alone
    // once kept), a turn under way (normalised without comparing its blend with the kept one)
    // and the table strength's clamp (left out while m_bStrengthsInUnitRange holds).
    void AdvanceInSixteenLanes(double time, double dt);
    // The same in eight-float lanes, for processors without the sixteen-lane instructions: the
    // lane form's steps, its samples made in four eight-lane quarters of the kept rows and
    // picked into the table's eight-float blocks, and its rare segment change kept by the scalar
    // KeepSegment.
    void AdvanceInEightLanes(double time, double dt);
    // The lane forms' shared start: both transitions' fractions, the direction and anchor row,
    // and the strength; returns the table strength.
    inline float AdvanceTransitionsInLanes(double time);

    float m_fStrength = 0.0f;
    Vector3f m_vDirection = Vector3f(1, 0, 0);
    double m_dLastTime = -1.0;
    float m_fTargetStrength = 0.0f;
    double m_dStrengthStartTime = 0.0;
    double m_dStrengthEndTime = 0.0;
    float m_fStrengthStart = 0.0f;
    Vector3f m_vTargetDirection = Vector3f(1, 0, 0);
    Vector3f m_vMidDirection = Vector3f(1, 0, 0);
    double m_dDirectionStartTime = 0.0;
    double m_dDirectionEndTime = 0.0;
    Vector3f m_vDirectionStart = Vector3f(1, 0, 0);
    // The phases, the table and the kept rows below start on 64-byte lines, so that each of
    // the lane form's loads and stores (up to 64 bytes) lies within one line wherever the
    // record is placed: one split across two lines waits, and one across two pages made an
    // advance up to 1.7 times as slow. The four lanes past the table that the store of its last
    // row masks off lie in the padding before the kept rows' line, which no field shares.
    alignas(64) float m_afPhaseStep[10] = {};
    alignas(64) float m_afPhase[10] = {};
    alignas(64) float m_afShaderTable[4 * kWindVectorCount] = {};

    // What an enabled advance keeps between advances, for a game whose wind settings stay:
    // - while m_bKept, the table holds the components made from the parameters alone, and
    //   the rest below is made from the current parameters (editing them, or a disabled
    //   advance writing over the table, clears it);
    // - the curve points m_iSegmentLow and m_iSegmentHigh of every sampled curve (the ten
    //   frequencies, a copy of the first leaf group's twitch frequency and the 19 table curves,
    //   each in the lane KeepSegment gives it);
    // - for the table strength m_fSampledStrength (compared by its bits), the table's samples
    //   and twitch terms and the ten frequencies in double;
    // - for the blended direction m_afBlendedDirection, the direction and the anchor row in
    //   the table: a settled wind blends to the same bits every frame, and their three square
    //   roots and divisions in a row are the longest part of an advance (a wind without
    //   distance to its branch tips makes the anchor row once, with the parameter components);
    // - m_dSettleTime, from which both transitions have run their course (worked out when one
    //   starts), and m_dSettledFrom, the same once an advance at or after it has made the
    //   table and NaN before: from then on an advance gives the same table but for the phases
    //   (setting another wind or editing the parameters makes it NaN again).
    static constexpr int kKeptLanes = 32;
    alignas(64) float m_afSegmentLow[kKeptLanes] = {};
    alignas(64) float m_afSegmentHigh[kKeptLanes] = {};
    alignas(64) double m_adFrequencies[10] = {};
    double m_dSettleTime = -std::numeric_limits<double>::infinity();
    double m_dSettledFrom = std::numeric_limits<double>::quiet_NaN();
    alignas(16) float m_afBlendedDirection[4] = {};
    // The reciprocals of the direction's and the strength's spans where they are finite and
    // positive and the reciprocal is a normal number, zero otherwise (set with the times), from
    // which the lane form takes a transition's fraction under way.
    alignas(16) double m_adSpanReciprocals[2] = {};
    float m_fSampledStrength = 0.0f;
    uint16_t m_uDirectionalLanes = 0;
    // The lane form's weights start from these: see KeepSegmentTruncation.
    float m_afSegmentTruncation[2] = {};
    int8_t m_iSegmentLow = -1;
    int8_t m_iSegmentHigh = -1;
    bool m_bKept = false;
    bool m_bSampled = false;
    bool m_bAnchorKept = false;
    // The direction has run its course and the kept blend, direction and anchor row are those at
    // its end, so the lane form's advances from its end on leave them alone. Setting another
    // direction, keeping the parameter components again, or the scalar form writing another
    // blend clears it.
    bool m_bDirectionRunItsCourse = false;
    // The anchor row is made with the parameter components, the direction not reaching it.
    bool m_bAnchorFixed = false;
    // Both twitch frequencies' kept points are at least twice the smallest twitch frequency, so
    // no sample between them falls below it.
    bool m_bTwitchAboveLimit = false;
    // The strength's start and target both lie in [0, 1] (-0 included), so every strength
    // between them does and the table strength is the strength itself (NaN kept): an advance
    // sets the strength only to the target or to SmoothedStrength of a clamped fraction (in
    // [0, 1] or NaN), such a fraction gives a smoothstep weight w in [0, 1] (checked for every
    // float), the products by w and by the rounded 1 - w are at most w and 1 - w + 2^-25, and
    // so their sum rounds to at most 1. Set with the start and target, which nothing else
    // changes.
    bool m_bStrengthsInUnitRange = true;
    // Each transition's span as SpanOf gives it, set with the transition's times (0, none, for
    // the times both zero that a new record starts with), so that the lane form chooses how to
    // take the fraction without testing the times at every advance.
    uint8_t m_uDirectionSpan = 0;
    uint8_t m_uStrengthSpan = 0;
};

// The widest lane form advancing may use where the processor has it: 16 (the default), 8, or
// 0 for the scalar form. Every form gives the same tables; tests run each.
void SetWindLaneWidth(int widest);

// The phases of one drawn tree instance: it adds the steps of whichever wind record it
// uses, so its motion stays continuous when the record changes.
struct SpeedTreeWindPhases
{
    float m_fLastTime = 0.0f;
    bool m_bResync = false;
    float m_afPhase[10] = {};

    void Clear();
    void Advance(const SpeedTreeWind& wind);
};
