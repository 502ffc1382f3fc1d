#pragma once
// Keyframed curves over float, Vector3f and Quaternionf values: cubic Hermite segments
// between keys, cubic Bezier segments where a key carries tangent weights, and wrap
// modes before the first and after the last key. Each curve keeps two caches holding
// the polynomial of the last segment used, so steady playback costs one cubic per call.
//
// A key's memory layout is its stream layout (28, 68 or 88 bytes, no padding): readers
// copy keys as raw blocks.

#include <cstdint>
#include <utility>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class StreamWriteTransfer;
class StreamReadTransfer;
class TypeTreeTransfer;
class CheckedReadTransfer;

template<typename T>
struct KeyframeTpl
{
    enum WeightedMode : int32_t
    {
        kNotWeighted = 0,
        kInWeighted = 1,
        kOutWeighted = 2,
        kBothWeighted = 3,
    };

    float time;
    T value;
    T inSlope;
    T outSlope;
    int32_t weightedMode;
    T inWeight;
    T outWeight;

    // All zero with both weights 1/3.
    KeyframeTpl();
    // Slopes 0, not weighted, both weights 1/3.
    KeyframeTpl(float time, const T& value);
};

typedef KeyframeTpl<float> Keyframe;
static_assert(sizeof(KeyframeTpl<float>) == 28);
static_assert(sizeof(KeyframeTpl<Vector3f>) == 68);
static_assert(sizeof(KeyframeTpl<Quaternionf>) == 88);

template<typename T>
struct CurveEvaluationCache
{
    int32_t leftKey;   // left key of the cached segment, also the next search's hint
    float startTime;
    float endTime;     // exclusive
    T coefficients[4]; // value = ((c0 * d + c1) * d + c2) * d + c3, d = time - startTime

    // No time lies inside an invalid cache.
    CurveEvaluationCache() { Invalidate(); }
    void Invalidate();
};

// Stored wrap modes; any other stored value behaves as repeat where it is evaluated.
enum CurveWrapMode : int32_t
{
    kWrapPingPong = 0,
    kWrapRepeat = 1,
    kWrapClamp = 2,
};

template<typename T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef CurveEvaluationCache<T> Cache;
    typedef dynamic_array<Keyframe> KeyframeContainer;

    // No keys, clamped at both ends, rotation order ZXY.
    AnimationCurveTpl();

    // Value at time with the wrap modes; a null cache means the curve's own one. A curve
    // can be evaluated from several threads only with one caller-owned cache per thread.
    T Evaluate(float time, Cache* cache = nullptr) const;
    // As if clamped at both ends; a null cache means the curve's clamp cache.
    T EvaluateClamped(float time, Cache* cache = nullptr) const;
    // Touches no cache.
    T EvaluateUncached(float time) const;
    // EvaluateUncached at each of `count` times, for callers that sample a curve at many
    // places at once (a line's width at each point).
    void EvaluateUncachedMany(const float* times, T* values, int count) const;
    void InvalidateCache();

    // Inserts the key at its place by time and returns its index, or -1 when a key with
    // the same time exists.
    int AddKey(const Keyframe& key);
    // Float curves only: these four and MakeLinear.
    void AssignKeys(const Keyframe* begin, const Keyframe* end);
    void DropNonFiniteKeys();
    void EraseKeys(int first, int last);
    void ScaleTimeAxis(float factor);
    void MakeLinear();

    // (first key time, last key time), or (+infinity, -infinity) without keys.
    std::pair<float, float> GetTimeRange() const;
    bool IsValid() const;
    bool HasWeightedKeys() const;
    // Slope between keys i and i + 1 as key i's out-slope and key i + 1's in-slope.
    void SetLinearSlope(int i);
    // Float curves only: the Hermite cubic from key i to key j in time since key i,
    // value = ((c[0] * u + c[1]) * u + c[2]) * u + c[3]; the cubic that evaluation builds
    // for that segment (a stepped key holds key i's value).
    void GetSegmentCoefficients(int i, int j, float coefficients[4]) const;
    // Samples the weighted segments into Hermite keys at sampleRate; destination gets the
    // whole curve once a weighted pair exists and is left alone otherwise.
    bool BakeWeightedSegments(AnimationCurveTpl& destination, float sampleRate) const;

    int GetPreWrapMode() const { return ScriptWrapModeFromStored(m_PreInfinity); }
    int GetPostWrapMode() const { return ScriptWrapModeFromStored(m_PostInfinity); }
    static int ScriptWrapModeFromStored(int32_t stored);

    bool operator==(const AnimationCurveTpl& other) const;
    bool operator!=(const AnimationCurveTpl& other) const { return !(*this == other); }

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    Keyframe& GetKey(int index) { return m_Curve[index]; }
    void AppendKey(const Keyframe& key) { m_Curve.push_back(key); }
    void InsertKeys(int position, int count, const Keyframe& key);
    const KeyframeContainer& GetKeys() const { return m_Curve; }

    // The stream form: int32 key count, the keys as raw blocks, padding to a multiple of
    // 4, then int32 m_PreInfinity, m_PostInfinity and m_RotationOrder. A read that does
    // not fit the stream fails and leaves the keys and modes as they were; both caches
    // are invalid afterwards.
    void TransferWrite(StreamWriteTransfer& transfer) const;
    bool TransferFastRead(StreamReadTransfer& transfer);
    // The curve as a field "AnimationCurve": m_Curve (vector of Keyframe), m_PreInfinity,
    // m_PostInfinity, m_RotationOrder.
    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags = 0) const;
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name);

    float WrapTimeIntoRange(float time) const;
    // Segment (lhs, rhs) around time, probing up to three keys from hint before a
    // binary search.
    void FindSegment(float time, int hint, int& lhs, int& rhs) const;

    mutable Cache m_EvaluationCache;
    mutable Cache m_ClampEvaluationCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;

private:
    void BuildSegmentCache(Cache& cache, int lhs, int rhs, float offset) const;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

// For tests: sampling many float times may use eight- and sixteen-lane forms where the
// processor has them; turning them off lets every form's bits be compared on one machine.
void AllowCurveWideLanes(bool allowed);
void AllowCurveSixteenLanes(bool allowed);

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template struct CurveEvaluationCache<float>;
extern template struct CurveEvaluationCache<Vector3f>;
extern template struct CurveEvaluationCache<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

// The Bezier parameter u in [0, 1] with x(u) = s for x(u) = 3a u (1 - u)^2 + 3b u^2 (1 - u) + u^3.
float FindBezierParameter(float s, float a, float b);
