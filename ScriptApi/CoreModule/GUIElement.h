#pragma once
// The legacy screen-space GUI elements: GUIElement with its hit tests, GUITexture's
// colour, texture and pixel inset, and GUILayer, the camera component that finds the
// element under a screen point.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Camera;
class Texture;

class GUIElement : public Behaviour
{
public:
    // Only x and y count; the whole screen is the rectangle.
    bool HitTest(Vector3 screenPosition);
    // The camera's pixel rectangle, or the whole screen without a camera.
    bool HitTest(Vector2 screenPosition, Camera* camera);
    bool HitTest(Vector2 screenPosition, Rect cameraRect);
    static Rect GetCameraOrWindowRect(Camera* camera);
};

class GUITexture : public GUIElement
{
public:
    Color color();
    void set_color(Color value);
    Ref<Texture> texture();
    void set_texture(Texture* value);
    Rect pixelInset();
    void set_pixelInset(Rect value);
};

class GUILayer : public Behaviour
{
public:
    // Only x and y count; null when no element is under the point.
    Ref<GUIElement> HitTest(Vector3 screenPosition);
};
} // namespace NuvroEngine
