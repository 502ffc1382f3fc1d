// The VR device operations the display answers from the plug-in's frame while it runs:
// entries of the VR device shim's table, each called with the display in place of the
// device. Eye n is render pass 0 with render params n when the player renders single-pass,
// else render pass n with render params 0.

#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"

#include <cmath>
#include <cstring>

#include "Modules/XR/VR/VRDevice.h"
#include "Modules/XR/VR/VRDeviceShim.h"
#include "Modules/XR/VR/XRCompositorLayerManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Builtin/GraphicsBlitting.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The shim hands back the pointer that InstallDeviceHandlers passed to SetEntry. That was an
// XRDisplaySubsystem pointer, so this cast must name exactly that type.
XRDisplaySubsystem& Self(void* display)
{
    return *static_cast<XRDisplaySubsystem*>(display);
}

bool RendersSinglePass()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->m_StereoRenderingPath != 0;
}

// The result points into the current read copy of the frame, which a later Swap turns into the
// write copy, so use it at once and do not keep it. Eyes other than 0 and 1 give null.
const XRRenderParams* EyeParams(XRDisplaySubsystem& display, int32_t eye)
{
    if (eye != 0 && eye != 1)
        return nullptr;
    const XRFrameDesc& frame = display.GetFrameReadCopy().frame;
    return RendersSinglePass() ? &frame.renderPasses[0].renderParams[eye] : &frame.renderPasses[eye].renderParams[0];
}

// The pass index is not checked here, so callers must pass one inside the frame's table. The
// result is null when the texture manager finds nothing for the id, and callers test for that.
RenderTexture* PassTexture(XRDisplaySubsystem& display, int32_t pass)
{
    return display.GetTextureManager().FindTexture(display.GetFrameReadCopy().frame.renderPasses[pass].textureId);
}

// In single-pass both eyes share pass 0, so eye 1 gives pass 0 there and pass 1 otherwise.
int32_t EyePass(int32_t eye)
{
    return RendersSinglePass() ? 0 : eye;
}

Quaternionf NormalisedOrIdentity(float x, float y, float z, float w)
{
    const float squared = x * x + y * y + z * z + w * w;
    // A pose the plug-in left all zero would divide by zero below, so it counts as no rotation. A
    // longer quaternion is only scaled: (0, 0, 0, 2) has a squared length of 4 and becomes (0, 0,
    // 0, 1).
    if (squared <= 1e-30f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    const float length = std::sqrt(squared);
    return Quaternionf(x / length, y / length, z / length, w / length);
}

// A kind other than 0 or 1 leaves the identity matrix. The camera matters only for kind 0, because
// a stored matrix already contains its clip planes.
Matrix4x4f ProjectionOf(const XRProjection& projection, const Camera* camera)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (projection.kind == 0)
    {
        const float zNear = camera != nullptr ? camera->GetNear() : 0.0f;
        const float zFar = camera != nullptr ? camera->GetFar() : 0.0f;
        // Half-angle tangents are extents at distance 1, so multiplying by the near distance gives
        // the extents on the near plane. A left tangent of -1 with a near plane of 0.5 gives -0.5.
        const auto& t = projection.halfAngles;
        matrix.SetFrustum(t.left * zNear, t.right * zNear, t.bottom * zNear, t.top * zNear, zNear, zFar);
    }
    else if (projection.kind == 1)
    {
        for (int i = 0; i < 16; ++i)
            matrix.m_Data[i] = projection.matrix[i];
    }
    return matrix;
}

// Poses are in tracking space, the main camera's parent; its world position, rotation
// and scale carry them into the world. Without a parent the pose is already there.
void WorldPose(const XRPose& pose, Vector3f& position, Quaternionf& rotation)
{
    position = Vector3f(pose.position[0], pose.position[1], pose.position[2]);
    rotation = Quaternionf(pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]);
    // The parent is looked up from the main camera, whichever camera the device operation was
    // called with.
    const Camera* camera = static_cast<const Camera*>(FindMainCamera());
    GameObject* gameObject = camera != nullptr ? camera->GetGameObject() : nullptr;
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    if (parent == nullptr)
        return;
    // The order is scale, rotate, translate. With a parent at (10, 0, 0), a quarter turn about y
    // and scale 2, the position (1, 2, 3) becomes (2, 4, 6), then (6, 4, -2), then (16, 4, -2).
    const Quaternionf parentRotation = parent->GetRotation();
    position = parent->GetPosition() + RotateVectorByQuat(parentRotation, Scale(parent->GetLossyScale(), position));
    // The parent's rotation stands on the left so that the pose's own rotation applies first,
    // inside tracking space.
    rotation = parentRotation * rotation;
}

