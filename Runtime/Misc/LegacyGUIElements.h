#pragma once
// The legacy screen-space GUI elements (GUITexture and its kin, drawn by a camera's GUI
// layer) as scripts reach them: which objects are elements, an element's screen
// rectangle for a camera's pixel rectangle, a texture element's colour, texture and pixel
// inset, and every registered element in registration order. The GUI module installs
// its implementation; until then no object is an element and every layer hits nothing.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class Texture;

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
};

inline ILegacyGUIElements*& LegacyGUIElementsSlot()
{
    static ILegacyGUIElements* elements = nullptr;
    return elements;
}

inline void SetLegacyGUIElements(ILegacyGUIElements* elements) { LegacyGUIElementsSlot() = elements; }
inline ILegacyGUIElements* GetLegacyGUIElements() { return LegacyGUIElementsSlot(); }
