#pragma once
// The records an animation clip is made of: curves with the path of the object they
// animate (rotations, Euler rotations, positions, scales, float and object-reference
// properties), the animation events, the bindings of the compiled clip and the
// settings every compiled clip of the clip takes.

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct TypeRecord;

struct QuaternionCurve
{
    core::string path;
    AnimationCurveQuat curve;
};

struct Vector3Curve
{
    core::string path;
    AnimationCurveVec3 curve;
};

struct FloatCurve
{
    core::string path;
    core::string attribute;
    // Null when the stored type is none; such a curve is left out of the compiled clip.
    const TypeRecord* classID = nullptr;
    int32_t script = 0;
    AnimationCurve curve;
};

struct PPtrKeyframe
{
    float time = 0;
    int32_t value = 0;
};

struct PPtrCurve
{
    core::string path;
    core::string attribute;
    const TypeRecord* classID = nullptr;
    int32_t script = 0;
    dynamic_array<PPtrKeyframe> curve;
};

struct AnimationEvent
{
    float time = 0;
    core::string functionName;
    core::string data;
    int32_t objectReferenceParameter = 0;
    float floatParameter = 0;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
};

struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t script = 0;
    int32_t typeID = -1;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    // An integer curve: it animates a script enumeration or integer field.
    uint8_t isIntCurve = 0;
};

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings;
    dynamic_array<int32_t> pptrCurveMapping;
};

struct AnimationClipSettings
{
    int32_t additiveReferencePoseClip = 0;
    float additiveReferencePoseTime = 0;
    float startTime = 0;
    float stopTime = 1;
    float orientationOffsetY = 0;
    float level = 0;
    float cycleOffset = 0;
    bool hasAdditiveReferencePose = false;
    bool loopTime = false;
    bool loopBlend = false;
    bool loopBlendOrientation = false;
    bool loopBlendPositionY = false;
    bool loopBlendPositionXZ = false;
    bool keepOriginalOrientation = false;
    bool keepOriginalPositionY = true;
    bool keepOriginalPositionXZ = false;
    bool heightFromFeet = false;
    bool mirror = false;
};
