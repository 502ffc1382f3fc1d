/*
 * Turns the argument record of a script into the native drawer's arguments and draws at once. The
 * two script references are resolved to native objects of the expected type, the colour is packed
 * into bytes, and the other fields are copied over unchanged.
 */
#include "Modules/IMGUI/Bindings/GUITextureDrawingBindings.h"

#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
// A null reference, a wrapper without a native object and a native object of another type all end
// up as null. The type is checked before the cast, so the result can be used as a T.
template<typename T>
T* NativeOrNull(ScriptingObjectPtr object)
{
    Object* native = object != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(object)) : nullptr;
    return native != nullptr && native->Is<T>() ? static_cast<T*>(native) : nullptr;
}

void Graphics_Internal_DrawTexture(const Internal_DrawTextureArguments* arguments)
{
    // The record is read from here on, so raising the exception has to leave the function.
    if (arguments == nullptr)
        Scripting::RaiseNullReference();
    GUITextureDrawArguments drawing;
    drawing.screenRect = arguments->screenRect;
    drawing.texture = NativeOrNull<Texture>(arguments->texture);
    drawing.sourceRect = arguments->sourceRect;
    drawing.leftBorder = arguments->leftBorder;
    drawing.rightBorder = arguments->rightBorder;
    drawing.topBorder = arguments->topBorder;
    drawing.bottomBorder = arguments->bottomBorder;
    // Each float channel becomes a byte: (1, 0.5, 0, 0.25) is drawn as (255, 128, 0, 64).
    drawing.color = ColorRGBA32::FromColorRGBAf(arguments->color);
    drawing.borderWidths = arguments->borderWidths;
    drawing.cornerRadii = arguments->cornerRadii;
    drawing.material = NativeOrNull<Material>(arguments->material);
    drawing.pass = arguments->pass;
    DrawGUITexture(drawing);
}

const InternalCallEntry kGUITextureDrawingCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.Graphics::Internal_DrawTexture", Graphics_Internal_DrawTexture),
};
} // namespace

void RegisterGUITextureDrawingInternalCalls()
{
    RegisterInternalCalls(kGUITextureDrawingCalls, sizeof(kGUITextureDrawingCalls) / sizeof(kGUITextureDrawingCalls[0]));
}
