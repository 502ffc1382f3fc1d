#pragma once
// The legacy screen-space GUI elements (GUITexture and its kin, drawn by a camera's GUI
// layer) as scripts reach them: which objects are elements, an element's screen
// rectangle for a camera's pixel rectangle, a texture element's colour, texture and pixel
// inset, every registered element in registration order, and the texture drawer of the
// immediate texture draws. The GUI module installs its implementation; until then no
// object is an element, every layer hits nothing and no texture is drawn.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Material;
class Object;
class Texture;

// One screen-space texture draw: the screen rectangle, the part of the texture drawn,
// the nine-slice borders in pixels (all 0: one quad), the tint, the rounded-rectangle
// border widths and corner radii (all widths 0: filled), and the material and pass
// (null: the drawer's own GUI-texture material; a negative pass draws every pass).
struct LegacyTextureDraw
{
    Rectf screenRect;
    Texture* texture = nullptr;
    Rectf sourceRect;
    int32_t leftBorder = 0;
    int32_t rightBorder = 0;
    int32_t topBorder = 0;
    int32_t bottomBorder = 0;
    ColorRGBA32 color;
    Vector4f borderWidths;
    Vector4f cornerRadii;
    Material* material = nullptr;
    int32_t pass = -1;
};

class ILegacyGUIElements
{
public:
    virtual ~ILegacyGUIElements() = default;

    virtual bool IsElement(const Object& object) const = 0;
    virtual bool IsTextureElement(const Object& object) const = 0;
    virtual bool IsLayer(const Object& object) const = 0;

    // The element's rectangle on the screen of a camera drawing into cameraRect (pixels).
    virtual Rectf GetScreenRect(const Object& element, const Rectf& cameraRect) const = 0;
    // Every registered element.
    virtual void GetElements(dynamic_array<Object*>& elements) const = 0;

    // A texture element's colour and texture: setting either rebuilds its draw data; a
    // texture also keeps its width, height and filtering. The pixel inset is kept as set.
    virtual ColorRGBAf GetColor(const Object& element) const = 0;
    virtual void SetColor(Object& element, const ColorRGBAf& color) = 0;
    virtual Texture* GetTexture(const Object& element) const = 0;
    virtual void SetTexture(Object& element, Texture* texture) = 0;
    virtual Rectf GetPixelInset(const Object& element) const = 0;
    virtual void SetPixelInset(Object& element, const Rectf& inset) = 0;

    // Draws now with the current render target (a null texture logs and draws nothing).
    virtual void DrawTexture(const LegacyTextureDraw& draw) = 0;
};

inline ILegacyGUIElements*& LegacyGUIElementsSlot()
{
    static ILegacyGUIElements* elements = nullptr;
    return elements;
}

inline void SetLegacyGUIElements(ILegacyGUIElements* elements) { LegacyGUIElementsSlot() = elements; }
inline ILegacyGUIElements* GetLegacyGUIElements() { return LegacyGUIElementsSlot(); }