// The inverse of the pose's world rotation and translation, its forward axis negated so
// that the eye looks down negative z.
Matrix4x4f ViewMatrixOf(const XRPose& pose)
{
    Vector3f position;
    Quaternionf rotation;
    WorldPose(pose, position, rotation);
    Matrix4x4f view;
    // No scale enters the matrix. The parent's scale has already moved the position, but distances
    // seen from the eye stay in world units.
    view.SetTRInverse(position, rotation);
    // Negating row 2 flips the sign of view-space z alone: a point one unit ahead of the eye goes
    // from z = 1 to z = -1.
    for (int column = 0; column < 4; ++column)
        view.Get(2, column) = -view.Get(2, column);
    return view;
}

// The sizes have fields of their own; the other settings go into the words array, each at its
// named index.
VREyeTextureDesc EyeDescriptorOf(const RenderTextureDesc& desc)
{
    VREyeTextureDesc eye;
    eye.width = desc.width;
    eye.height = desc.height;
    eye.antiAliasing = desc.antiAliasing;
    eye.volumeDepth = desc.volumeDepth;
    eye.words[kVREyeWordColorFormat] = int32_t(desc.colorFormat);
    eye.words[kVREyeWordDepthFormat] = int32_t(desc.depthFormat);
    eye.words[kVREyeWordDimension] = desc.dimension;
    eye.words[kVREyeWordShadowSamplingMode] = desc.shadowSamplingMode;
    eye.words[kVREyeWordVRUsage] = desc.vrUsage;
    eye.words[kVREyeWordFlags] = int32_t(desc.flags);
    eye.words[kVREyeWordMemoryless] = int32_t(desc.memoryless);
    return eye;
}

