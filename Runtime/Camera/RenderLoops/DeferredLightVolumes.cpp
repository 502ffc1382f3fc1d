/*
 * Draws the geometry that a deferred light is shaded through, either a built-in mesh scaled to the
 * light's range or a screen rectangle whose normals carry camera rays. DrawLightVolume asks
 * ChooseLightVolumeMesh for a mesh name and turns to DrawLightQuadForEye when it gets null.
 * DrawLightQuad sends one rectangle of the caller's down the same path, shared by both eyes. In
 * mono the rectangle relies on matrices the caller has loaded, while a stereo eye loads its own
 * and restores them. CreateDeferredDepthTexture stands apart and copies the bound depth into a
 * texture of the current camera stack.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightVolumes.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStackRenderingState.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshDrawing.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SinglePassStereoSupport.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
constexpr float kLightQuadNearFactor = 1.001f;
constexpr float kFineSphereScreenHeight = 0.25f;
constexpr int kBuiltinDeferredDepth = 5;
constexpr RenderTextureFormat kDeferredDepthColorFormat = 1;
constexpr int kDeferredDepthPointFilter = 0;
} // namespace

const char* ChooseLightVolumeMesh(const ActiveLight& light, bool forceQuad)
{
    if (forceQuad)
        return nullptr;
    // The first eye's rectangle decides for both eyes, so they get the same sphere. The comparison
    // is strict: a height of exactly 0.25 still takes the coarse one.
    if (light.type == kLightPoint)
        return light.screenRects[0].height > kFineSphereScreenHeight ? kLightVolumeFineSphere : kLightVolumeCoarseSphere;
    if (light.type == kLightSpot)
        return kLightVolumePyramid;
    return nullptr;
}

void DrawLightVolume(GfxDevice& device, Camera& camera, const ActiveLight& light, const Vector3f& lightPosition, const Matrix4x4f& lightMatrix, float spotFactor,
                     bool forceQuad, uint32_t channels)
{
    const float range = light.type == kLightRectangle || light.type == kLightDisc ? (light.light != nullptr ? light.light->areaRange : light.range) : light.range;
    const char* meshName = ChooseLightVolumeMesh(light, forceQuad);
    if (meshName == nullptr)
    {
        // A near plane of 0.5 gives a depth of 0.5005. It sets the length of the corner rays; the
        // vertices themselves stay at z = 0.
        const float depth = camera.GetNear() * kLightQuadNearFactor;
        if (device.GetSinglePassStereo() != kSinglePassStereoNone)
        {
            DrawLightQuadForEye(device, camera, channels, light.screenRects[0], kStereoscopicEyeLeft, depth);
            DrawLightQuadForEye(device, camera, channels, light.screenRects[1], kStereoscopicEyeRight, depth);
        }
        else
            DrawLightQuadForEye(device, camera, channels, light.screenRects[0], kStereoscopicEyeMono, depth);
        return;
    }
    Mesh* mesh = GetBuiltinResourceRegistry().GetResource<Mesh>(core::string(meshName));
    if (mesh == nullptr)
        return;
    Matrix4x4f matrix;
    if (light.type == kLightPoint)
    {
        // A sphere needs no orientation, so the light's own matrix is left out and just its
        // position is used.
        matrix.SetTranslate(lightPosition);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(range, range, range));
        matrix *= scale;
    }
    else
    {
        // The spot factor is the cotangent of half the cone angle: with a range of 10 and a factor
        // of 2 the pyramid is scaled by 5 across and 10 along the axis. A factor of 0 falls back
        // to the range instead of dividing by it.
        const float width = spotFactor != 0.0f ? range / spotFactor : range;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(width, width, range));
        matrix = lightMatrix;
        matrix *= scale;
    }
    DrawMeshWithMatrix(channels, *mesh, -1, matrix, 0);
}

void DrawLightQuadForEye(GfxDevice& device, Camera& camera, uint32_t channels, const Rectf& rect, int eye, float depth)
{
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    // This order has to match the one CalculateFrustumCorners fills the rays in, because rays[i]
    // is paired with points[i] below.
    const Vector3f points[4] = {Vector3f(x0, y0, 0), Vector3f(x0, y1, 0), Vector3f(x1, y1, 0), Vector3f(x1, y0, 0)};
    Vector3f rays[4];
    const int previousEye = device.GetStereoActiveEye();
    const bool stereoEye = eye != kStereoscopicEyeMono;
    if (!stereoEye)
        for (int i = 0; i < 4; ++i)
            rays[i] = camera.ViewportToCameraPoint(Vector3f(points[i].x, points[i].y, depth));
    else
    {
        device.SaveStereoMatrices();
        // The active eye is passed as a bit, so eye 0 becomes 1 and eye 1 becomes 2. The value
        // read beforehand is already in that form and goes back unshifted.
        device.SetStereoActiveEye(1 << eye);
        Matrix4x4f ortho;
        ortho.SetOrtho(0, 1, 0, 1, -1, 100);
        device.SetStereoMatrix(eye, kStereoMatrixView, Matrix4x4f(Matrix4x4f::IdentityTag()));
        device.SetStereoMatrix(eye, kStereoMatrixProjection, ortho);
        device.SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
        // The corners come in the order (x0, y0), (x0, y1), (x1, y1), (x1, y0).
        camera.CalculateFrustumCorners(Rectf(x0, y0, rect.width, rect.height), depth, rays, eye);
    }
    device.ImmediateBegin(kPrimitiveQuads, int(channels));
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateNormal(rays[i].x, rays[i].y, rays[i].z);
        device.ImmediateVertex(points[i].x, points[i].y, 0.0f);
    }
    device.ImmediateEnd();
    if (stereoEye)
    {
        device.RestoreStereoMatrices();
        device.SetStereoActiveEye(previousEye);
    }
}

void DrawLightQuad(GfxDevice& device, Camera& camera, uint32_t channels, const Rectf& rect, float depth)
{
    if (device.GetSinglePassStereo() != kSinglePassStereoNone)
    {
        DrawLightQuadForEye(device, camera, channels, rect, kStereoscopicEyeLeft, depth);
        DrawLightQuadForEye(device, camera, channels, rect, kStereoscopicEyeRight, depth);
    }
    else
        DrawLightQuadForEye(device, camera, channels, rect, kStereoscopicEyeMono, depth);
}

bool CreateDeferredDepthTexture(GfxDevice& device, DepthBufferFormat depthFormat, RenderTexture*& texture)
{
    // Cleared before the first test, so each early return leaves the caller with null and not with
    // its old pointer.
    texture = nullptr;
    const int renderer = int(device.GetRenderer());
    if (renderer != kGfxRendererOpenGLES3x && renderer != 17)
        return false;
    RenderManager* manager = GetRenderManager();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    if (stack == nullptr)
        return false;
    texture = stack->GetTemporaryBuiltinRenderTexture(kBuiltinDeferredDepth, -1, -1, depthFormat, kDeferredDepthColorFormat, 0, 0, 1);
    if (texture == nullptr)
        return false;
    texture->SetName("Deferred Depth");
    texture->SetFilterMode(kDeferredDepthPointFilter);
    // The texture is created before its depth surface is handed to the resolve below as the
    // destination.
    texture->Create();
    // The call fills one colour handle per bound target.
    RenderSurfaceHandle boundColors[kMaxSupportedRenderTargets];
    const RenderSurfaceHandle boundDepth = device.GetActiveRenderTargets(boundColors);
    device.ResolveDepthIntoTexture(boundDepth, RenderSurfaceHandle(texture->GetDepthSurface()));
    return true;
}
