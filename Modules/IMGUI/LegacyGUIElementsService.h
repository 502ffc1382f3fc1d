#pragma once
// The legacy GUI elements as the script bindings reach them (ILegacyGUIElements): the
// element, texture element and layer classes of this module and the GUI texture drawer.
// InstallLegacyGUIElements publishes it and the camera's GUI layer hook;
// RemoveLegacyGUIElements withdraws both.

#include "Runtime/Misc/LegacyGUIElements.h"

class LegacyGUIElementsService : public ILegacyGUIElements
{
public:
    bool IsElement(const Object& object) const override;
    bool IsTextureElement(const Object& object) const override;
    bool IsLayer(const Object& object) const override;
    Rectf GetScreenRect(const Object& element, const Rectf& cameraRect) const override;
    void GetElements(dynamic_array<Object*>& elements) const override;
    ColorRGBAf GetColor(const Object& element) const override;
    void SetColor(Object& element, const ColorRGBAf& color) override;
    Texture* GetTexture(const Object& element) const override;
    void SetTexture(Object& element, Texture* texture) override;
    Rectf GetPixelInset(const Object& element) const override;
    void SetPixelInset(Object& element, const Rectf& inset) override;
    void DrawTexture(const LegacyTextureDraw& draw) override;
};

void InstallLegacyGUIElements();
void RemoveLegacyGUIElements();