// No state is needed for the answer, because the entry is only in the shim between
// InstallDeviceHandlers and RemoveDeviceHandlers.
bool AlwaysActive(void*)
{
    return true;
}
// Picks up the current clip planes and player settings in the hints' write copy. The plug-in sees
// them after the next Swap.
void BeforeRendering(void* display)
{
    Self(display).WriteHints();
}
void SetupDisplayEye(void*, Camera*, int32_t eye, int32_t)
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->SetStereoEyeIndex(eye);
}
bool EyeTexturesEnabled(void*)
{
    return true;
}
// The camera argument is not used, since WorldPose finds the main camera itself. An eye outside 0
// and 1 gets the identity matrix.
Matrix4x4f EyeView(void* display, Camera*, int32_t eye)
{
    const XRRenderParams* params = EyeParams(Self(display), eye);
    return params != nullptr ? ViewMatrixOf(params->pose) : Matrix4x4f::identity;
}
// From the culling pass render pass 0 names; an index outside the table names an all-zero pass.
bool CullingParameters(void* display, Camera* camera, void* parameters)
{
    VRStereoCullingParameters* out = static_cast<VRStereoCullingParameters*>(parameters);
    if (out == nullptr)
        return false;
    const XRFrameDesc& frame = Self(display).GetFrameReadCopy().frame;
    // The index comes from the plug-in and can hold any value, so it is checked on both sides
    // before it selects a pass: 0 to 3 are used, while 4 or -1 select the zero pass.
    const int32_t index = frame.renderPasses[0].cullingPassIndex;
    static const XRCullingPass kZeroPass{};
    const XRCullingPass& pass = index >= 0 && index < kXRMaxCullingPasses ? frame.cullingPasses[index] : kZeroPass;
    out->view = ViewMatrixOf(pass.pose);
    // The passed camera supplies only the near and far planes; the view above goes through the
    // main camera's parent.
    out->projection = ProjectionOf(pass.projection, camera);
    // The plug-in's 32 bits as they are.
    std::memcpy(&out->separation, &pass.separation, sizeof(out->separation));
    return true;
}
VREyeTextureDesc PassDescriptor(void* display)
{
    const RenderTexture* texture = PassTexture(Self(display), 0);
    return texture != nullptr ? EyeDescriptorOf(texture->GetDesc()) : kDefaultVREyeTextureDesc;
}
// Render pass 0's texture onto the current target, cropped to the screen's aspect.
void MirrorBlit(void* display)
{
    RenderTexture* texture = PassTexture(Self(display), 0);
    if (texture == nullptr)
        return;
    // An aspect of 0 stands for unknown, here and for the texture below. XRMirrorSourceRect
    // answers it with the whole texture, so nothing divides by a zero height.
    float screenAspect = 0.0f;
    if (ScreenManager* screen = GetScreenManagerPtr())
        if (screen->GetHeight() > 0)
            screenAspect = float(screen->GetWidth()) / float(screen->GetHeight());
    const float textureAspect = texture->GetDataHeight() > 0 ? float(texture->GetDataWidth()) / float(texture->GetDataHeight()) : 0.0f;
    const Rectf source = XRMirrorSourceRect(textureAspect, screenAspect);
    // An array texture cannot be sampled as a plain 2D texture, so it needs the material that
    // reads a slice.
    const bool array = texture->GetDimension() == kTexDim2DArray;
    BlitTextureWithBuiltinMaterial(texture, Vector2f(source.x, source.y), Vector2f(source.x + source.width, source.y + source.height),
                                   RenderTexture::GetActive(), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f), false,
                                   array ? kBlitMaterialTexArraySlice : kBlitMaterialCopy, 0.0f, 0.0f);
}
Matrix4x4f EyeProjection(void* display, Camera* camera, int32_t eye)
{
    const XRRenderParams* params = EyeParams(Self(display), eye);
    return params != nullptr ? ProjectionOf(params->projection, camera) : Matrix4x4f::identity;
}
// The result is 0 without a texture or with a height of 0, which also keeps the division from
// running on zero.
float PassAspect(void* display, const Rectf&)
{
    const RenderTexture* texture = PassTexture(Self(display), 0);
    if (texture == nullptr || texture->GetDataHeight() == 0)
        return 0.0f;
    return float(texture->GetDataWidth()) / float(texture->GetDataHeight());
}
int32_t PassWidth(void* display)
{
    const RenderTexture* texture = PassTexture(Self(display), 0);
    return texture != nullptr ? texture->GetDataWidth() : 0;
}
int32_t PassHeight(void* display)
{
    const RenderTexture* texture = PassTexture(Self(display), 0);
    return texture != nullptr ? texture->GetDataHeight() : 0;
}
// Reads the flag byte that the plug-in's start call filled, not the player setting behind
// RendersSinglePass. Swap carries the byte from copy to copy, so it lasts beyond the first frame.
bool SinglePassLayout(void* display)
{
    return Self(display).GetFrameReadCopy().frame.startFlag == 0;
}
// Positions stay in tracking space, without the parent transform that EyeView applies. Eye 2 is
// the midpoint of both eyes: x = 1 and x = -1 give 0. Other values give the origin.
Vector3f EyePosition(void* display, int32_t eye)
{
    XRDisplaySubsystem& self = Self(display);
    const auto position = [&](int32_t which) {
        // EyeParams cannot return null here, because the lambda is only called with 0 or 1.
        const float* p = EyeParams(self, which)->pose.position;
        return Vector3f(p[0], p[1], p[2]);
    };
    if (eye == 0 || eye == 1)
        return position(eye);
    if (eye == 2)
        return (position(0) + position(1)) * 0.5f;
    return Vector3f(0.0f, 0.0f, 0.0f);
}
// Like EyePosition this stays in tracking space. Eye 2 is the rotation between the eyes, and other
// values give the identity.
Quaternionf EyeRotation(void* display, int32_t eye)
{
    XRDisplaySubsystem& self = Self(display);
    const auto rotation = [&](int32_t which) {
        const float* r = EyeParams(self, which)->pose.rotation;
        return NormalisedOrIdentity(r[0], r[1], r[2], r[3]);
    };
    if (eye == 0 || eye == 1)
        return rotation(eye);
    if (eye != 2)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // The halfway rotation of the two eyes', taking the second on the first's side of the sphere.
    const Quaternionf a = rotation(0);
    const Quaternionf b = rotation(1);
    // A quaternion and its negative are the same rotation, but their sum cancels. With a = (0, 0,
    // 0, 1) and b = (0, 0, 0, -1) the dot product is -1, so b is flipped and the mean is (0, 0, 0,
    // 1) instead of zero.
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -1.0f : 1.0f;
    // The mean of two unit quaternions is shorter than 1 unless they are equal, so it is
    // normalised again.
    return NormalisedOrIdentity((a.x + sign * b.x) * 0.5f, (a.y + sign * b.y) * 0.5f, (a.z + sign * b.z) * 0.5f, (a.w + sign * b.w) * 0.5f);
}
void* EyeTexture(void* display, int32_t eye)
{
    // This check keeps the pass index inside the table, since EyePass returns the eye itself in
    // multi-pass.
    if (eye != 0 && eye != 1)
        return nullptr;
    return PassTexture(Self(display), EyePass(eye));
}
int32_t PassDimension(void* display)
{
    const RenderTexture* texture = PassTexture(Self(display), 0);
    return texture != nullptr ? int32_t(texture->GetDimension()) : 0;
}
int32_t EyeZeroDimension(void* display)
{
    // EyePass(0) is 0 in both rendering modes, so this gives the same answer as PassDimension.
    const RenderTexture* texture = PassTexture(Self(display), EyePass(0));
    return texture != nullptr ? int32_t(texture->GetDimension()) : 0;
}
// The limit is the size of the layer arrays in the hints and the frame, the same bound UpdateLayer
// and LayerTexture check.
int32_t LayerCounts(void*, int32_t*)
{
    return kXRMaxCompositorLayers;
}
bool RegistrationOpen(void*)
{
    return true;
}
// The engine's render-texture formats 20 and 4 are the plug-in's colour formats 1 and 2.
int32_t LayerColorFormat(int32_t renderTextureFormat)
{
    if (renderTextureFormat == 20)
        return 1;
    if (renderTextureFormat == 4)
        return 2;
    // Every other format falls back to 0, which is kXRColorFormatRGBA32.
    return 0;
}
// Fills the hints' write copy, so the plug-in gets the layers after the next Swap. A null request
// or null entries registers zero layers and still raises the changed flag.
bool RegisterLayers(void* display, const void* request, int32_t count)
{
    XRFrameHints& hints = Self(display).GetHintsWriteCopy();
    const VRCompositorLayerRequest* layers = static_cast<const VRCompositorLayerRequest*>(request);
    // At most 16 layers, and no more than the request holds.
    int32_t taken = count < 0 ? 0 : count;
    // The limits apply in turn: a count of 20 with 5 entries goes to 16 and then to 5.
    if (taken > kXRMaxCompositorLayers)
        taken = kXRMaxCompositorLayers;
    if (layers == nullptr || layers->entries == nullptr)
        taken = 0;
    else if (taken > layers->entryCount)
        taken = layers->entryCount < 0 ? 0 : layers->entryCount;
    for (int32_t i = 0; i < taken; ++i)
    {
        const VRCompositorLayerEntry& entry = layers->entries[i];
        XRTextureDesc& desc = hints.layerTextures[i];
        // Swap carries old hints forward, so the slot is cleared first. Otherwise fields not set
        // below would keep values from an earlier registration.
        desc = XRTextureDesc{};
        desc.colorFormat = LayerColorFormat(entry.colorFormatIndex);
        desc.width = entry.width;
        desc.height = entry.height;
    }
    // Slots past the count keep their old contents; the two counts tell how many are valid.
    hints.layerCount = taken;
    hints.layerTextureCount = taken;
    // The flag stays up in the write copy until CheckFrameStatus clears it.
    hints.layersChanged = 1;
    return true;
}
bool UpdateLayer(void* display, int32_t index, const void* layer)
{
    // The bound is the number of slots, not the registered count, so a slot can be filled whether
    // or not RegisterLayers has counted it.
    if (index < 0 || index >= kXRMaxCompositorLayers || layer == nullptr)
        return false;
    const VRCompositorLayerUpdate& update = *static_cast<const VRCompositorLayerUpdate*>(layer);
    XRCompositorLayerRecord& record = Self(display).GetHintsWriteCopy().layers[index];
    for (int i = 0; i < 3; ++i)
    {
        record.position[i] = update.position[i];
        record.scale[i] = update.scale[i];
    }
    for (int i = 0; i < 4; ++i)
        record.rotation[i] = update.rotation[i];
    // Any nonzero flag is stored as 1, while the byte flag below is passed on as it is.
    record.intFlag = update.flag != 0 ? 1 : 0;
    record.byteFlag = update.byteFlag;
    return true;
}
void* LayerTexture(void* display, int32_t index)
{
    if (index < 0 || index >= kXRMaxCompositorLayers)
        return nullptr;
    XRDisplaySubsystem& self = Self(display);
    return self.GetTextureManager().FindTexture(self.GetFrameReadCopy().frame.layerTextureIds[index]);
}

