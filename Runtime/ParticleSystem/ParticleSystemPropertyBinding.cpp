/*
 * Lets the animation system read and write particle system settings through hashed property names.
 * Tables of rows, generated by macros, give each name a getter and a setter and, for most rows, a
 * form and a way to locate the member. Each module binding turns its rows into byte offsets once,
 * at construction; the main binding then collects all rows, sorts them by key and builds a
 * two-probe hash index over them. A sampled value goes from the key through the index to the
 * placed read or write, with the row's own functions as the fallback. Writes complete the pending
 * update first, and reads do not. One global instance is created on registration and deleted on
 * unregistration.
 */
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// Owned by the register and unregister functions at the end; null means that no binding is
// registered at the moment.
ParticleSystemPropertyBinding* s_ParticleBinding = nullptr;

// Treats a small band around zero as off, so rounding in an animated value does not flip a switch:
// 0.0005 is off, while 0.5 and -1 are on. NaN fails both comparisons and counts as off.
bool IsSwitchOn(float value)
{
    return value < -0.001f || value > 0.001f;
}

// The comparison is written so that NaN fails it and yields the lower limit, which keeps NaN out
// of fields with a minimum.
float AtLeast(float value, float low)
{
    return value > low ? value : low;
}

// NaN fails the first comparison and gives the lower limit. Otherwise the value is held at both
// ends: with limits 0 and 1, 1.5 becomes 1 and -2 becomes 0.
float ClampTo(float value, float low, float high)
{
    return value >= low ? (value <= high ? value : high) : low;
}

// Both scalars of a curve into [low, high], then the optimized form rebuilt.
void ClampCurve(MinMaxCurve& curve, float low, float high)
{
    // The scalar is assigned directly because SetMinScalar on the next line rebuilds the curve. In
    // the other order the rebuild would use a scalar that is not limited yet.
    curve.scalar = ClampTo(curve.scalar, low, high);
    curve.SetMinScalar(ClampTo(curve.minScalar, low, high));
}

// Limits both ends on each write, whichever one was written. The two are not put in order: (5, -1)
// becomes (5, 0), and a lower end above the upper one is kept.
void ClampRange(Vector2f& range)
{
    range.x = AtLeast(range.x, 0.0f);
    range.y = AtLeast(range.y, 0.0f);
}

// Limits all three axes whichever one was written, so a value set out of range by other means is
// corrected by the first animated write to any axis.
void ClampUnitVector(Vector3f& vector)
{
    vector.x = ClampTo(vector.x, 0.0f, 1.0f);
    vector.y = ClampTo(vector.y, 0.0f, 1.0f);
    vector.z = ClampTo(vector.z, 0.0f, 1.0f);
}

// An integer field's value: truncated toward zero, then limited; NaN gives low and values
// beyond the integer range are limited before the conversion.
int32_t TruncateToRange(float value, int32_t low, int32_t high)
{
    // The test is negated on purpose: NaN compares false to everything and so leaves here with the
    // lower limit and never reaches the integer conversion, which is undefined for it.
    if (!(value > static_cast<float>(low)))
        return low;
    // INT32_MAX has no exact float and rounds up to 2147483648, which does not fit an int32_t.
    // Testing with >= sends that value out here, and the next smaller float, 2147483520, converts
    // without overflow.
    if (value >= static_cast<float>(high))
        return high;
    // The cast drops the fraction, so 2.9 becomes 2. The clamp then holds limits that a float can
    // represent only roughly.
    return std::clamp(static_cast<int32_t>(value), low, high);
}

// The limits of the record's curve clamps (particle_transfer::ClampCurve).
struct CurveLimits
{
    float low;
    float high;
};
// The signed limit is used on both sides, so a curve with this range may run backwards as far as
// forwards.
constexpr CurveLimits kSignedCurve{-particle_transfer::kCurveSignedLimit, particle_transfer::kCurveSignedLimit};
constexpr CurveLimits kPositiveCurve{0.0f, particle_transfer::kCurveSignedLimit};
constexpr CurveLimits kAngleCurve{-particle_transfer::kCurveAngleLimit, particle_transfer::kCurveAngleLimit};
constexpr CurveLimits kLargeCurve{0.0f, particle_transfer::kCurveLargeLimit};
constexpr CurveLimits kUnitCurve{0.0f, 1.0f};
// An infinite upper limit means that values are just kept from going negative; the same clamp
// function serves, with no special case for an open end.
constexpr CurveLimits kNonNegativeCurve{0.0f, INFINITY};
// The small lower limit keeps a lifetime above zero; an animated 0 is stored as 0.0001.
constexpr CurveLimits kLifetimeCurve{0.0001f, INFINITY};

// The plain forms of a row's write, which the key index carries out on the member
// itself; kCall rows go through their setter.
enum class RowForm : uint8_t
{
    // Also the fallback: a row whose member turns out to lie outside the module set is placed with
    // this form, whatever form the table names.
    kCall,
    kSwitch,
    kFloat,
    // Uses both limits of the row, while the next form uses the lower one alone.
    kClamp,
    kAtLeast,
    // The value is stored without a limit and the curve's optimized form is rebuilt; the next form
    // does the same for the lower scalar.
    kCurveScalar,
    kCurveMinScalar,
    // Store, then both scalars into [low, high] and the curve rebuilt (ClampCurve above).
    kClampedCurveScalar,
    kClampedCurveMinScalar,
    // Store, then the record's curve clamp.
    kRecordClampCurveScalar,
    kRecordClampCurveMinScalar,
    // A component of a range stored, then both raised to at least 0 (ClampRange).
    kRangeX,
    kRangeY,
    // An axis stored, then all three limited to [0, 1] (ClampUnitVector).
    kUnitAxisX,
    kUnitAxisY,
    kUnitAxisZ,
    // A switch on for anything but 0.
    kNonZeroSwitch,
    // An integer field: written through the setter, read from the member.
    kIntegerCall,
};
// The writes test ranges of forms and tell a curve's scalar from its minScalar by the
// form's place in its pair.
static_assert(RowForm::kSwitch < RowForm::kFloat && RowForm::kFloat < RowForm::kClamp && RowForm::kClamp < RowForm::kAtLeast);
// The distance of a curve form from kCurveScalar carries meaning: even distances are the scalar
// and odd ones the minScalar, and each further pair has a stricter write. kClampedCurveMinScalar,
// at distance 3, is thus the lower scalar of the second pair. Inserting a form in between would
// break WritePlaced, and this assertion stops the build first.
static_assert(static_cast<int>(RowForm::kCurveMinScalar) == static_cast<int>(RowForm::kCurveScalar) + 1 &&
              static_cast<int>(RowForm::kClampedCurveScalar) == static_cast<int>(RowForm::kCurveScalar) + 2 &&
              static_cast<int>(RowForm::kClampedCurveMinScalar) == static_cast<int>(RowForm::kCurveScalar) + 3 &&
              static_cast<int>(RowForm::kRecordClampCurveScalar) == static_cast<int>(RowForm::kCurveScalar) + 4 &&
              static_cast<int>(RowForm::kRecordClampCurveMinScalar) == static_cast<int>(RowForm::kCurveScalar) + 5);
// WritePlaced tests the three axes as one range from X to Z, so they have to keep this order.
static_assert(RowForm::kUnitAxisX < RowForm::kUnitAxisY && RowForm::kUnitAxisY < RowForm::kUnitAxisZ);

// What a read of a bound property returns: a float or a switch (as 1 or 0) straight from
// the module set, or the row getter's result.
enum class RowRead : uint8_t
{
    // The default of a placement: the value comes from the row's getter, as for settings that live
    // on the system and not in its module set.
    kCall,
    kFloat,
    kSwitch,
    // The member is an int32_t and is converted to float on the way out, so magnitudes above 2 to
    // the power of 24 may lose their last digits.
    kInteger,
};

// A member's address, for a row whose form writes it as a Type.
template<typename Type, typename Member>
void* MemberOfType(Member& member)
{
    // The address leaves here as a bare void pointer, and WritePlaced later casts it to the type
    // its form implies. This is the last point where the compiler can still see that the two
    // agree; without it, a float form on an integer field would build and write the wrong bits.
    static_assert(std::is_same_v<Type, Member>, "the row's form writes another type than the member's");
    return &member;
}
} // namespace

