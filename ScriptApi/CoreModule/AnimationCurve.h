#pragma once
// The script class AnimationCurve: the handle of an engine float curve, built from keys
// (non-finite keys dropped, the rest sorted by time), evaluated, read key by key and
// compared. The handle owns its curve from construction to finalisation; Keyframe is
// one key in the engine's own 28-byte layout.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

struct Keyframe
{
    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;
    int32_t m_WeightedMode;
    float m_InWeight;
    float m_OutWeight;

    // Slopes, weighted mode and both weights 0.
    static Keyframe New(float time, float value) { return Keyframe{time, value, 0.0f, 0.0f, 0, 0.0f, 0.0f}; }
    float time() const { return m_Time; }
    float value() const { return m_Value; }
};
static_assert(sizeof(Keyframe) == 28, "a key crosses to the engine in its layout");

class AnimationCurve : public ScriptRuntime::Object
{
public:
    // A curve without keys.
    void ctor();
    // A null array is a curve without keys.
    void ctor(ScriptRuntime::Array<Keyframe>* keys);
    ~AnimationCurve() override;

    float Evaluate(float time);
    int32_t length();
    // An index outside the keys raises IndexOutOfRangeException "GetKey".
    Keyframe GetKey(int32_t index);
    Keyframe get_Item(int32_t index) { return GetKey(index); }
    // Only an object of exactly this class can be equal.
    bool Equals(ScriptRuntime::Object* other);
    bool Equals(AnimationCurve* other);
    // The native pointer's hash: equal curves of different handles usually differ.
    int32_t GetHashCode();

    intptr_t m_Ptr;
};
} // namespace NuvroEngine