struct DeviceHandler
{
    uint32_t entry;
    VRDeviceShimFunction function;
};

// The cast drops the signature, so the compiler cannot check a handler against its entry. A
// handler's parameters and return type must match what the shim's caller uses for that entry
// number.
template<typename Function>
VRDeviceShimFunction Handler(Function function)
{
    return reinterpret_cast<VRDeviceShimFunction>(function);
}

// Installing and removing both walk this table, so an entry added here is also reset. The entry
// number decides the slot; the order of rows does not matter.
const DeviceHandler kDisplayDeviceHandlers[] = {
    {1, Handler(&AlwaysActive)},       {16, Handler(&BeforeRendering)},   {24, Handler(&SetupDisplayEye)},  {27, Handler(&EyeTexturesEnabled)},
    {28, Handler(&EyeView)},           {29, Handler(&EyeProjection)},     {30, Handler(&CullingParameters)}, {72, Handler(&PassDescriptor)},    {74, Handler(&MirrorBlit)},     {37, Handler(&PassAspect)},        {47, Handler(&PassWidth)},        {48, Handler(&PassHeight)},
    {49, Handler(&SinglePassLayout)},  {55, Handler(&EyePosition)},       {56, Handler(&EyeRotation)},      {73, Handler(&EyeTexture)},
    {75, Handler(&EyeZeroDimension)},  {76, Handler(&PassDimension)},     {96, Handler(&LayerCounts)},      {97, Handler(&RegistrationOpen)},
    {98, Handler(&RegisterLayers)},    {99, Handler(&UpdateLayer)},       {100, Handler(&LayerTexture)},
};
} // namespace

