#pragma once
// The internal calls of the legacy GUI elements: "NuvroEngine.GUIElement::HitTest_Injected"
// (the element's screen rectangle for the camera rectangle holds the point, left and
// bottom edges inclusive), the colour, texture and pixel inset of "NuvroEngine.GUITexture",
// and "NuvroEngine.GUILayer::HitTest_Injected", the topmost element under a screen point
// for the layer's camera: the one with the greatest local z among the elements on a layer
// the camera draws (layer 2, the one cameras ignore for raycasts, left out) that the point
// hits, the first of equals. A receiver without its element raises the empty
// NullReferenceException. "NuvroEngine.Graphics::Internal_DrawTexture" hands a screen
// texture draw to the elements' texture drawer.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

// The script's draw-texture record, passed by reference; the two references follow the
// values at pointer alignment.
struct DrawTextureArguments
{
    Rectf screenRect;
    Rectf sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    ColorRGBAf color;
    Vector4f borderWidths;
    Vector4f cornerRadii;
    int32_t pass;
    ScriptingObjectPtr texture;
    ScriptingObjectPtr material;
};

// Registers the calls now; the camera bindings' registrar does it with theirs.
void RegisterLegacyGUIInternalCalls();
