/*
 * Bridges script calls to the native rect transform, passing vectors and rectangles as plain float
 * arrays. A getter resolves the native object, reads the value and copies it into the caller's
 * slot; a setter resolves the object, loads a pair from the slot and hands it to the native
 * setter. The static registrar only notes the registration function during static initialization,
 * and the script runtime calls it later.
 */
#include "Runtime/Transform/Bindings/RectTransformBindings.h"

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Transform/RectTransform.h"
#include "ScriptApi/Calls/CoreModule/RectTransformCalls.h"

namespace
{
UI::RectTransform& RectTransformOf(ScriptingObjectPtr self) { return Scripting::RequireNativeObject<UI::RectTransform>(self); }

// A pair out of or into the caller's slot; a missing slot is the caller's null reference.
void WritePair(const Vector2f& value, float* out)
{
    // The writes below count on the raise not returning.
    if (out == nullptr)
        Scripting::RaiseNullReference();
    out[0] = value.x;
    out[1] = value.y;
}

Vector2f ReadPair(const float* in)
{
    if (in == nullptr)
        Scripting::RaiseNullReference();
    return Vector2f(in[0], in[1]);
}

// Fills four floats: x, y, width, height, relative to the pivot. A 100 by 100 rectangle with a
// centred pivot gives -50, -50, 100, 100. The rectangle is read before the slot is checked, so
// pending moves are applied even when the slot is missing.
void RectTransform_get_rect_Injected(ScriptingObjectPtr self, float* out)
{
    const Rectf rect = RectTransformOf(self).GetRect();
    if (out == nullptr)
        Scripting::RaiseNullReference();
    out[0] = rect.x;
    out[1] = rect.y;
    out[2] = rect.width;
    out[3] = rect.height;
}

void RectTransform_get_anchorMin_Injected(ScriptingObjectPtr self, float* out) { WritePair(RectTransformOf(self).GetAnchorMin(), out); }
void RectTransform_get_anchorMax_Injected(ScriptingObjectPtr self, float* out) { WritePair(RectTransformOf(self).GetAnchorMax(), out); }
// Not a plain read: pending moves are applied first, which can change the rectangle and send
// messages.
void RectTransform_get_anchoredPosition_Injected(ScriptingObjectPtr self, float* out) { WritePair(RectTransformOf(self).GetAnchoredPosition(), out); }
void RectTransform_get_sizeDelta_Injected(ScriptingObjectPtr self, float* out) { WritePair(RectTransformOf(self).GetSizeDelta(), out); }
void RectTransform_get_pivot_Injected(ScriptingObjectPtr self, float* out) { WritePair(RectTransformOf(self).GetPivot(), out); }

// The setters' result, whether anything changed, is dropped here. The pair is loaded before the
// setter runs, so a missing slot leaves the transform as it was.
void RectTransform_set_anchorMin_Injected(ScriptingObjectPtr self, const float* value) { RectTransformOf(self).SetAnchorMin(ReadPair(value)); }
void RectTransform_set_anchorMax_Injected(ScriptingObjectPtr self, const float* value) { RectTransformOf(self).SetAnchorMax(ReadPair(value)); }
void RectTransform_set_anchoredPosition_Injected(ScriptingObjectPtr self, const float* value) { RectTransformOf(self).SetAnchoredPosition(ReadPair(value)); }
void RectTransform_set_sizeDelta_Injected(ScriptingObjectPtr self, const float* value) { RectTransformOf(self).SetSizeDelta(ReadPair(value)); }
void RectTransform_set_pivot_Injected(ScriptingObjectPtr self, const float* value) { RectTransformOf(self).SetPivot(ReadPair(value)); }

struct RectTransformCallsRegistrar
{
    RectTransformCallsRegistrar() { AddInternalCallRegistrar(&RegisterRectTransformInternalCalls); }
} s_RectTransformCallsRegistrar;
} // namespace

void RegisterRectTransformInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(RectTransformCalls, NUVRO_RECT_TRANSFORM_CALLS);
}
