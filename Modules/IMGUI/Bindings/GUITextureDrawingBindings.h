#pragma once
// The internal call "NuvroEngine.Graphics::Internal_DrawTexture": a texture drawn now, in
// GUI coordinates, as a quad or a nine-slice. The script hands one argument record (below);
// its colour is turned into 8-bit RGBA and the rest goes to the GUI texture drawer as it
// is, which reports a missing texture or material itself. Main thread.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"

// The script's argument record, field for field.
struct Internal_DrawTextureArguments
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

// Registers the call now; the GUI material calls register it with theirs.
void RegisterGUITextureDrawingInternalCalls();
