/*
 * Draws a skybox material once per cube face into a square temporary render texture, reads each
 * face back to the CPU and has ConvertSkyFace write it into the caller's float array. The device
 * is shared state, so the view, projection, winding flip and active target are saved before the
 * face loop and put back after it, also when a readback fails. A device frame is begun only when
 * the caller is not already inside one, and each later exit ends it again under the same
 * condition.
 */
#include "Runtime/GI/Enlighten/GISkyboxCapture.h"

#include "Runtime/Camera/Skybox.h"
#include "Runtime/GI/Enlighten/GIEnvironment.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"

namespace
{
// Each face's camera: the rows right, up and back of its view matrix (it looks along -back).
const float kFaceAxes[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};
// A six-sided sky material draws face i with this pass.
const int kSixSidedFacePass[6] = {2, 3, 4, 5, 0, 1};

constexpr int kHalfFloatRenderFormat = 2;   // ARGBHalf
constexpr int kByteRenderFormat = 0;        // ARGB32
// The capability query and the texture pool number their formats differently: 48 here and 2 above
// both stand for half floats, so the two must not be swapped.
constexpr int kHalfFloatGraphicsFormat = 48;
constexpr int kRenderUsage = 3;
constexpr int kLinearColorSpace = 1;

// Starting from identity leaves the translation zero, so the camera sits at the origin. For face 0
// the back row is (-1, 0, 0), so the camera looks along +X.
Matrix4x4f FaceViewMatrix(int face)
{
    Matrix4x4f view;
    view.SetIdentity();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            view.Get(row, column) = kFaceAxes[face][row][column];
    return view;
}

// Writes straight into the device's parameter array. A name that is not found is skipped silently,
// and the caller must mark the parameters as changed afterwards.
void SetBuiltinVector(BuiltinShaderParams& params, const char* name, float x, float y, float z, float w)
{
    int index = -1;
    if (!FindBuiltinVectorParam(name, &index) || index < 0)
        return;
    float* v = params.vectors[index];
    v[0] = x, v[1] = y, v[2] = z, v[3] = w;
}
}

bool RenderSkyboxEnvironment(Material& material, float intensity, const Vector3f& sunDirection, int32_t resolution, float* output)
{
    if (output == nullptr || resolution <= 0)
        return false;
    GfxDevice& device = GetGfxDevice();
    // Remembered so that a frame opened by the caller is left open for it.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    RenderBufferManager* pool = GetRenderBufferManager();
    if (!device.IsValidState() || pool == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    // Half floats keep the sky's range where the device renders them; bytes otherwise.
    RenderTexture* target = nullptr;
    // This must match the target chosen below: 6 reads back four floats a texel, 5 four bytes,
    // both with alpha first.
    TextureFormat imageFormat = 6;
    if (GetGraphicsCaps().IsFormatSupported(GraphicsFormat(kHalfFloatGraphicsFormat), kRenderUsage, 0))
        target = pool->GetTempBuffer(resolution, resolution, 1, kHalfFloatRenderFormat, 0, 0, 1);
    // Reached both when half floats cannot be rendered and when the pool had no such buffer to
    // give.
    if (target == nullptr)
    {
        target = pool->GetTempBuffer(resolution, resolution, 1, kByteRenderFormat, 0, 0, 1);
        imageFormat = 5;
    }
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    RenderTexture* savedTarget = RenderTexture::GetActive();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const bool savedFlip = device.GetUserFlipWinding();
    Image face(resolution, resolution, imageFormat);
    RenderTexture::SetActive(target);
    device.SetUserFlipWinding(true);
    Matrix4x4f projection;
    // A 90 degree view with aspect 1 covers exactly one cube face, so the six views meet at their
    // edges without gap or overlap.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);

    BuiltinShaderParams& params = device.GetBuiltinParams();
    // The w of 0 marks a direction rather than a position.
    SetBuiltinVector(params, "_WorldSpaceLightPos0", sunDirection.x, sunDirection.y, sunDirection.z, 0.0f);
    SetBuiltinVector(params, "_LightColor0", 0.0f, 0.0f, 0.0f, 0.0f);
    params.changed = true;

    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    // Without a queries object the count is 0, which selects the sphere drawing below.
    const int passCount = queries != nullptr ? queries->GetPassCount(material) : 0;
    const bool gamma = target->GetEffectiveSRGB() || GetActiveColorSpace() != kLinearColorSpace;
    bool readAll = true;
    for (int i = 0; i < 6; ++i)
    {
        device.SetViewMatrix(FaceViewMatrix(i));
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        if (passCount == 6)
            DrawSkyboxFace(material, kSixSidedFacePass[i]);
        else
            DrawSkyboxSphere(material);
        // A failure at face i leaves faces 0 to i-1 already converted in output and the rest
        // untouched.
        if (!device.ReadbackImage(face, 0, 0, resolution, resolution, 0, 0))
        {
            readAll = false;
            break;
        }
        // Brings the rows into the same order on every device before the conversion.
        if (!GetGraphicsCaps().textureOriginIsTop)
            face.FlipImageY();
        ConvertSkyFace(output, intensity, face, i, gamma);
    }

    device.SetUserFlipWinding(savedFlip);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    // The target stops being active before it goes back to the pool, where another user may get
    // it.
    RenderTexture::SetActive(savedTarget);
    pool->ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();
    return readAll;
}
