/*
 * Carries the script bindings' calls on legacy GUI elements over to the element, texture element
 * and layer classes. Objects arrive as plain Object references, so a caller asks one of the type
 * tests first and the accessors then cast without checking. A single shared instance is published
 * together with the camera's layer hook, and removal compares against that same instance and hook.
 */
#include "Modules/IMGUI/LegacyGUIElementsService.h"

#include "Modules/IMGUI/GUIElement.h"
#include "Modules/IMGUI/GUILayer.h"
#include "Modules/IMGUI/GUITexture.h"
#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Runtime/Camera/CameraRenderHooks.h"

namespace
{
// The callers ask only after IsElement or IsTextureElement said yes.
GUIElement& AsElement(const Object& object)
{
    // The static cast does no check, so an object of another class is undefined behaviour here.
    // Dropping const lets the const queries and the setters share one helper.
    return const_cast<GUIElement&>(static_cast<const GUIElement&>(object));
}

GUITexture& AsTexture(const Object& object)
{
    return const_cast<GUITexture&>(static_cast<const GUITexture&>(object));
}

LegacyGUIElementsService& Service()
{
    // Built on the first call and the same object ever after, so its address can serve as its
    // identity when it is withdrawn.
    static LegacyGUIElementsService service;
    return service;
}
} // namespace

bool LegacyGUIElementsService::IsElement(const Object& object) const
{
    return object.IsDerivedFrom(GUIElement::GetTypeStatic());
}

bool LegacyGUIElementsService::IsTextureElement(const Object& object) const
{
    return object.IsDerivedFrom(GUITexture::GetTypeStatic());
}

bool LegacyGUIElementsService::IsLayer(const Object& object) const
{
    return object.IsDerivedFrom(GUILayer::GetTypeStatic());
}

Rectf LegacyGUIElementsService::GetScreenRect(const Object& element, const Rectf& cameraRect) const
{
    return AsElement(element).GetScreenRect(cameraRect);
}

void LegacyGUIElementsService::GetElements(dynamic_array<Object*>& elements) const
{
    // The registry fills an array of GUIElement pointers, which are then converted one by one to
    // Object pointers. They are appended, so entries already in the caller's array stay.
    dynamic_array<GUIElement*> registered(kMemTempAlloc);
    GetGUIElementRegistry().GetElements(registered);
    for (GUIElement* element : registered)
        elements.push_back(element);
}

ColorRGBAf LegacyGUIElementsService::GetColor(const Object& element) const
{
    return AsTexture(element).GetColor();
}

void LegacyGUIElementsService::SetColor(Object& element, const ColorRGBAf& color)
{
    AsTexture(element).SetColor(color);
}

Texture* LegacyGUIElementsService::GetTexture(const Object& element) const
{
    return AsTexture(element).GetTexture();
}

void LegacyGUIElementsService::SetTexture(Object& element, Texture* texture)
{
    AsTexture(element).SetTexture(texture);
}

Rectf LegacyGUIElementsService::GetPixelInset(const Object& element) const
{
    return AsTexture(element).GetPixelInset();
}

void LegacyGUIElementsService::SetPixelInset(Object& element, const Rectf& inset)
{
    AsTexture(element).SetPixelInset(inset);
}

void LegacyGUIElementsService::DrawTexture(const LegacyTextureDraw& draw)
{
    // Fields are copied one by one; a field added to LegacyTextureDraw must be copied here too, or
    // the drawer sees the default.
    GUITextureDrawArguments arguments;
    arguments.screenRect = draw.screenRect;
    arguments.texture = draw.texture;
    arguments.sourceRect = draw.sourceRect;
    arguments.leftBorder = draw.leftBorder;
    arguments.rightBorder = draw.rightBorder;
    arguments.topBorder = draw.topBorder;
    arguments.bottomBorder = draw.bottomBorder;
    arguments.color = draw.color;
    arguments.borderWidths = draw.borderWidths;
    arguments.cornerRadii = draw.cornerRadii;
    arguments.material = draw.material;
    arguments.pass = draw.pass;
    DrawGUITexture(arguments);
}

void InstallLegacyGUIElements()
{
    SetLegacyGUIElements(&Service());
    GetCameraRenderHooks().renderGUILayer = &RenderCameraGUILayer;
}

void RemoveLegacyGUIElements()
{
    // Each pointer is cleared only while it is still the one installed here, so another service or
    // hook survives and a second call changes nothing.
    if (GetLegacyGUIElements() == &Service())
        SetLegacyGUIElements(nullptr);
    if (GetCameraRenderHooks().renderGUILayer == &RenderCameraGUILayer)
        GetCameraRenderHooks().renderGUILayer = nullptr;
}