Rectf XRMirrorSourceRect(float textureAspect, float targetAspect)
{
    // Written as negated comparisons so that a NaN aspect also gives the whole texture, as zero
    // and negative ones do.
    if (!(textureAspect > 0.0f) || !(targetAspect > 0.0f))
        return Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    // Only the side that is too long gets cropped. Aspect 2 on a target of 1 gives ratio 2, width
    // 0.5 and x 0.25; aspect 1 on a target of 2 gives ratio 0.5, height 0.5 and y 0.25.
    const float ratio = textureAspect / targetAspect;
    const float width = ratio > 1.0f ? 1.0f / ratio : 1.0f;
    const float height = ratio < 1.0f ? ratio : 1.0f;
    return Rectf((1.0f - width) * 0.5f, (1.0f - height) * 0.5f, width, height);
}

// The shim keeps this pointer for each entry, so RemoveDeviceHandlers must run before the display
// is destroyed. Update comes once, after all entries are set.
void XRDisplaySubsystem::InstallDeviceHandlers()
{
    IVRDeviceShim& shim = GetIVRDeviceShim();
    for (const DeviceHandler& handler : kDisplayDeviceHandlers)
        shim.SetEntry(handler.entry, handler.function, this);
    shim.Update();
    // Start swaps the buffers soon after this, so the hints must be filled now for the plug-in's
    // first frame to see real values.
    WriteHints();
}

// Used by Stop and by Start when the base start fails, so it must undo everything
// InstallDeviceHandlers set.
void XRDisplaySubsystem::RemoveDeviceHandlers()
{
    IVRDeviceShim& shim = GetIVRDeviceShim();
    for (const DeviceHandler& handler : kDisplayDeviceHandlers)
        shim.ResetEntry(handler.entry);
    shim.Update();
}
