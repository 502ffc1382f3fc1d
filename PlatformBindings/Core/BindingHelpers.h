#pragma once
// Small routines that several families of internal calls share: colour gradients of
// line and trail renderers evaluated and edited the way their script setters need,
// the end width of a line, script arrays of the objects behind instance IDs, and float
// pairs compared by units in the last place. The line setters make a renderer's shared
// line record private with UnshareLineParameters (SharedLineParameters.h) and reach the
// renderers through LineRendererAccess.h.

#include <cstdint>

#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;

// The gradient at time t (0..1) in its own mode, each channel packed to a byte
// (not above 0 gives 0, above 1 gives 255, else value * 255 + 0.5 truncated). A part
// with fewer than two keys evaluates to 1.
ColorRGBA32 EvaluateGradientColor32(const Gradient& gradient, float t);
// Makes the gradient end in the colour: a part with fewer than two keys gets a second
// key at time 1 first; then the last colour key takes r, g, b and the last alpha key a.
void SetGradientEndColor(Gradient& gradient, ColorRGBA32 color);

// The width at the end of the line: width / multiplier becomes the value of the width
// curve's last key, or of a new key at time 1 when the curve has fewer than two.
// A multiplier of 0 leaves the curve unchanged.
void SetEndWidth(LineParameters& parameters, float width);

// The object with the ID: null for 0, else the registered object, else the one the
// persistent manager loads.
Object* DerefInstanceID(int32_t instanceID);
// A script array of the element class holding the wrapper of each object, null where
// the object is gone or has no wrapper.
ScriptingArrayPtr ObjectListToScriptArray(const dynamic_array<int32_t>& instanceIDs, ScriptingClassPtr elementClass);
ScriptingArrayPtr ObjectListToScriptArray(const dynamic_array<Object*>& objects, ScriptingClassPtr elementClass);
// Script strings as engine strings; a null element gives "", a null array nothing.
void ScriptArrayToStringVector(ScriptingArrayPtr array, dynamic_array<core::string>& out);

// Both components within maxUlps units in the last place of each other; floats of
// different signs count as equal only when they compare equal (0 and -0).
bool CompareFloat2Ulps(const float a[2], const float b[2], int32_t maxUlps);
