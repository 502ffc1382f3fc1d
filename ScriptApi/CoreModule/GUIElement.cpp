/*
 * Forwards the legacy GUI elements' hit tests and properties to the engine through one ScriptCall
 * object per engine call. Vectors, rectangles and colours go by address, viewed as the engine's
 * own types through AsEngine. An element's hit test passes down its overloads, from a 3D point to
 * a point with a camera to a point with a rectangle, and only the last calls the engine; a layer's
 * hit test calls it directly.
 */
#include "ScriptApi/CoreModule/GUIElement.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/GUIElementCalls.h"
#include "ScriptApi/Calls/CoreModule/GUILayerCalls.h"
#include "ScriptApi/Calls/CoreModule/GUITextureCalls.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using ElementPointer = ScriptRuntime::Object*;

ScriptCall<GUIElementCalls::HitTest_Injected> s_GUIElementHitTest;
ScriptCall<GUITextureCalls::get_color_Injected> s_GUITextureGetColor;
ScriptCall<GUITextureCalls::set_color_Injected> s_GUITextureSetColor;
ScriptCall<GUITextureCalls::get_texture> s_GUITextureGetTexture;
ScriptCall<GUITextureCalls::set_texture> s_GUITextureSetTexture;
ScriptCall<GUITextureCalls::get_pixelInset_Injected> s_GUITextureGetPixelInset;
ScriptCall<GUITextureCalls::set_pixelInset_Injected> s_GUITextureSetPixelInset;
ScriptCall<GUILayerCalls::HitTest_Injected> s_GUILayerHitTest;
} // namespace

Rect GUIElement::GetCameraOrWindowRect(Camera* camera)
{
    // Wrapped in a Ref so that the engine's null comparison applies: a camera whose engine object
    // is gone counts as none, and pixelRect is not called on it.
    if (Ref<Camera>(camera) != nullptr)
        return camera->pixelRect();
    return Rect{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

bool GUIElement::HitTest(Vector3 screenPosition)
{
    // The typed null picks the camera overload, which then falls back to the whole screen.
    return HitTest(Vector2{screenPosition.x, screenPosition.y}, static_cast<Camera*>(nullptr));
}

bool GUIElement::HitTest(Vector2 screenPosition, Camera* camera)
{
    return HitTest(screenPosition, GetCameraOrWindowRect(camera));
}

bool GUIElement::HitTest(Vector2 screenPosition, Rect cameraRect)
{
    return s_GUIElementHitTest(this, AsEngine<Vector2f>(&screenPosition), AsEngine<Rectf>(&cameraRect));
}

Color GUITexture::color()
{
    // The engine writes its result into this local through the pointer.
    Color value{};
    s_GUITextureGetColor(this, AsEngine<ColorRGBAf>(&value));
    return value;
}
void GUITexture::set_color(Color value) { s_GUITextureSetColor(this, AsEngine<ColorRGBAf>(&value)); }
Ref<Texture> GUITexture::texture() { return Ref<Texture>(static_cast<Texture*>(s_GUITextureGetTexture(this))); }
void GUITexture::set_texture(Texture* value) { s_GUITextureSetTexture(this, value); }
Rect GUITexture::pixelInset()
{
    Rect value{};
    s_GUITextureGetPixelInset(this, AsEngine<Rectf>(&value));
    return value;
}
void GUITexture::set_pixelInset(Rect value) { s_GUITextureSetPixelInset(this, AsEngine<Rectf>(&value)); }

Ref<GUIElement> GUILayer::HitTest(Vector3 screenPosition)
{
    Vector2 point{screenPosition.x, screenPosition.y};
    // An empty result stays an empty reference through the cast.
    return Ref<GUIElement>(static_cast<GUIElement*>(s_GUILayerHitTest(this, AsEngine<Vector2f>(&point))));
}
} // namespace NuvroEngine

// The bodies are empty because these classes register no methods or fields, only their names and
// parents.
NUVRO_SCRIPT_CLASS(NuvroEngine::GUIElement, NuvroEngine::Behaviour, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GUIElement") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::GUITexture, NuvroEngine::GUIElement, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GUITexture") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::GUILayer, NuvroEngine::Behaviour, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GUILayer") {}
