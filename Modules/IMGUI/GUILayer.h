#pragma once
// GUILayer: the behaviour that makes its game object's camera draw the legacy GUI
// elements. The camera calls RenderGUIElements while it renders; elements whose layer
// is in the camera's culling mask draw in the order of their local z, smallest first.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Rect.h"

class Camera;

class GUILayer : public Behaviour
{
public:
    GUILayer(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    static void RenderGUIElements(uint32_t cullingMask, Camera& camera, const Rectf& cameraRect);
};

// The camera's hook: draws the elements when the camera's game object has an enabled
// GUILayer, and answers whether it had one.
bool RenderCameraGUILayer(Camera& camera, uint32_t cullingMask, const RectInt& rect);

void RegisterGUILayerClass();
