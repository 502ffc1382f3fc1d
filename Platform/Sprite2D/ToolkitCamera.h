#pragma once
// The toolkit's orthographic camera of one or more layers and the camera anchors that
// keep objects at one of the nine points of its view on every screen size. The script
// side tells the camera the screen size (RefreshScreenSize) whenever it changes.

#include <cstdint>
#include <vector>

#include "Platform/Sprite2D/Sprite2DTypes.h"

namespace Sprite2D
{
// An orthographic size for the screens it matches: width and height 0 match any.
// pixelPerfect keeps the world size of a pixel as at the native resolution (the size
// follows the screen height); otherwise the size stays that of the native resolution.
// The size is divided by scale (2 shows twice as large).
struct ResolutionOverride
{
    int width = 0, height = 0;
    float scale = 1;
    bool pixelPerfect = false;
    // How items drawn under this override scale with the screen; the camera itself does
    // not read it, the game's overlays pick their own camera by it.
    int autoScaleMode = 0;

    bool Matches(int screenWidth, int screenHeight) const
    {
        return (width == 0 || width == screenWidth) && (height == 0 || height == screenHeight);
    }
};

class ToolkitCamera
{
public:
    // layerMask: bit n set for layer n.
    ToolkitCamera(uint32_t layerMask, Vector2 nativeResolution, float orthographicSize);
    ~ToolkitCamera();
    ToolkitCamera(const ToolkitCamera&) = delete;
    ToolkitCamera& operator=(const ToolkitCamera&) = delete;

    // The first live camera that draws the layer; null when none does.
    static ToolkitCamera* CameraForLayer(int layer);

    uint32_t LayerMask() const { return m_LayerMask; }
    float NativeOrthographicSize() const { return m_NativeSize; }
    void SetNativeOrthographicSize(float size);
    // Half the view's height in world units for the current screen.
    float OrthographicSize() const { return m_Size; }

    // The first matching override applies; none leaves the native size.
    void SetResolutionOverrides(std::vector<ResolutionOverride> overrides);
    const ResolutionOverride* CurrentOverride() const;
    void RefreshScreenSize(int width, int height);
    int ScreenWidth() const { return m_ScreenWidth; }
    int ScreenHeight() const { return m_ScreenHeight; }

    Vector2 Position() const { return m_Position; }
    void SetPosition(Vector2 position) { m_Position = position; }
    // The view in world units around the camera position.
    Rect ViewRect() const;
    float WorldUnitsPerPixel() const;

private:
    void Recompute();

    uint32_t m_LayerMask;
    Vector2 m_NativeResolution;
    float m_NativeSize;
    float m_Size;
    std::vector<ResolutionOverride> m_Overrides;
    int m_ScreenWidth, m_ScreenHeight;
    Vector2 m_Position;
};

// One of the nine points of a camera's view, moved inwards by an inset in screen pixels
// (x from the left or right edge, y from the bottom or top; the centre line is not moved).
struct CameraAnchor
{
    Anchor point = Anchor::kMiddleCenter;
    Vector2 inset;

    // In screen pixels, (0, 0) the lower left of a screen of the given size.
    Vector2 ScreenPosition(int screenWidth, int screenHeight) const;
    // In world units of the camera's view.
    Vector2 WorldPosition(const ToolkitCamera& camera) const;
};
}
