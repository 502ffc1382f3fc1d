#include "ScriptApi/CoreModule/GUIElement.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ElementPointer = ScriptRuntime::Object*;

InternalCall<bool(ElementPointer, const Vector2f*, const Rectf*)> s_GUIElementHitTest("NuvroEngine.GUIElement::HitTest_Injected(NuvroEngine.Vector2&,NuvroEngine.Rect&)");
InternalCall<void(ElementPointer, ColorRGBAf*)> s_GUITextureGetColor("NuvroEngine.GUITexture::get_color_Injected(NuvroEngine.Color&)");
InternalCall<void(ElementPointer, const ColorRGBAf*)> s_GUITextureSetColor("NuvroEngine.GUITexture::set_color_Injected(NuvroEngine.Color&)");
InternalCall<ElementPointer(ElementPointer)> s_GUITextureGetTexture("NuvroEngine.GUITexture::get_texture()");
InternalCall<void(ElementPointer, ElementPointer)> s_GUITextureSetTexture("NuvroEngine.GUITexture::set_texture(NuvroEngine.Texture)");
InternalCall<void(ElementPointer, Rectf*)> s_GUITextureGetPixelInset("NuvroEngine.GUITexture::get_pixelInset_Injected(NuvroEngine.Rect&)");
InternalCall<void(ElementPointer, const Rectf*)> s_GUITextureSetPixelInset("NuvroEngine.GUITexture::set_pixelInset_Injected(NuvroEngine.Rect&)");
InternalCall<ElementPointer(ElementPointer, const Vector2f*)> s_GUILayerHitTest("NuvroEngine.GUILayer::HitTest_Injected(NuvroEngine.Vector2&)");
} // namespace

Rect GUIElement::GetCameraOrWindowRect(Camera* camera)
{
    if (Ref<Camera>(camera) != nullptr)
        return camera->pixelRect();
    return Rect{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

bool GUIElement::HitTest(Vector3 screenPosition)
{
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
    return Ref<GUIElement>(static_cast<GUIElement*>(s_GUILayerHitTest(this, AsEngine<Vector2f>(&point))));
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::GUIElement, NuvroEngine::Behaviour, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GUIElement") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::GUITexture, NuvroEngine::GUIElement, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GUITexture") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::GUILayer, NuvroEngine::Behaviour, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GUILayer") {}
