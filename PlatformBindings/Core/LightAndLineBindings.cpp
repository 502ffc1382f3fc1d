/*
 * Implements the script calls of lights, line renderers and trail renderers. Every call first
 * resolves its script receiver through AccessOf, which raises when the native object is of another
 * kind, so nothing is written for a wrong receiver. Line and trail writes then go through
 * EditLineParameters, which gives the renderer a line record of its own, while the width reads use
 * GetLineParameters. Scripts can reach these functions once RegisterLightAndLineInternalCalls has
 * run.
 */
#include "PlatformBindings/Core/LightAndLineBindings.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GI/LightAccess.h"
#include "Runtime/Graphics/LineRendererAccess.h"
#include "PlatformBindings/Core/BindingHelpers.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "ScriptApi/Calls/CoreModule/LightCalls.h"
#include "ScriptApi/Calls/CoreModule/LineRendererCalls.h"
#include "ScriptApi/Calls/CoreModule/TrailRendererCalls.h"

namespace
{
// The cast is checked at run time because the receiver may be a valid native object of another
// type: a line renderer passed to a light call gives null here and raises. The raise must not
// return, since the pointer is dereferenced right after it.
template<typename Access>
Access& AccessOf(ScriptingObjectPtr self)
{
    Access* access = dynamic_cast<Access*>(Scripting::RequireNativeObject(self));
    if (access == nullptr)
        Scripting::RaiseException(Scripting::CreateNullReferenceException());
    return *access;
}

// Reads four floats in the order r, g, b, a, so the address must cover all four.
ColorRGBAf ColorFrom(const float* rgba)
{
    return ColorRGBAf(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// Light
void Light_get_color_Injected(ScriptingObjectPtr self, float* out)
{
    const ColorRGBAf& color = AccessOf<LightAccess>(self).GetSettings().color;
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

void Light_set_color_Injected(ScriptingObjectPtr self, const float* color)
{
    AccessOf<LightAccess>(self).SetColor(ColorFrom(color));
}

float Light_get_intensity(ScriptingObjectPtr self)
{
    return AccessOf<LightAccess>(self).GetSettings().intensity;
}

void Light_set_intensity(ScriptingObjectPtr self, float intensity)
{
    AccessOf<LightAccess>(self).SetIntensity(intensity);
}

void Light_set_shadowBias(ScriptingObjectPtr self, float bias)
{
    LightAccess& light = AccessOf<LightAccess>(self);
    // The field is written in place, so the light has to be told afterwards through
    // SettingsChanged. The bias is not clamped: -7 is stored as -7.
    light.EditSettings().shadowBias = bias;
    light.SettingsChanged();
}

float Light_get_shadowStrength(ScriptingObjectPtr self)
{
    return AccessOf<LightAccess>(self).GetSettings().shadowStrength;
}

void Light_set_shadowStrength(ScriptingObjectPtr self, float strength)
{
    SetLightShadowStrength(AccessOf<LightAccess>(self), strength);
}

// LineRenderer
void LineRenderer_set_startColor_Injected(ScriptingObjectPtr self, const float* color)
{
    LineRendererAccess& renderer = AccessOf<LineRendererAccess>(self);
    // Passing through bytes limits the colour to 256 steps a channel: 0.5 becomes 128 and is
    // stored as 128/255, about 0.502.
    const ColorRGBA32 bytes = ColorRGBA32::FromColorRGBAf(ColorFrom(color));
    Gradient& gradient = renderer.EditLineParameters().colorGradient;
    // Entry 0 carries the first colour key in r, g and b and the first alpha key in a, so one
    // entry takes the whole colour.
    ColorRGBAf& first = gradient.m_Keys[0];
    first.r = bytes.r / 255.0f;
    first.g = bytes.g / 255.0f;
    first.b = bytes.b / 255.0f;
    first.a = bytes.a / 255.0f;
}

void LineRenderer_set_endColor_Injected(ScriptingObjectPtr self, const float* color)
{
    LineRendererAccess& renderer = AccessOf<LineRendererAccess>(self);
    const ColorRGBA32 bytes = ColorRGBA32::FromColorRGBAf(ColorFrom(color));
    SetGradientEndColor(renderer.EditLineParameters().colorGradient, bytes);
}

// TrailRenderer
float TrailRenderer_get_time(ScriptingObjectPtr self)
{
    return AccessOf<TrailRendererAccess>(self).GetTrailTime();
}

void TrailRenderer_set_time(ScriptingObjectPtr self, float seconds)
{
    AccessOf<TrailRendererAccess>(self).SetTrailTime(seconds);
}

// Gives the width a script sees: a key of 1.5 under a multiplier of 2 reads as 3. With a single
// key the first and last are the same one, and an empty curve reads as 0.
float KeyWidth(const LineParameters& line, bool last)
{
    const AnimationCurve& curve = line.widthCurve;
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    return curve.GetKey(last ? curve.GetKeyCount() - 1 : 0).value * line.widthMultiplier;
}

float TrailRenderer_get_startWidth(ScriptingObjectPtr self)
{
    return KeyWidth(AccessOf<TrailRendererAccess>(self).GetLineParameters(), false);
}

float TrailRenderer_get_endWidth(ScriptingObjectPtr self)
{
    return KeyWidth(AccessOf<TrailRendererAccess>(self).GetLineParameters(), true);
}

void TrailRenderer_set_startWidth(ScriptingObjectPtr self, float width)
{
    TrailRendererAccess& trail = AccessOf<TrailRendererAccess>(self);
    LineParameters& line = trail.EditLineParameters();
    // No width divided by a zero multiplier fits the curve: it stays as it is.
    if (line.widthMultiplier == 0.0f)
        return;
    AnimationCurve& curve = line.widthCurve;
    // The inverse of KeyWidth, so that a width reads back as it was set: 1 under a multiplier of 2
    // is stored as 0.5.
    const float value = width / line.widthMultiplier;
    // An empty curve gets its first key.
    if (curve.GetKeyCount() == 0)
    {
        curve.AddKey(Keyframe(0.0f, value));
        return;
    }
    curve.GetKey(0).value = value;
    // The key was changed through a reference, unseen by the curve, so what it cached from the old
    // value has to be dropped.
    curve.InvalidateCache();
}

void TrailRenderer_set_endWidth(ScriptingObjectPtr self, float width)
{
    // Kept apart from the start width because this one may have to add a key: a curve with one key
    // would otherwise have its start changed too.
    SetEndWidth(AccessOf<TrailRendererAccess>(self).EditLineParameters(), width);
}

} // namespace

void RegisterLightAndLineInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(TrailRendererCalls, NUVRO_TRAIL_RENDERER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(LightCalls, NUVRO_LIGHT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(LineRendererCalls, NUVRO_LINE_RENDERER_CALLS);
}