// Rows are written as (name, switch, getter over `m`, setter over `m` and `v`) with `m`
// the system's module set. A row of one of the plain forms also names its form, limits
// and member, from the same macro as its getter and setter, so that the key index can
// write the member itself.
#define NUVRO_FORM_ROW(name, isSwitch, getExpression, setStatement, form, low, high, locate) \
    {                                                                                       \
        name, isSwitch, [](const ParticleSystem& s) -> float {                              \
            const ParticleSystemModuleSet& m = s.GetModules();                              \
            (void)m;                                                                        \
            return (getExpression);                                                         \
        },                                                                                  \
            [](ParticleSystem& s, float v) {                                                \
                ParticleSystemModuleSet& m = s.GetModules();                                \
                (void)m;                                                                    \
                (void)v;                                                                    \
                setStatement;                                                               \
            },                                                                              \
            static_cast<uint8_t>(form), low, high, locate                                   \
    }
// A row with no locator. PlaceRow sees the null pointer and leaves both directions to the getter
// and setter.
#define NUVRO_ROW(name, isSwitch, getExpression, setStatement) \
    NUVRO_FORM_ROW(name, isSwitch, getExpression, setStatement, RowForm::kCall, 0.0f, 0.0f, nullptr)
// Produces a lambda without captures, so it converts to the plain function pointer a row stores.
// The member may be a whole path, such as colorBySpeed.range or a burst slot behind GetData().
#define NUVRO_LOCATE(Type, member) [](ParticleSystemModuleSet& m) -> void* { return MemberOfType<Type>(m.member); }
#define NUVRO_SWITCH_ROW(name, member) \
    NUVRO_FORM_ROW(name, true, m.member ? 1.0f : 0.0f, m.member = IsSwitchOn(v), RowForm::kSwitch, 0.0f, 0.0f, NUVRO_LOCATE(bool, member))
// Stores the value exactly as it comes: no limit applies, and NaN is not filtered out.
#define NUVRO_FLOAT_ROW(name, member) \
    NUVRO_FORM_ROW(name, false, m.member, m.member = v, RowForm::kFloat, 0.0f, 0.0f, NUVRO_LOCATE(float, member))
// The same limits go into the setter expression and into the row's fields. The setter and the
// placed write must give equal results, and taking both from one macro argument keeps them from
// drifting apart.
#define NUVRO_CLAMP_ROW(name, member, low, high)                                                                           \
    NUVRO_FORM_ROW(name, false, m.member, m.member = ClampTo(v, low, high), RowForm::kClamp, low, high, NUVRO_LOCATE(float, member))
// There is no upper limit here; the 0 passed as the high value is not looked at by this form.
#define NUVRO_AT_LEAST_ROW(name, member, low) \
    NUVRO_FORM_ROW(name, false, m.member, m.member = AtLeast(v, low), RowForm::kAtLeast, low, 0.0f, NUVRO_LOCATE(float, member))
#define NUVRO_UNIT_ROW(name, member) NUVRO_CLAMP_ROW(name, member, 0.0f, 1.0f)
// Expands to two rows per curve, named with ".scalar" and ".minScalar". The locator gives the
// whole curve and not the single float, because a write has to rebuild the curve after the store.
#define NUVRO_CURVE_ROWS(name, curve)                                                                                     \
    NUVRO_FORM_ROW(name ".scalar", false, m.curve.GetScalar(), m.curve.SetScalar(v), RowForm::kCurveScalar, 0.0f, 0.0f,   \
                   NUVRO_LOCATE(MinMaxCurve, curve)),                                                                     \
        NUVRO_FORM_ROW(name ".minScalar", false, m.curve.GetMinScalar(), m.curve.SetMinScalar(v), RowForm::kCurveMinScalar, \
                       0.0f, 0.0f, NUVRO_LOCATE(MinMaxCurve, curve))
// The setter stores the raw value and then limits both scalars through the comma expression, so
// animating one of them also pulls the other into range.
#define NUVRO_CLAMPED_CURVE_ROWS(name, curve, low, high)                                                                  \
    NUVRO_FORM_ROW(name ".scalar", false, m.curve.GetScalar(), (m.curve.scalar = v, ClampCurve(m.curve, low, high)),      \
                   RowForm::kClampedCurveScalar, low, high, NUVRO_LOCATE(MinMaxCurve, curve)),                            \
        NUVRO_FORM_ROW(name ".minScalar", false, m.curve.GetMinScalar(), (m.curve.minScalar = v, ClampCurve(m.curve, low, high)), \
                       RowForm::kClampedCurveMinScalar, low, high, NUVRO_LOCATE(MinMaxCurve, curve))
// A curve whose writes end in one of the record's curve clamps (which rebuilds the
// optimized form), given by its limits.
#define NUVRO_CURVE_CLAMP_ROWS(name, curve, limits)                                                                        \
    NUVRO_FORM_ROW(name ".scalar", false, m.curve.GetScalar(),                                                             \
                   (m.curve.scalar = v, particle_transfer::ClampCurve(m.curve, limits.low, limits.high)),                  \
                   RowForm::kRecordClampCurveScalar, limits.low, limits.high, NUVRO_LOCATE(MinMaxCurve, curve)),           \
        NUVRO_FORM_ROW(name ".minScalar", false, m.curve.GetMinScalar(),                                                   \
                       (m.curve.minScalar = v, particle_transfer::ClampCurve(m.curve, limits.low, limits.high)),           \
                       RowForm::kRecordClampCurveMinScalar, limits.low, limits.high, NUVRO_LOCATE(MinMaxCurve, curve))
// Four independent float rows. Channels are not limited, so values above 1 or below 0 reach the
// color as they are.
#define NUVRO_COLOR_ROWS(name, color)                                                                         \
    NUVRO_FLOAT_ROW(name ".r", color.r), NUVRO_FLOAT_ROW(name ".g", color.g), NUVRO_FLOAT_ROW(name ".b", color.b), \
        NUVRO_FLOAT_ROW(name ".a", color.a)
// Both rows locate the whole vector, since a write to either end limits both. The form tells
// PlaceRow which component to read and store.
#define NUVRO_RANGE_ROWS(name, range)                                                                                 \
    NUVRO_FORM_ROW(name ".x", false, m.range.x, (m.range.x = v, ClampRange(m.range)), RowForm::kRangeX, 0.0f, 0.0f,     \
                   NUVRO_LOCATE(Vector2f, range)),                                                                     \
        NUVRO_FORM_ROW(name ".y", false, m.range.y, (m.range.y = v, ClampRange(m.range)), RowForm::kRangeY, 0.0f, 0.0f, \
                       NUVRO_LOCATE(Vector2f, range))
// The axis and the form must name the same component: the getter and setter use the axis, but the
// placed access finds its float from the form alone. A mismatch would compile and animate the
// wrong axis.
#define NUVRO_UNIT_AXIS_ROW(name, vector, axis, form)                                                         \
    NUVRO_FORM_ROW(name, false, m.vector.axis, (m.vector.axis = v, ClampUnitVector(m.vector)), form, 0.0f, 0.0f, \
                   NUVRO_LOCATE(Vector3f, vector))
// An integer field, written through its setter; its reads convert the member.
#define NUVRO_INTEGER_ROW(name, member, low, high)                                                                    \
    NUVRO_FORM_ROW(name, false, static_cast<float>(m.member), m.member = TruncateToRange(v, low, high), RowForm::kIntegerCall, \
                   0.0f, 0.0f, NUVRO_LOCATE(int32_t, member))

