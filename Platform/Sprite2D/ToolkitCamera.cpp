/*
 * Works out how much of the world a camera shows on the current screen and where anchored points
 * lie in that view. Native size, overrides and screen size are the inputs; their setters end in
 * Recompute, which renews m_Size, and the view rectangle and pixel size are derived from it on
 * request. Live cameras stand in one static list, kept by constructor and destructor, which
 * CameraForLayer searches in order of creation.
 */
#include "Platform/Sprite2D/ToolkitCamera.h"

#include <algorithm>

namespace Sprite2D
{
namespace
{
// Cameras in the order they were made; each removes itself when it dies, so no camera
// outlives a test.
std::vector<ToolkitCamera*> s_ToolkitCameras;

// -1, 0 or +1: the inward direction of an anchor's column or row.
float Inward(int index)
{
    return index == 0 ? 1.0f : index == 2 ? -1.0f : 0.0f;
}
}

// Until RefreshScreenSize is called, the screen counts as the native resolution cut to whole
// pixels.
ToolkitCamera::ToolkitCamera(uint32_t layerMask, Vector2 nativeResolution, float orthographicSize)
    : m_LayerMask(layerMask), m_NativeResolution(nativeResolution), m_NativeSize(orthographicSize),
      m_Size(orthographicSize), m_ScreenWidth(static_cast<int>(nativeResolution.x)),
      m_ScreenHeight(static_cast<int>(nativeResolution.y))
{
    s_ToolkitCameras.push_back(this);
}

ToolkitCamera::~ToolkitCamera()
{
    s_ToolkitCameras.erase(std::remove(s_ToolkitCameras.begin(), s_ToolkitCameras.end(), this), s_ToolkitCameras.end());
}

ToolkitCamera* ToolkitCamera::CameraForLayer(int layer)
{
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so these layers
    // never reach the mask test.
    if (layer < 0 || layer >= 32)
        return nullptr;
    for (ToolkitCamera* camera : s_ToolkitCameras)
        if (camera->m_LayerMask & (1u << layer))
            return camera;
    return nullptr;
}

void ToolkitCamera::SetNativeOrthographicSize(float size)
{
    m_NativeSize = size;
    Recompute();
}

void ToolkitCamera::SetResolutionOverrides(std::vector<ResolutionOverride> overrides)
{
    m_Overrides = std::move(overrides);
    Recompute();
}

// The first match wins, so a catch-all of 0 x 0 belongs at the end of the list. The pointer leads
// into m_Overrides and is valid until the overrides are next replaced.
const ResolutionOverride* ToolkitCamera::CurrentOverride() const
{
    for (const ResolutionOverride& candidate : m_Overrides)
        if (candidate.Matches(m_ScreenWidth, m_ScreenHeight))
            return &candidate;
    return nullptr;
}

void ToolkitCamera::RefreshScreenSize(int width, int height)
{
    // At least 1, because the view and pixel sizes divide by the height.
    m_ScreenWidth = std::max(width, 1);
    m_ScreenHeight = std::max(height, 1);
    Recompute();
}

void ToolkitCamera::Recompute()
{
    // Starting from the native size keeps scales from piling up over repeated calls.
    m_Size = m_NativeSize;
    const ResolutionOverride* match = CurrentOverride();
    if (!match)
        return;
    // With native height 640 and size 3.2, a screen 1280 high gives 6.4: twice the units over
    // twice the pixels.
    if (match->pixelPerfect && m_NativeResolution.y > 0)
        m_Size = m_NativeSize * static_cast<float>(m_ScreenHeight) / m_NativeResolution.y;
    if (match->scale > 0)
        m_Size /= match->scale;
}

Rect ToolkitCamera::ViewRect() const
{
    float height = m_Size * 2;
    float width = height * static_cast<float>(m_ScreenWidth) / static_cast<float>(m_ScreenHeight);
    return {m_Position.x - width / 2, m_Position.y - height / 2, width, height};
}

float ToolkitCamera::WorldUnitsPerPixel() const
{
    // m_Size is half the view's height: 3.2 on 640 pixels gives 0.01 units per pixel.
    return m_Size * 2 / static_cast<float>(m_ScreenHeight);
}

Vector2 CameraAnchor::ScreenPosition(int screenWidth, int screenHeight) const
{
    Vector2 base = AnchorPoint({0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)}, point);
    return {base.x + inset.x * Inward(AnchorColumn(point)), base.y + inset.y * Inward(AnchorRow(point))};
}

Vector2 CameraAnchor::WorldPosition(const ToolkitCamera& camera) const
{
    Vector2 base = AnchorPoint(camera.ViewRect(), point);
    float perPixel = camera.WorldUnitsPerPixel();
    // The inset is in pixels and the view in world units, hence the conversion before it is added.
    return {base.x + inset.x * perPixel * Inward(AnchorColumn(point)),
            base.y + inset.y * perPixel * Inward(AnchorRow(point))};
}
}
