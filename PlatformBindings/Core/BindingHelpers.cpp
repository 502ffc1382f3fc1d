/*
 * Does the shared work behind several script bindings: evaluating and editing gradients, setting a
 * line's end width, turning lists of objects and strings into their script or engine form, and
 * comparing floats by their bits. Gradient evaluation looks up the colour and alpha keys
 * separately and then packs the result to bytes. The setters change the gradient or curve passed
 * in, and both object list conversions keep one array slot per input entry.
 */
#include "PlatformBindings/Core/BindingHelpers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// The negated comparison also catches NaN, which becomes 0. A value of 0.5 gives 127.5 + 0.5 =
// 128.
uint8_t ToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        value = 1.0f;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// One part (colour or alpha) of a gradient: its key times and count.
struct GradientPart
{
    const uint16_t* times;
    int count;
};

// The interpolation position in the part at t, as the index of the key at or above it
// and the fraction from the key before; false when the part has fewer than two keys.
bool Locate(const GradientPart& part, float t, bool fixed, int& index, float& fraction)
{
    if (part.count < 2)
        return false;
    // Key times are 16-bit, with 65535 standing for 1, so t is scaled to them: 0.5 becomes
    // 32767.5. Positions outside the keys are then held at the first or last one.
    float s = t * 65535.0f;
    const float first = part.times[0];
    const float last = part.times[part.count - 1];
    if (s < first)
        s = first;
    if (s > last)
        s = last;
    if (fixed)
    {
        // Fixed mode takes the first key at or above the position. With keys at 0 and 65535, t 0
        // picks key 0 and t 0.5 already picks key 1.
        index = part.count - 1;
        for (int i = 0; i < part.count; ++i)
            if (part.times[i] >= s)
            {
                index = i;
                break;
            }
        fraction = 0.0f;
        return true;
    }
    index = part.count - 1;
    // The search starts at 1 so that index - 1 is a valid key for the blend.
    for (int i = 1; i < part.count; ++i)
        if (part.times[i] >= s)
        {
            index = i;
            break;
        }
    const float span = static_cast<float>(part.times[index]) - static_cast<float>(part.times[index - 1]);
    // The floor on the span avoids 0 / 0 when both keys share one time; the fraction is then 0.
    fraction = (s - part.times[index - 1]) / (span > 0.000001f ? span : 0.000001f);
    if (fraction > 1.0f)
        fraction = 1.0f;
    return true;
}

// Maps floats to integers so that neighbouring floats get neighbouring numbers. Negative floats
// mirror the positive ones: 1.0 has the bits 0x3F800000 and -1.0 maps to -0x3F800000, while -0
// maps to 0.
int32_t OrderedBits(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits < 0 ? static_cast<int32_t>(0x80000000u - static_cast<uint32_t>(bits)) : bits;
}

bool WithinUlps(float a, float b, int32_t maxUlps)
{
    // Across the sign, distance is not used: the smallest positive and negative floats are two
    // steps apart yet count as different.
    if (std::signbit(a) != std::signbit(b))
        return a == b;
    const int64_t distance = static_cast<int64_t>(OrderedBits(a)) - static_cast<int64_t>(OrderedBits(b));
    return (distance < 0 ? -distance : distance) <= maxUlps;
}
} // namespace

ColorRGBA32 EvaluateGradientColor32(const Gradient& gradient, float t)
{
    const bool fixed = gradient.m_Mode != kGradientModeBlend;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    int index = 0;
    float f = 0.0f;
    // When the lookup fails the channels keep their initial 1. The alpha lookup below reuses index
    // and f, which is fine because the colour is finished by then.
    if (Locate(GradientPart{gradient.m_ColorTimes, gradient.m_NumColorKeys}, t, fixed, index, f))
    {
        const ColorRGBAf& to = gradient.m_Keys[index];
        if (fixed)
        {
            r = to.r;
            g = to.g;
            b = to.b;
        }
        else
        {
            const ColorRGBAf& from = gradient.m_Keys[index - 1];
            r = from.r + f * (to.r - from.r);
            g = from.g + f * (to.g - from.g);
            b = from.b + f * (to.b - from.b);
        }
    }
    if (Locate(GradientPart{gradient.m_AlphaTimes, gradient.m_NumAlphaKeys}, t, fixed, index, f))
        a = fixed ? gradient.m_Keys[index].a : gradient.m_Keys[index - 1].a + f * (gradient.m_Keys[index].a - gradient.m_Keys[index - 1].a);
    return ColorRGBA32(ToByte(r), ToByte(g), ToByte(b), ToByte(a));
}