namespace
{
// In this and the following tables a row's position is its index within the binding and is worked
// out anew at each start, so rows may be reordered. The name is different: its hash is the key
// that animation data is matched by, so changing a name cuts off the curves bound to it.
const ParticleSystemPropertyRow kColorBySpeedRows[] = {
    NUVRO_SWITCH_ROW("ColorBySpeedModule.enabled", colorBySpeed.enabled),
    NUVRO_COLOR_ROWS("ColorBySpeedModule.gradient.minColor", colorBySpeed.gradient.minColor),
    NUVRO_COLOR_ROWS("ColorBySpeedModule.gradient.maxColor", colorBySpeed.gradient.maxColor),
    NUVRO_RANGE_ROWS("ColorBySpeedModule.range", colorBySpeed.range),
};

// Two vectors of four curves and two gradients. Each component is a separate curve with its own
// pair of rows, none of them limited.
const ParticleSystemPropertyRow kCustomDataRows[] = {
    NUVRO_SWITCH_ROW("CustomDataModule.enabled", customData.enabled),
    NUVRO_CURVE_ROWS("CustomDataModule.vector0_0", customData.vectors[0][0]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector0_1", customData.vectors[0][1]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector0_2", customData.vectors[0][2]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector0_3", customData.vectors[0][3]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector1_0", customData.vectors[1][0]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector1_1", customData.vectors[1][1]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector1_2", customData.vectors[1][2]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector1_3", customData.vectors[1][3]),
    NUVRO_COLOR_ROWS("CustomDataModule.color0.minColor", customData.colors[0].minColor),
    NUVRO_COLOR_ROWS("CustomDataModule.color0.maxColor", customData.colors[0].maxColor),
    NUVRO_COLOR_ROWS("CustomDataModule.color1.minColor", customData.colors[1].minColor),
    NUVRO_COLOR_ROWS("CustomDataModule.color1.maxColor", customData.colors[1].maxColor),
};

const ParticleSystemPropertyRow kSizeRows[] = {
    NUVRO_SWITCH_ROW("SizeModule.enabled", size.enabled),
    NUVRO_CURVE_ROWS("SizeModule.curve", size.curve),
    NUVRO_CURVE_ROWS("SizeModule.y", size.y),
    NUVRO_CURVE_ROWS("SizeModule.z", size.z),
};

// The frame curves stop at 0.9999, so the fraction stays below 1: an animated 1 is stored as
// 0.9999. The frame rate has a small positive minimum in place of 0.
const ParticleSystemPropertyRow kUVRows[] = {
    NUVRO_SWITCH_ROW("UVModule.enabled", uv.enabled),
    NUVRO_CLAMPED_CURVE_ROWS("UVModule.frameOverTime", uv.frameOverTime, 0.0f, 0.9999f),
    NUVRO_CLAMPED_CURVE_ROWS("UVModule.startFrame", uv.startFrame, 0.0f, 0.9999f),
    NUVRO_CLAMP_ROW("UVModule.fps", uv.fps, 0.0001f, 100000.0f),
    NUVRO_RANGE_ROWS("UVModule.speedRange", uv.speedRange),
};

// All of these curves accept any value, negative ones included; a write only stores the scalar and
// rebuilds that curve.
const ParticleSystemPropertyRow kVelocityRows[] = {
    NUVRO_SWITCH_ROW("VelocityModule.enabled", velocity.enabled),
    NUVRO_CURVE_ROWS("VelocityModule.x", velocity.x),
    NUVRO_CURVE_ROWS("VelocityModule.y", velocity.y),
    NUVRO_CURVE_ROWS("VelocityModule.z", velocity.z),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalX", velocity.orbitalX),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalY", velocity.orbitalY),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalZ", velocity.orbitalZ),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalOffsetX", velocity.orbitalOffsetX),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalOffsetY", velocity.orbitalOffsetY),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalOffsetZ", velocity.orbitalOffsetZ),
    NUVRO_CURVE_ROWS("VelocityModule.radial", velocity.radial),
    NUVRO_CURVE_ROWS("VelocityModule.speedModifier", velocity.speedModifier),
};

// Bounce may go up to 2 while dampening and energy loss end at 1. The radius scale has a minimum
// above zero, unlike the speeds and the force, which may be exactly 0.
const ParticleSystemPropertyRow kCollisionRows[] = {
    NUVRO_SWITCH_ROW("CollisionModule.enabled", collision.enabled),
    NUVRO_CLAMPED_CURVE_ROWS("CollisionModule.m_Dampen", collision.m_Dampen, 0.0f, 1.0f),
    NUVRO_CLAMPED_CURVE_ROWS("CollisionModule.m_Bounce", collision.m_Bounce, 0.0f, 2.0f),
    NUVRO_CLAMPED_CURVE_ROWS("CollisionModule.m_EnergyLossOnCollision", collision.m_EnergyLossOnCollision, 0.0f, 1.0f),
    NUVRO_AT_LEAST_ROW("CollisionModule.minKillSpeed", collision.minKillSpeed, 0.0f),
    NUVRO_AT_LEAST_ROW("CollisionModule.maxKillSpeed", collision.maxKillSpeed, 0.0f),
    NUVRO_SWITCH_ROW("CollisionModule.collidesWithDynamic", collision.collidesWithDynamic),
    NUVRO_AT_LEAST_ROW("CollisionModule.radiusScale", collision.radiusScale, 0.0001f),
    NUVRO_AT_LEAST_ROW("CollisionModule.colliderForce", collision.colliderForce, 0.0f),
};

const ParticleSystemPropertyRow kRotationBySpeedRows[] = {
    NUVRO_SWITCH_ROW("RotationBySpeedModule.enabled", rotationBySpeed.enabled),
    NUVRO_CURVE_ROWS("RotationBySpeedModule.x", rotationBySpeed.x),
    NUVRO_CURVE_ROWS("RotationBySpeedModule.y", rotationBySpeed.y),
    NUVRO_CURVE_ROWS("RotationBySpeedModule.curve", rotationBySpeed.curve),
    NUVRO_RANGE_ROWS("RotationBySpeedModule.range", rotationBySpeed.range),
};

// Repeats one row macro for the slots 0 to 7. With `time` and the time row macro it yields the
// rows for data[0].time up to data[7].time. The slot numbers are written out because they have to
// become part of the name strings at compile time.
#define NUVRO_BURST_ROWS(field, rowOf) rowOf(0, field), rowOf(1, field), rowOf(2, field), rowOf(3, field), rowOf(4, field), \
    rowOf(5, field), rowOf(6, field), rowOf(7, field)
// Builds the name by joining string literals: slot 2 and field time give
// "EmissionModule.m_Bursts.Array.data[2].time". It must remain a plain literal, since the curve
// macros append ".scalar" and ".minScalar" to it in the same way.
#define NUVRO_BURST_NAME(k, field) "EmissionModule.m_Bursts.Array.data[" #k "]." #field
#define NUVRO_BURST_COUNT_ROWS(k, field) \
    NUVRO_CURVE_CLAMP_ROWS(NUVRO_BURST_NAME(k, field), emission.GetData().bursts[k].countCurve, kNonNegativeCurve)
#define NUVRO_BURST_TIME_ROW(k, field) NUVRO_AT_LEAST_ROW(NUVRO_BURST_NAME(k, field), emission.GetData().bursts[k].time, 0.0f)
// Limited below at 0 and otherwise just by the integer range; the fraction of an animated count is
// dropped, so 3.7 cycles are stored as 3.
#define NUVRO_BURST_CYCLES_ROW(k, field) \
    NUVRO_INTEGER_ROW(NUVRO_BURST_NAME(k, field), emission.GetData().bursts[k].cycleCount, 0, INT32_MAX)
// The interval is kept above zero, in contrast to the burst's time, which may be 0.
#define NUVRO_BURST_INTERVAL_ROW(k, field) \
    NUVRO_AT_LEAST_ROW(NUVRO_BURST_NAME(k, field), emission.GetData().bursts[k].repeatInterval, 0.0001f)
#define NUVRO_BURST_PROBABILITY_ROW(k, field) NUVRO_UNIT_ROW(NUVRO_BURST_NAME(k, field), emission.GetData().bursts[k].probability)
#define NUVRO_VECTOR_ROWS(name, vector)                                   \
    NUVRO_FLOAT_ROW(name ".x", vector.x), NUVRO_FLOAT_ROW(name ".y", vector.y), NUVRO_FLOAT_ROW(name ".z", vector.z)

const ParticleSystemPropertyRow kColorRows[] = {
    NUVRO_SWITCH_ROW("ColorModule.enabled", color.enabled),
    NUVRO_COLOR_ROWS("ColorModule.gradient.minColor", color.gradient.minColor),
    NUVRO_COLOR_ROWS("ColorModule.gradient.maxColor", color.gradient.maxColor),
};

// Burst properties address the module's eight inline slots whatever the count in use.
const ParticleSystemPropertyRow kEmissionRows[] = {
    NUVRO_SWITCH_ROW("EmissionModule.enabled", emission.enabled),
    NUVRO_CURVE_CLAMP_ROWS("EmissionModule.rateOverTime", emission.GetData().rateOverTime, kLargeCurve),
    NUVRO_CURVE_CLAMP_ROWS("EmissionModule.rateOverDistance", emission.GetData().rateOverDistance, kLargeCurve),
    NUVRO_BURST_ROWS(countCurve, NUVRO_BURST_COUNT_ROWS),
    NUVRO_BURST_ROWS(time, NUVRO_BURST_TIME_ROW),
    NUVRO_BURST_ROWS(cycleCount, NUVRO_BURST_CYCLES_ROW),
    NUVRO_BURST_ROWS(repeatInterval, NUVRO_BURST_INTERVAL_ROW),
    NUVRO_BURST_ROWS(probability, NUVRO_BURST_PROBABILITY_ROW),
    NUVRO_INTEGER_ROW("EmissionModule.m_BurstCount", emission.GetData().burstCount, 0, ParticleSystemEmissionData::kMaxBursts),
};

