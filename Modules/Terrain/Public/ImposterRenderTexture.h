#pragma once
// The pictures distant terrain trees are drawn with: one render texture holding, side by
// side, every tree prototype as seen from the viewing camera's direction, taken by a
// hidden orthographic camera. While the camera turns the pictures are retaken every frame
// into a texture without mipmaps; once it has rested for 16 frames they are taken once
// more into a mipmapped texture, which is shown until the camera turns again.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class RenderTexture;
class TreeDatabase;

inline constexpr int32_t kImposterSlotHeight = 256;
inline constexpr int32_t kImposterMaxTextureWidth = 2048;
// Frames at rest before the mipmapped pictures are taken.
inline constexpr int32_t kImposterStillFrames = 16;
// Angles closer than this (0.1 degree, in radians) count as unchanged.
inline constexpr float kImposterAngleTolerance = 0.0017453292f;

// The texture width for slots of total width `slots` texels: the power of two nearest to
// it (the larger one on a tie), at most 2048.
int32_t ComputeImposterTextureWidth(float slots);

class ImposterRenderTexture
{
public:
    // Lays out one slot per prototype record of the database and makes the textures and
    // the camera; without prototypes there is nothing to picture and nothing is made.
    explicit ImposterRenderTexture(TreeDatabase& database);
    virtual ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    virtual void CreateTextures(int width, int height);
    static RenderTexture* CreateImposterTexture(int width, int height, bool mipMaps, int format);

    // angles: the viewing camera's pitch and yaw in radians. True when the texture the
    // billboards show changed (the caller binds it again).
    bool UpdateImposters(const Vector2f& angles);
    // The fade of billboards seen from above: 0 up to 40 degrees of pitch, 1 from 90.
    float GetBillboardParameters(float& oneMinusCos, float& fade) const;

    // The texture the billboards show (null without prototypes).
    RenderTexture* GetTexture() const { return m_UsingMipTexture ? m_MipTexture : m_Texture; }
    RenderTexture* GetPlainTexture() const { return m_Texture; }
    RenderTexture* GetMipTexture() const { return m_MipTexture; }
    const dynamic_array<Rectf>& GetPrototypeRects() const { return m_PrototypeRects; }
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }
    Camera* GetCamera() const { return m_Camera; }
    int32_t GetTextureWidth() const { return m_TextureWidth; }
    int32_t GetStillFrames() const { return m_StillFrames; }
    bool IsUsingMipTexture() const { return m_UsingMipTexture != 0; }

private:
    void RenderImposters();
    void SwitchTexture(bool mip);

    TreeDatabase& m_TreeDatabase;
    dynamic_array<Rectf> m_PrototypeRects;
    Camera* m_Camera = nullptr;
    int32_t m_CameraID = 0;
    RenderTexture* m_Texture = nullptr;
    RenderTexture* m_MipTexture = nullptr;
    Vector2f m_LastAngles;
    uint8_t m_UsingMipTexture = 1;
    int32_t m_StillFrames = 0;
    int32_t m_TextureWidth = 0;
    int32_t m_SlotHeight = kImposterSlotHeight;
    int32_t m_MaxTextureWidth = kImposterMaxTextureWidth;
    Matrix4x4f m_CameraToWorld = Matrix4x4f(Matrix4x4f::IdentityTag());
};