void SetGradientEndColor(Gradient& gradient, ColorRGBA32 color)
{
    if (gradient.m_NumColorKeys < 2)
    {
        // Only the count and the new key's time are set here; the colour is written below. Slot 0
        // is left as it stands, even when the part had no key at all.
        gradient.m_NumColorKeys = 2;
        gradient.m_ColorTimes[1] = 65535;
    }
    if (gradient.m_NumAlphaKeys < 2)
    {
        gradient.m_NumAlphaKeys = 2;
        gradient.m_AlphaTimes[1] = 65535;
    }
    // Colour and alpha share m_Keys but count separately, so their last keys can be different
    // slots: with 3 colour keys and 2 alpha keys, r, g and b go to slot 2 and a to slot 1.
    ColorRGBAf& lastColor = gradient.m_Keys[gradient.m_NumColorKeys - 1];
    lastColor.r = color.r / 255.0f;
    lastColor.g = color.g / 255.0f;
    lastColor.b = color.b / 255.0f;
    gradient.m_Keys[gradient.m_NumAlphaKeys - 1].a = color.a / 255.0f;
}

void SetEndWidth(LineParameters& parameters, float width)
{
    // No width divided by a zero multiplier fits the curve: it stays as it is.
    if (parameters.widthMultiplier == 0.0f)
        return;
    // The curve holds the width before multiplication: width 3 with multiplier 2 is stored as 1.5.
    const float value = width / parameters.widthMultiplier;
    AnimationCurve& curve = parameters.widthCurve;
    if (curve.GetKeyCount() >= 2)
    {
        curve.GetKey(curve.GetKeyCount() - 1).value = value;
        // The key was edited in place through a reference, so results cached by the curve must be
        // dropped by hand.
        curve.InvalidateCache();
        return;
    }
    Keyframe key(1.0f, value);
    curve.AddKey(key);
}

Object* DerefInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return Object::LoadByInstanceID(instanceID);
}

ScriptingArrayPtr ObjectListToScriptArray(const dynamic_array<int32_t>& instanceIDs, ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = Scripting::NewArray(elementClass, sizeof(void*), static_cast<int>(instanceIDs.size()));
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        if (Object* object = DerefInstanceID(instanceIDs[i]))
            Scripting::SetArrayElementPointer(array, static_cast<int>(i), Scripting::GetScriptingWrapper(object));
    return array;
}

ScriptingArrayPtr ObjectListToScriptArray(const dynamic_array<Object*>& objects, ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = Scripting::NewArray(elementClass, sizeof(void*), static_cast<int>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] != nullptr)
            Scripting::SetArrayElementPointer(array, static_cast<int>(i), Scripting::GetScriptingWrapper(objects[i]));
    return array;
}

// Appends to what out already holds; the vector is not cleared first.
void ScriptArrayToStringVector(ScriptingArrayPtr array, dynamic_array<core::string>& out)
{
    const int length = Scripting::GetArrayLength(array);
    for (int i = 0; i < length; ++i)
    {
        ScriptStringArgument element(Scripting::GetArrayElementPointer(array, i));
        out.push_back(element.GetString());
    }
}

bool CompareFloat2Ulps(const float a[2], const float b[2], int32_t maxUlps)
{
    return WithinUlps(a[0], b[0], maxUlps) && WithinUlps(a[1], b[1], maxUlps);
}