// Mixes nearly all the plain forms. The cone angle is held to 0 through 90 and the arc to 0
// through 360, both without wrapping around: an animated arc of 370 stays at 360. Position,
// rotation and scale take any value.
const ParticleSystemPropertyRow kShapeRows[] = {
    NUVRO_SWITCH_ROW("ShapeModule.enabled", shape.enabled),
    NUVRO_AT_LEAST_ROW("ShapeModule.radius.value", shape.radius.value, 0.0001f),
    NUVRO_UNIT_ROW("ShapeModule.radius.spread", shape.radius.spread),
    NUVRO_CURVE_ROWS("ShapeModule.radius.speed", shape.radius.speed),
    NUVRO_UNIT_ROW("ShapeModule.radiusThickness", shape.radiusThickness),
    NUVRO_CLAMP_ROW("ShapeModule.angle", shape.angle, 0.0f, 90.0f),
    NUVRO_AT_LEAST_ROW("ShapeModule.length", shape.length, 0.0f),
    NUVRO_UNIT_AXIS_ROW("ShapeModule.boxThickness.x", shape.boxThickness, x, RowForm::kUnitAxisX),
    NUVRO_UNIT_AXIS_ROW("ShapeModule.boxThickness.y", shape.boxThickness, y, RowForm::kUnitAxisY),
    NUVRO_UNIT_AXIS_ROW("ShapeModule.boxThickness.z", shape.boxThickness, z, RowForm::kUnitAxisZ),
    NUVRO_CLAMP_ROW("ShapeModule.arc.value", shape.arc.value, 0.0f, 360.0f),
    NUVRO_UNIT_ROW("ShapeModule.arc.spread", shape.arc.spread),
    NUVRO_CURVE_ROWS("ShapeModule.arc.speed", shape.arc.speed),
    NUVRO_INTEGER_ROW("ShapeModule.m_MeshMaterialIndex", shape.m_MeshMaterialIndex, 0, INT32_MAX),
    NUVRO_FLOAT_ROW("ShapeModule.m_MeshNormalOffset", shape.m_MeshNormalOffset),
    NUVRO_FLOAT_ROW("ShapeModule.m_MeshSpawn.value", shape.m_MeshSpawn.value),
    NUVRO_UNIT_ROW("ShapeModule.m_MeshSpawn.spread", shape.m_MeshSpawn.spread),
    NUVRO_CURVE_ROWS("ShapeModule.m_MeshSpawn.speed", shape.m_MeshSpawn.speed),
    NUVRO_SWITCH_ROW("ShapeModule.alignToDirection", shape.alignToDirection),
    NUVRO_UNIT_ROW("ShapeModule.randomDirectionAmount", shape.randomDirectionAmount),
    NUVRO_UNIT_ROW("ShapeModule.sphericalDirectionAmount", shape.sphericalDirectionAmount),
    NUVRO_AT_LEAST_ROW("ShapeModule.randomPositionAmount", shape.randomPositionAmount, 0.0f),
    NUVRO_SWITCH_ROW("ShapeModule.m_UseMeshMaterialIndex", shape.m_UseMeshMaterialIndex),
    NUVRO_SWITCH_ROW("ShapeModule.m_UseMeshColors", shape.m_UseMeshColors),
    NUVRO_VECTOR_ROWS("ShapeModule.m_Position", shape.m_Position),
    NUVRO_VECTOR_ROWS("ShapeModule.m_Rotation", shape.m_Rotation),
    NUVRO_VECTOR_ROWS("ShapeModule.m_Scale", shape.m_Scale),
    NUVRO_UNIT_ROW("ShapeModule.m_TextureClipThreshold", shape.m_TextureClipThreshold),
};

const ParticleSystemPropertyRow kSizeBySpeedRows[] = {
    NUVRO_SWITCH_ROW("SizeBySpeedModule.enabled", sizeBySpeed.enabled),
    NUVRO_CURVE_ROWS("SizeBySpeedModule.curve", sizeBySpeed.curve),
    NUVRO_CURVE_ROWS("SizeBySpeedModule.y", sizeBySpeed.y),
    NUVRO_CURVE_ROWS("SizeBySpeedModule.z", sizeBySpeed.z),
    NUVRO_RANGE_ROWS("SizeBySpeedModule.range", sizeBySpeed.range),
};

// The property name says m_Curve while the member is called curve. The name is what gets hashed,
// so it has to stay even if it looks inconsistent.
const ParticleSystemPropertyRow kInheritVelocityRows[] = {
    NUVRO_SWITCH_ROW("InheritVelocityModule.enabled", inheritVelocity.enabled),
    NUVRO_CURVE_CLAMP_ROWS("InheritVelocityModule.m_Curve", inheritVelocity.curve, kSignedCurve),
};

// The strength, scroll and remap curves go through the signed limits, but the three amount curves
// are stored without any. The frequency is kept above zero, and the octave scale between 1 and 4.
const ParticleSystemPropertyRow kNoiseRows[] = {
    NUVRO_SWITCH_ROW("NoiseModule.enabled", noise.enabled),
    NUVRO_CURVE_CLAMP_ROWS("NoiseModule.strength", noise.strength, kSignedCurve),
    NUVRO_CURVE_CLAMP_ROWS("NoiseModule.strengthY", noise.strengthY, kSignedCurve),
    NUVRO_CURVE_CLAMP_ROWS("NoiseModule.strengthZ", noise.strengthZ, kSignedCurve),
    NUVRO_CLAMP_ROW("NoiseModule.frequency", noise.frequency, 0.0001f, 100000.0f),
    // Damping is on for any value but 0, unlike the other switches.
    NUVRO_FORM_ROW("NoiseModule.damping", true, m.noise.damping ? 1.0f : 0.0f, m.noise.damping = v != 0.0f, RowForm::kNonZeroSwitch,
                   0.0f, 0.0f, NUVRO_LOCATE(bool, noise.damping)),
    NUVRO_UNIT_ROW("NoiseModule.octaveMultiplier", noise.octaveMultiplier),
    NUVRO_CLAMP_ROW("NoiseModule.octaveScale", noise.octaveScale, 1.0f, 4.0f),
    NUVRO_CURVE_CLAMP_ROWS("NoiseModule.scrollSpeed", noise.scrollSpeed, kSignedCurve),
    NUVRO_CURVE_CLAMP_ROWS("NoiseModule.remap", noise.remap, kSignedCurve),
    NUVRO_CURVE_CLAMP_ROWS("NoiseModule.remapY", noise.remapY, kSignedCurve),
    NUVRO_CURVE_CLAMP_ROWS("NoiseModule.remapZ", noise.remapZ, kSignedCurve),
    NUVRO_CURVE_ROWS("NoiseModule.positionAmount", noise.positionAmount),
    NUVRO_CURVE_ROWS("NoiseModule.rotationAmount", noise.rotationAmount),
    NUVRO_CURVE_ROWS("NoiseModule.sizeAmount", noise.sizeAmount),
};

const ParticleSystemPropertyRow kRotationRows[] = {
    NUVRO_SWITCH_ROW("RotationModule.enabled", rotation.enabled),
    NUVRO_CURVE_ROWS("RotationModule.x", rotation.x),
    NUVRO_CURVE_ROWS("RotationModule.y", rotation.y),
    NUVRO_CURVE_ROWS("RotationModule.curve", rotation.curve),
};

// The lifetime curve is limited to 0 through 1, the same range as the ratio. The width has no
// upper limit but cannot go negative.
const ParticleSystemPropertyRow kTrailRows[] = {
    NUVRO_SWITCH_ROW("TrailModule.enabled", trail.enabled),
    NUVRO_UNIT_ROW("TrailModule.ratio", trail.ratio),
    NUVRO_CURVE_CLAMP_ROWS("TrailModule.lifetime", trail.lifetime, kUnitCurve),
    NUVRO_AT_LEAST_ROW("TrailModule.minVertexDistance", trail.minVertexDistance, 0.0f),
    NUVRO_SWITCH_ROW("TrailModule.dieWithParticles", trail.dieWithParticles),
    NUVRO_SWITCH_ROW("TrailModule.sizeAffectsWidth", trail.sizeAffectsWidth),
    NUVRO_SWITCH_ROW("TrailModule.sizeAffectsLifetime", trail.sizeAffectsLifetime),
    NUVRO_SWITCH_ROW("TrailModule.inheritParticleColor", trail.inheritParticleColor),
    NUVRO_COLOR_ROWS("TrailModule.colorOverLifetime.minColor", trail.colorOverLifetime.minColor),
    NUVRO_COLOR_ROWS("TrailModule.colorOverLifetime.maxColor", trail.colorOverLifetime.maxColor),
    NUVRO_CURVE_CLAMP_ROWS("TrailModule.widthOverTrail", trail.widthOverTrail, kNonNegativeCurve),
    NUVRO_COLOR_ROWS("TrailModule.colorOverTrail.minColor", trail.colorOverTrail.minColor),
    NUVRO_COLOR_ROWS("TrailModule.colorOverTrail.maxColor", trail.colorOverTrail.maxColor),
    NUVRO_AT_LEAST_ROW("TrailModule.shadowBias", trail.shadowBias, 0.0f),
};

const ParticleSystemPropertyRow kExternalForcesRows[] = {
    NUVRO_SWITCH_ROW("ExternalForcesModule.enabled", externalForces.enabled),
    NUVRO_FLOAT_ROW("ExternalForcesModule.multiplier", externalForces.multiplier),
};

const ParticleSystemPropertyRow kForceRows[] = {
    NUVRO_SWITCH_ROW("ForceModule.enabled", force.enabled),
    NUVRO_CURVE_ROWS("ForceModule.x", force.x),
    NUVRO_CURVE_ROWS("ForceModule.y", force.y),
    NUVRO_CURVE_ROWS("ForceModule.z", force.z),
    NUVRO_SWITCH_ROW("ForceModule.randomizePerFrame", force.randomizePerFrame),
};

// Three names differ from the record's: useParticleColor is "color", sizeAffectsRange
// "range" and alphaAffectsIntensity "intensity".
const ParticleSystemPropertyRow kLightsRows[] = {
    NUVRO_SWITCH_ROW("LightsModule.enabled", lights.enabled),
    NUVRO_UNIT_ROW("LightsModule.ratio", lights.ratio),
    NUVRO_SWITCH_ROW("LightsModule.randomDistribution", lights.randomDistribution),
    NUVRO_SWITCH_ROW("LightsModule.useParticleColor", lights.color),
    NUVRO_SWITCH_ROW("LightsModule.sizeAffectsRange", lights.range),
    NUVRO_SWITCH_ROW("LightsModule.alphaAffectsIntensity", lights.intensity),
    NUVRO_CURVE_CLAMP_ROWS("LightsModule.rangeCurve", lights.rangeCurve, kNonNegativeCurve),
    NUVRO_CURVE_CLAMP_ROWS("LightsModule.intensityCurve", lights.intensityCurve, kNonNegativeCurve),
};

// The speed limits are held at 0 or more with no upper end, while drag uses the positive curve
// range and so is capped as well.
const ParticleSystemPropertyRow kClampVelocityRows[] = {
    NUVRO_SWITCH_ROW("ClampVelocityModule.enabled", clampVelocity.enabled),
    NUVRO_CURVE_CLAMP_ROWS("ClampVelocityModule.x", clampVelocity.x, kNonNegativeCurve),
    NUVRO_CURVE_CLAMP_ROWS("ClampVelocityModule.y", clampVelocity.y, kNonNegativeCurve),
    NUVRO_CURVE_CLAMP_ROWS("ClampVelocityModule.z", clampVelocity.z, kNonNegativeCurve),
    NUVRO_CURVE_CLAMP_ROWS("ClampVelocityModule.magnitude", clampVelocity.magnitude, kNonNegativeCurve),
    NUVRO_UNIT_ROW("ClampVelocityModule.dampen", clampVelocity.dampen),
    NUVRO_CURVE_CLAMP_ROWS("ClampVelocityModule.drag", clampVelocity.drag, kPositiveCurve),
};

// The first three are the system's own settings, written through its setters (which
// complete the pending update like every other write); "startDelay" keeps any value and
// draws the delay still to wait anew.
const ParticleSystemPropertyRow kInitialRows[] = {
    NUVRO_ROW("looping", true, s.GetLooping() ? 1.0f : 0.0f, s.SetLooping(IsSwitchOn(v))),
    NUVRO_ROW("simulationSpeed", false, s.GetReadOnlyState().simulationSpeed, s.SetSimulationSpeed(v)),
    NUVRO_ROW("startDelay", false, s.GetStartDelayConstant(), s.SetStartDelayConstant(v)),
    NUVRO_CURVE_CLAMP_ROWS("InitialModule.startLifetime", initial.startLifetime, kLifetimeCurve),
    NUVRO_CURVE_CLAMP_ROWS("InitialModule.startSpeed", initial.startSpeed, kSignedCurve),
    NUVRO_CURVE_CLAMP_ROWS("InitialModule.startSize", initial.startSize, kPositiveCurve),
    NUVRO_CURVE_CLAMP_ROWS("InitialModule.startSizeY", initial.startSizeY, kPositiveCurve),
    NUVRO_CURVE_CLAMP_ROWS("InitialModule.startSizeZ", initial.startSizeZ, kPositiveCurve),
    NUVRO_CURVE_CLAMP_ROWS("InitialModule.startRotationX", initial.startRotationX, kAngleCurve),
    NUVRO_CURVE_CLAMP_ROWS("InitialModule.startRotationY", initial.startRotationY, kAngleCurve),
    NUVRO_CURVE_CLAMP_ROWS("InitialModule.startRotation", initial.startRotation, kAngleCurve),
    NUVRO_COLOR_ROWS("InitialModule.startColor.minColor", initial.startColor.minColor),
    NUVRO_COLOR_ROWS("InitialModule.startColor.maxColor", initial.startColor.maxColor),
    NUVRO_UNIT_ROW("InitialModule.randomizeRotationDirection", initial.randomizeRotationDirection),
    NUVRO_CURVE_CLAMP_ROWS("InitialModule.gravityModifier", initial.gravityModifier, kSignedCurve),
};

// The radius scale has the same small positive minimum as in the collision rows, so it cannot be
// animated to zero.
const ParticleSystemPropertyRow kTriggerRows[] = {
    NUVRO_SWITCH_ROW("TriggerModule.enabled", trigger.enabled),
    NUVRO_AT_LEAST_ROW("TriggerModule.radiusScale", trigger.radiusScale, 0.0001f),
};

#undef NUVRO_AT_LEAST_ROW
#undef NUVRO_UNIT_ROW
#undef NUVRO_VECTOR_ROWS
#undef NUVRO_BURST_PROBABILITY_ROW
#undef NUVRO_BURST_INTERVAL_ROW
#undef NUVRO_BURST_CYCLES_ROW
#undef NUVRO_BURST_TIME_ROW
#undef NUVRO_BURST_COUNT_ROWS
#undef NUVRO_BURST_NAME
#undef NUVRO_BURST_ROWS

} // namespace

#undef NUVRO_RANGE_ROWS
#undef NUVRO_UNIT_AXIS_ROW
#undef NUVRO_INTEGER_ROW
#undef NUVRO_COLOR_ROWS
#undef NUVRO_CURVE_CLAMP_ROWS
#undef NUVRO_CLAMPED_CURVE_ROWS
#undef NUVRO_CURVE_ROWS
#undef NUVRO_FLOAT_ROW
#undef NUVRO_SWITCH_ROW
#undef NUVRO_ROW
#undef NUVRO_CLAMP_ROW
#undef NUVRO_LOCATE
#undef NUVRO_FORM_ROW

// Used both when the rows are registered and when an attribute name is bound, which is what makes
// the two meet. The checksum is reinterpreted as signed, so about half of all possible keys are
// negative, and the sorted order is the signed one.
int32_t ParticleSystemPropertyKey(const char* name)
{
    return static_cast<int32_t>(CRC32::ComputeText(name));
}

// Appends one entry per row: the hashed name, this binding, the value type and the row's index.
// Entries keep a pointer to this object, so it has to outlive the list and must not move. The
// caller sorts the list afterwards.
void ParticleSystemModuleRowBindings::RegisterProperties(std::vector<ParticleSystemPropertyEntry>& entries) const
{
    // The two type records are looked up once for the whole table. If a lookup gave null,
    // GenerateBinding would refuse the properties of that type, since it requires a value type.
    const TypeRecord* floatType = GetCoreValueType("float");
    const TypeRecord* boolType = GetCoreValueType("bool");
    for (int32_t i = 0; i < m_Count; ++i)
        entries.push_back({ParticleSystemPropertyKey(m_Rows[i].name), this, m_Rows[i].isSwitch ? boolType : floatType, i});
}

namespace
{
// Where the row's member sits in the given module set, and how it is read and written.
ParticleSystemRowPlacement PlaceRow(const ParticleSystemPropertyRow& row, ParticleSystemModuleSet& layout)
{
    // Starts as a complete fallback placement, so that each early return below gives a row that
    // works through its getter and setter.
    ParticleSystemRowPlacement placement{0, 0, row.low, row.high, static_cast<uint8_t>(RowForm::kCall), static_cast<uint8_t>(RowRead::kCall)};
    const RowForm form = static_cast<RowForm>(row.form);
    if (row.locate == nullptr || form == RowForm::kCall)
        return placement;
    // Two addresses are tracked from here. `member` is the object a write works on, such as a
    // whole curve or vector, and `read` is the single value inside it. For a plain float or switch
    // the two are the same.
    char* member = static_cast<char*>(row.locate(layout));
    const char* read = member;
    // The first component of a range or unit vector has no branch of its own: its address is the
    // start of the vector, which `read` already holds. The other components and both scalars of a
    // curve have to be looked up.
    if (form == RowForm::kCurveScalar || form == RowForm::kClampedCurveScalar || form == RowForm::kRecordClampCurveScalar)
        read = reinterpret_cast<const char*>(&reinterpret_cast<MinMaxCurve*>(member)->scalar);
    else if (form == RowForm::kCurveMinScalar || form == RowForm::kClampedCurveMinScalar || form == RowForm::kRecordClampCurveMinScalar)
        read = reinterpret_cast<const char*>(&reinterpret_cast<MinMaxCurve*>(member)->minScalar);
    else if (form == RowForm::kRangeY)
        read = reinterpret_cast<const char*>(&reinterpret_cast<Vector2f*>(member)->y);
    else if (form == RowForm::kUnitAxisY)
        read = reinterpret_cast<const char*>(&reinterpret_cast<Vector3f*>(member)->y);
    else if (form == RowForm::kUnitAxisZ)
        read = reinterpret_cast<const char*>(&reinterpret_cast<Vector3f*>(member)->z);
    // A member outside the set itself (behind a pointer) cannot be reached by offset.
    const char* start = reinterpret_cast<const char*>(&layout);
    // One past the last byte of the set, so an address equal to it is already outside. Both
    // addresses are tested, because an offset is meaningful in another module set only if it stays
    // within the object.
    const char* end = start + sizeof(ParticleSystemModuleSet);
    if (member < start || member >= end || read < start || read >= end)
        return placement;
    // The distance is the same in every ParticleSystemModuleSet, as the type has one layout. That
    // is what allows an offset measured on a temporary set to be used on the systems animated
    // later.
    placement.offset = static_cast<uint32_t>(member - start);
    placement.readOffset = static_cast<uint32_t>(read - start);
    placement.form = row.form;
    // All remaining forms read a float, including the curve, range and axis forms, since `read`
    // already points at the one number inside them.
    placement.read = static_cast<uint8_t>(form == RowForm::kSwitch || form == RowForm::kNonZeroSwitch ? RowRead::kSwitch
                                          : form == RowForm::kIntegerCall                                ? RowRead::kInteger
                                                                                                         : RowRead::kFloat);
    return placement;
}

// Does no checking. The caller must ask for the type its form stands for, which the row's locator
// has compared with the real member at compile time, and must pass an offset that PlaceRow
// accepted.
template<typename Member>
Member& MemberAt(ParticleSystemModuleSet& modules, uint32_t offset)
{
    return *reinterpret_cast<Member*>(reinterpret_cast<char*>(&modules) + offset);
}

// The row's read and write through its placement, form by form the same as its getter
// and setter. The write leaves completing the pending update to the caller.
inline float ReadPlaced(const ParticleSystem& system, const ParticleSystemPropertyRow& row, const ParticleSystemRowPlacement& placement)
{
    // Reads go straight to memory and do not complete a pending update, so they return whatever
    // the member holds at this moment.
    const char* modules = reinterpret_cast<const char*>(&system.GetModules());
    // Tests rather than a switch: nearly every read is a float, and the rest switches.
    const RowRead read = static_cast<RowRead>(placement.read);
    // Uses readOffset and not offset: for ".minScalar" the latter is the start of the curve, while
    // the former is the lower scalar itself.
    if (read == RowRead::kFloat)
        return *reinterpret_cast<const float*>(modules + placement.readOffset);
    if (read == RowRead::kSwitch)
        return *reinterpret_cast<const bool*>(modules + placement.readOffset) ? 1.0f : 0.0f;
    // Integer rows are placed for reading although they are written through their setter.
    if (read == RowRead::kInteger)
        return static_cast<float>(*reinterpret_cast<const int32_t*>(modules + placement.readOffset));
    // Reached by rows without a usable placement, such as "looping", whose value comes from the
    // system's own getter.
    return row.get(system);
}

inline void WritePlaced(ParticleSystem& system, const ParticleSystemPropertyRow& row, const ParticleSystemRowPlacement& placement, float value)
{
    ParticleSystemModuleSet& m = system.GetModules();
    // Range tests over the forms' order rather than one switch: a switch becomes one
    // indirect jump whose target changes from row to row, while these branches follow
    // the runs of rows that share a form.
    const RowForm form = static_cast<RowForm>(placement.form);
    // Covers the six curve forms in one range. It comes first, and the steps inside split it again
    // by the order that the assertions above guarantee.
    if (form >= RowForm::kCurveScalar && form <= RowForm::kRecordClampCurveMinScalar)
    {
        // Taken from the offset of the whole curve, since the rebuild or the clamp after the store
        // needs all of it.
        MinMaxCurve& curve = MemberAt<MinMaxCurve>(m, placement.offset);
        // Each pair of curve forms lists the scalar's form, then the minScalar's.
        const bool minimum = ((static_cast<int>(form) - static_cast<int>(RowForm::kCurveScalar)) & 1) != 0;
        (minimum ? curve.minScalar : curve.scalar) = value;
        // The first pair just rebuilds, the second uses the local clamp and the third the record's
        // clamp. kClampedCurveMinScalar, at distance 3, has an odd distance and so stores
        // minScalar, fails this test, passes the next one and ends in the local clamp. Each of the
        // three paths ends with the optimized form rebuilt; otherwise evaluation could go on using
        // the old values.
        if (form <= RowForm::kCurveMinScalar)
            curve.BuildOptimizedCurves();
        else if (form <= RowForm::kClampedCurveMinScalar)
            ClampCurve(curve, placement.low, placement.high);
        else
            particle_transfer::ClampCurve(curve, placement.low, placement.high);
        return;
    }
    // The four forms that store one value with no further work on a surrounding object.
    if (form >= RowForm::kSwitch && form <= RowForm::kAtLeast)
    {
        // Handled before the float reference below is taken, because this member is a bool and
        // must not be written as a float.
        if (form == RowForm::kSwitch)
        {
            MemberAt<bool>(m, placement.offset) = IsSwitchOn(value);
            return;
        }
        float& member = MemberAt<float>(m, placement.offset);
        if (form == RowForm::kFloat)
            member = value;
        else if (form == RowForm::kClamp)
            member = ClampTo(value, placement.low, placement.high);
        else
            member = AtLeast(value, placement.low);
        return;
    }
    // The two offsets work together here: readOffset picks the component to store, and offset
    // gives the vector that is limited afterwards. Writing -3 to y stores -3 and then raises it to
    // 0, and x is checked in the same step.
    if (form == RowForm::kRangeX || form == RowForm::kRangeY)
    {
        Vector2f& range = MemberAt<Vector2f>(m, placement.offset);
        MemberAt<float>(m, placement.readOffset) = value;
        ClampRange(range);
        return;
    }
    if (form >= RowForm::kUnitAxisX && form <= RowForm::kUnitAxisZ)
    {
        Vector3f& vector = MemberAt<Vector3f>(m, placement.offset);
        // Stores one axis by its own offset; the call after it limits all three, matching the
        // row's setter.
        MemberAt<float>(m, placement.readOffset) = value;
        ClampUnitVector(vector);
        return;
    }
    if (form == RowForm::kNonZeroSwitch)
    {
        // No dead band here: 0.0005 turns this switch on, whereas IsSwitchOn would leave it off.
        // NaN also differs from 0 and turns it on.
        MemberAt<bool>(m, placement.offset) = value != 0.0f;
        return;
    }
    // Rows with the call form and integer rows end up here. For an integer the setter truncates
    // and limits the value, so 2.9 is stored as 2.
    row.set(system, value);
}
} // namespace

// Keeps the pointer to the row table without copying it, so the table must live as long as the
// binding; the ones used here are static arrays. The placements are built in row order, and one
// index therefore serves both lists.
ParticleSystemModuleRowBindings::ParticleSystemModuleRowBindings(const ParticleSystemPropertyRow* rows, int32_t count, bool syncAll)
    : m_Rows(rows), m_Count(count), m_SyncAll(syncAll)
{
    // A temporary module set that merely supplies addresses to measure. It can be deleted at the
    // end of the constructor because placements hold offsets and limits and no pointers into it.
    ParticleSystemModuleSet* layout = NuvroNew<ParticleSystemModuleSet>(kMemParticles, kMemParticles);
    m_Placements.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        m_Placements.push_back(PlaceRow(rows[i], *layout));
    NuvroDelete(layout, kMemParticles);
}

// An index outside the table gives 0 and no error. The range is tested before either list is
// touched.
float ParticleSystemModuleRowBindings::GetFloatValue(const ParticleSystem& system, int32_t index) const
{
    return index >= 0 && index < m_Count ? ReadPlaced(system, m_Rows[index], m_Placements[static_cast<size_t>(index)]) : 0.0f;
}

void ParticleSystemModuleRowBindings::SetFloatValue(ParticleSystem& system, int32_t index, float value) const
{
    // Has to come before the store, so that the member does not change while an update of this
    // system is still pending. It runs even when the index turns out to be out of range.
    ParticleSystem::CompletePendingUpdate(&system, m_SyncAll);
    if (index >= 0 && index < m_Count)
        WritePlaced(system, m_Rows[index], m_Placements[static_cast<size_t>(index)], value);
}

// Takes the count from the array itself, so adding or removing a row needs no second change. It
// works only with a real array; a pointer would not compile with std::size.
#define NUVRO_DEFINE_MODULE_BINDINGS(Name, rows, syncAll) \
    Name::Name() : ParticleSystemModuleRowBindings(rows, static_cast<int32_t>(std::size(rows)), syncAll) {}

// The last argument is passed to CompletePendingUpdate on each write. It is true for the color,
// color by speed, UV and trail bindings and false for the others.
NUVRO_DEFINE_MODULE_BINDINGS(ColorBySpeedModulePropertyBindings, kColorBySpeedRows, true)
NUVRO_DEFINE_MODULE_BINDINGS(CustomDataModulePropertyBindings, kCustomDataRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(SizeModulePropertyBindings, kSizeRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(UVModulePropertyBindings, kUVRows, true)
NUVRO_DEFINE_MODULE_BINDINGS(VelocityModulePropertyBindings, kVelocityRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(CollisionModulePropertyBindings, kCollisionRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(RotationBySpeedModulePropertyBindings, kRotationBySpeedRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(ClampVelocityModulePropertyBindings, kClampVelocityRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(ColorModulePropertyBindings, kColorRows, true)
NUVRO_DEFINE_MODULE_BINDINGS(ExternalForcesModulePropertyBindings, kExternalForcesRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(EmissionModulePropertyBindings, kEmissionRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(ForceModulePropertyBindings, kForceRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(InheritVelocityModulePropertyBindings, kInheritVelocityRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(InitialModulePropertyBindings, kInitialRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(LightsModulePropertyBindings, kLightsRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(NoiseModulePropertyBindings, kNoiseRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(RotationModulePropertyBindings, kRotationRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(ShapeModulePropertyBindings, kShapeRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(SizeBySpeedModulePropertyBindings, kSizeBySpeedRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(TrailModulePropertyBindings, kTrailRows, true)
NUVRO_DEFINE_MODULE_BINDINGS(TriggerModulePropertyBindings, kTriggerRows, false)
#undef NUVRO_DEFINE_MODULE_BINDINGS

ParticleSystemPropertyBinding::ParticleSystemPropertyBinding()
{
    // A binding missing from this list would have no animatable properties, as nothing else
    // registers its rows. The same list goes to BuildKeyIndex, which relies on finding the owner
    // of each entry in it.
    const ParticleSystemModuleRowBindings* modules[] = {&m_ClampVelocity, &m_Collision, &m_ColorBySpeed, &m_Color,
        &m_CustomData, &m_ExternalForces, &m_Emission, &m_Force, &m_InheritVelocity, &m_Initial, &m_Lights, &m_Noise,
        &m_RotationBySpeed, &m_Rotation, &m_Shape, &m_SizeBySpeed, &m_Size, &m_Trail, &m_Trigger, &m_UV, &m_Velocity};
    for (const ParticleSystemModuleRowBindings* module : modules)
        module->RegisterProperties(m_Entries);
    // Two names with the same hash would make lookups ambiguous, so in that case all entries are
    // dropped and m_Valid stays false. The whole binding then finds nothing, instead of one
    // property silently standing in for another.
    m_Valid = SortEntries(m_Entries);
    if (!m_Valid)
        m_Entries.clear();
    // Must follow the sort, because the bound properties are stored in entry order and the search
    // for an unused key needs sorted entries. It also runs with an empty list, giving four empty
    // slots, so lookups need no check for a missing index.
    BuildKeyIndex(modules, std::size(modules));
}

namespace
{
// Multiplies with unsigned wrap-around and keeps the top bits, which depend on all bits of the
// key. With 10 index bits the shift is 22 and the result lies between 0 and 1023, so it needs no
// further range check.
uint32_t SlotOfKey(int32_t key, uint32_t multiplier, uint32_t shift)
{
    return (static_cast<uint32_t>(key) * multiplier) >> shift;
}

// Odd multipliers with well-mixed high bits, tried in pairs until every key finds a place.
constexpr uint32_t kKeyMultipliers[] = {0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu, 0x165667B1u, 0xD3A2646Du, 0xFD7046C5u,
                                        0xB55A4F09u};
} // namespace

// Tries to place every key in one of its two slots, which is what lets a lookup stop after two
// probes. On failure it returns false with the index half filled; the next attempt overwrites the
// index completely, and the shift and multipliers are stored only on success.
bool ParticleSystemPropertyBinding::TryBuildKeyIndex(uint32_t bits, uint32_t firstMultiplier, uint32_t secondMultiplier)
{
    // The empty mark: the smallest non-negative key no property has.
    int32_t emptyKey = 0;
    // Uses the sorted entries, since the hash index does not exist yet. If no property hashes to
    // 0, the mark is simply 0; otherwise it moves up by one until a free key is found.
    while (Find(emptyKey) != nullptr)
        ++emptyKey;
    const uint32_t shift = 32 - bits;
    // Each slot starts with the mark as its key and no property. Because the mark is no property's
    // key, an empty slot cannot be mistaken for a match.
    m_KeyIndex.assign(size_t(1) << bits, KeySlot{emptyKey, nullptr});
    // Bounds the moves made for a single key. Keys can push each other around in a circle, and
    // without a bound the loop below would not end.
    const size_t kicksAllowed = m_KeyIndex.size();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // Entry i and bound property i belong together, and the slot keeps a pointer to the
        // latter. m_BoundProperties must therefore be complete by now and must not grow while the
        // index is in use.
        KeySlot moving{m_Entries[i].key, &m_BoundProperties[i]};
        uint32_t slot = SlotOfKey(moving.key, firstMultiplier, shift);
        size_t kicks = 0;
        // Place the key, moving the key found there to its other slot, and so on.
        while (m_KeyIndex[slot].property != nullptr)
        {
            if (++kicks > kicksAllowed)
                return false;
            // The new key takes the slot, and the one that was there becomes the key to place. No
            // key is lost: at each moment exactly one is in hand and the others placed so far are
            // in the index.
            std::swap(moving, m_KeyIndex[slot]);
            const uint32_t first = SlotOfKey(moving.key, firstMultiplier, shift);
            // Sends the displaced key to whichever of its two slots it was not in. If both hashes
            // give the same slot, it comes back to where it was and pushes out its successor, and
            // the move limit ends the attempt if that repeats.
            slot = slot == first ? SlotOfKey(moving.key, secondMultiplier, shift) : first;
        }
        m_KeyIndex[slot] = moving;
    }
    // Stored after all keys are placed, so that the lookup uses the same shift and multipliers the
    // index was filled with.
    m_KeyIndexShift = shift;
    m_KeyMultipliers[0] = firstMultiplier;
    m_KeyMultipliers[1] = secondMultiplier;
    return true;
}

void ParticleSystemPropertyBinding::BuildKeyIndex(const ParticleSystemModuleRowBindings* const* modules, size_t moduleCount)
{
    // Each entry's bound property, in entry order: its module binding as the row table it
    // is, the row and where its member sits.
    m_BoundProperties.clear();
    // The index slots will point into this vector, which is why it is filled completely before the
    // first attempt to build the index.
    m_BoundProperties.reserve(m_Entries.size());
    for (const ParticleSystemPropertyEntry& entry : m_Entries)
    {
        // An entry knows its module only through the interface. Comparing the interface pointers
        // finds the same object in the typed list, which gives access to its rows and placements
        // without a downcast.
        const ParticleSystemModuleRowBindings* const* owner =
            std::find_if(modules, modules + moduleCount, [&](const ParticleSystemModuleRowBindings* module) {
                return static_cast<const IParticleSystemModulePropertyBindings*>(module) == entry.module;
            });
        Assert(owner != modules + moduleCount && entry.index >= 0 && entry.index < (*owner)->GetRowCount());
        // Gathers what a sampled read or write needs, so that SetFloatValue gets from the key to
        // the member without going through the module binding or checking a row index.
        m_BoundProperties.push_back(
            BoundProperty{*owner, &(*owner)->GetRow(entry.index), (*owner)->GetPlacement(entry.index), entry.index, (*owner)->SyncsAll()});
    }
    // Begins with four slots and doubles until at least half of them would stay free: 500 entries
    // need 1000 slots and so get 1024, with 10 bits. Free slots keep the chains of displaced keys
    // short.
    uint32_t bits = 2;
    while ((size_t(1) << bits) < m_Entries.size() * 2)
        ++bits;
    // At a third full the first pair practically always succeeds; a larger index ends
    // the search in any case, since enough slots give every key a slot of its own.
    for (;; ++bits)
    {
        Assert(bits < 32);
        // Uses neighbouring multipliers as pairs, so the eight values give seven attempts at each
        // size before the index is doubled.
        for (size_t i = 0; i + 1 < std::size(kKeyMultipliers); ++i)
            if (TryBuildKeyIndex(bits, kKeyMultipliers[i], kKeyMultipliers[i + 1]))
                return;
    }
}

// Looks at two slots at most, with no loop, because the build put each key in one of exactly these
// two. The multipliers must be used in the same order as in the build.
inline const ParticleSystemPropertyBinding::BoundProperty* ParticleSystemPropertyBinding::FindProperty(int32_t key) const
{
    const uint32_t firstSlot = SlotOfKey(key, m_KeyMultipliers[0], m_KeyIndexShift);
    const uint32_t secondSlot = SlotOfKey(key, m_KeyMultipliers[1], m_KeyIndexShift);
    // If the first slot does not hold the key, the second is taken unseen, so the key has to be
    // compared once more before its property is returned.
    const KeySlot& slot = m_KeyIndex[m_KeyIndex[firstSlot].key == key ? firstSlot : secondSlot];
    // The empty mark finds an empty slot, which has no property: absent, as it should be.
    return slot.key == key ? slot.property : nullptr;
}

// Gives the module and row index for a key. An unknown key comes back as a null module with index
// 0, so callers must test the module and not the index.
ParticleSystemPropertyBinding::ResolvedProperty ParticleSystemPropertyBinding::FindIndexed(int32_t key) const
{
    const BoundProperty* property = FindProperty(key);
    return property != nullptr ? ResolvedProperty{property->module, property->index} : ResolvedProperty{nullptr, 0};
}

// Sorts by signed key, the order Find searches in. Equal keys end up next to each other, so
// comparing neighbours once is enough to detect a clash.
bool ParticleSystemPropertyBinding::SortEntries(std::vector<ParticleSystemPropertyEntry>& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const ParticleSystemPropertyEntry& a, const ParticleSystemPropertyEntry& b) { return a.key < b.key; });
    for (size_t i = 1; i < entries.size(); ++i)
    {
        if (entries[i].key == entries[i - 1].key)
        {
            // One clash is enough to reject the whole list; the caller reacts to the false by
            // clearing it.
            ErrorString("Two particle system properties share one binding key");
            return false;
        }
    }
    return true;
}

// Binary search over the sorted entries. It serves the steps that need an entry's value type and
// the building of the hash index, while sampling goes through FindProperty. The pointer refers
// into m_Entries and holds as long as that list is unchanged.
const ParticleSystemPropertyEntry* ParticleSystemPropertyBinding::Find(int32_t key) const
{
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                  [](const ParticleSystemPropertyEntry& entry, int32_t wanted) { return entry.key < wanted; });
    // The search stops at the first key that is not smaller, which may be a different key or the
    // end of the list, so both have to be ruled out.
    return found != m_Entries.end() && found->key == key ? &*found : nullptr;
}

// Checks the type before the downcast and gives null for a missing object or one of another class,
// which the callers treat as nothing to do.
inline ParticleSystem* ParticleSystemPropertyBinding::Target(const KolvexAnimation::BoundCurveRecord& record) const
{
    Object* target = record.target;
    return target != nullptr && target->IsDerivedFrom(ParticleSystem::GetTypeStatic()) ? static_cast<ParticleSystem*>(target)
                                                                                        : nullptr;
}

float ParticleSystemPropertyBinding::GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    // The record's property index is not a row number but the hashed key, the value that
    // GetBoundValue hands out as the index.
    const BoundProperty* property = FindProperty(record.propertyIndex);
    ParticleSystem* system = Target(record);
    // A missing property or target reads as 0, the same result as an out-of-range row gives in the
    // module bindings.
    return property != nullptr && system != nullptr ? ReadPlaced(*system, *property->row, property->placement) : 0.0f;
}

void ParticleSystemPropertyBinding::SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const
{
    const BoundProperty* property = FindProperty(record.propertyIndex);
    ParticleSystem* system = Target(record);
    // Leaves before CompletePendingUpdate, so a curve with an unknown key or an unsuitable target
    // does not force an update to finish for nothing.
    if (property == nullptr || system == nullptr)
        return;
    // The order matters: WritePlaced stores straight into the module set and leaves this step to
    // its caller. The flag comes from the module that owns the property.
    ParticleSystem::CompletePendingUpdate(system, property->syncAll);
    WritePlaced(*system, *property->row, property->placement, value);
}

// Does nothing, since the rows are registered as floats or switches and none holds an object
// reference; the getter below answers 0 for the same reason.
void ParticleSystemPropertyBinding::SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&, int32_t) const {}

int32_t ParticleSystemPropertyBinding::GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&) const
{
    return 0;
}

// Turns an attribute name into a key and reports whether a property exists for it. The hash is
// written to the record even when the answer is false, so the caller has to go by the return
// value.
bool ParticleSystemPropertyBinding::GenerateBinding(const char* attribute, bool, KolvexAnimation::BoundCurveRecord& record) const
{
    const int32_t key = ParticleSystemPropertyKey(attribute);
    // The cast to unsigned keeps all bits, and GetBoundValue casts back to the same signed key.
    record.attributeHash = static_cast<uint32_t>(key);
    const ParticleSystemPropertyEntry* entry = Find(key);
    return entry != nullptr && entry->valueType != nullptr;
}

const TypeRecord* ParticleSystemPropertyBinding::GetBoundValue(Object*, const KolvexAnimation::BoundCurveRecord& record,
                                                               int32_t& index) const
{
    // Object reference curves are turned away before `index` is touched, so it keeps whatever the
    // caller had in it.
    if (record.isObjectReference)
        return nullptr;
    const int32_t key = static_cast<int32_t>(record.attributeHash);
    // Passes the key on as the index, which the float functions above look up while sampling. It
    // is set before the search, so an unknown key also leaves its value here and only the null
    // type tells the caller that nothing was found.
    index = key;
    const ParticleSystemPropertyEntry* entry = Find(key);
    return entry != nullptr ? entry->valueType : nullptr;
}

core::string ParticleSystemPropertyBinding::GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord&) const
{
    return core::string();
}

core::string ParticleSystemPropertyBinding::GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const
{
    return core::string();
}

// Creates the one binding and hands it to the animation system. Without an animation interface, or
// when a binding exists already, it returns at once, so repeated calls neither replace nor leak
// the instance.
void RegisterParticleSystemPropertyBinding()
{
    if (GetAnimationInterface() == nullptr || s_ParticleBinding != nullptr)
        return;
    // Builds all tables and the key index in the constructor, so the binding is complete by the
    // time the animation system gets the pointer.
    s_ParticleBinding = NuvroNew<ParticleSystemPropertyBinding>(kMemParticles);
    KolvexAnimation::RegisterPropertyBinding(ParticleSystem::GetTypeStatic(), ParticleSystemPropertyBinding::kBindingType,
                                             s_ParticleBinding);
}

// Takes back the registration and frees the binding. Calling it without a registration does
// nothing.
void UnregisterParticleSystemPropertyBinding()
{
    if (s_ParticleBinding == nullptr)
        return;
    // The registration is replaced by null before the object is deleted; the other way round the
    // animation system would hold a dangling pointer for a moment.
    KolvexAnimation::RegisterPropertyBinding(ParticleSystem::GetTypeStatic(), ParticleSystemPropertyBinding::kBindingType, nullptr);
    NuvroDelete(s_ParticleBinding, kMemParticles);
    // Clearing the pointer lets a later registration create a new binding and makes a second call
    // of this function harmless.
    s_ParticleBinding = nullptr;
}

// Returns null before registration and after unregistration. The caller does not own the result
// and must not keep it past UnregisterParticleSystemPropertyBinding.
ParticleSystemPropertyBinding* GetParticleSystemPropertyBinding()
{
    return s_ParticleBinding;
}
