/*
 * Draws interface batches in two layers. The outer one walks the manager's root canvases for a
 * display, readies the device once for the first overlay it finds, and descends through nested
 * canvases in batch order. The inner one binds a batch's material pass by pass and issues one draw
 * per draw item from the canvas's shared buffers. Between them pass the global depth-test
 * property, set when the target is prepared and put back at the end of the walk, and the device's
 * matrices, set before each batch. Batch data may be read only after its jobs have been waited
 * for.
 */
#include "Modules/UI/CanvasBatchDrawing.h"

#include <cmath>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasJobBatchBuilder.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/ScriptableRenderLoop/RenderPipeline.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace UI
{
namespace
{
constexpr uint32_t kDefaultMaterialHideFlags = 61;
constexpr int32_t kVRWarningLogMode = 0x40200;

// The type check has to come before the cast, because an instance ID may resolve to an object of
// another class. Null and non-materials both come out as null, so callers test once.
Material* AsMaterial(Object* object)
{
    return object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
}

// Instance IDs are kept rather than pointers, so a material destroyed elsewhere shows up as a
// failed lookup and is made again. Zero means nothing has been made yet.
int32_t s_DefaultMaterialID = 0;
int32_t s_ETC1MaterialID = 0;

void SetGUIZTestMode(float mode)
{
    // Without a global pass context this does nothing, so the property keeps no value from the
    // call.
    if (ShaderPassContext* context = GetGlobalShaderPassContext())
        context->properties.SetFloat(GetPropertyNameID(kGUIZTestModeName), mode);
}

void PrepareOverlayTarget(GfxDevice& device, int32_t display)
{
    // Only the stencil is cleared: overlays go on top of what the cameras left in the colour
    // buffer.
    device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    const Vector2f size = GetDisplaySize(display);
    RectInt viewport;
    viewport.width = static_cast<int32_t>(size.x);
    viewport.height = static_cast<int32_t>(size.y);
    device.SetViewport(viewport);
    int index = -1;
    if (FindBuiltinVectorParam("_ScreenParams", &index) && index >= 0)
    {
        BuiltinShaderParams& params = device.GetBuiltinParams();
        float* v = params.vectors[index];
        // The last two components are one plus the size of a pixel: a display of 800 x 600 gives
        // (800, 600, 1.00125, 1.00167).
        v[0] = size.x, v[1] = size.y, v[2] = 1.0f + 1.0f / size.x, v[3] = 1.0f + 1.0f / size.y;
        // The values are written straight into the array, so the change has to be flagged by hand.
        params.changed = true;
    }
    SetGUIZTestMode(8.0f);
}

// Folds the root's local-to-world matrix into the projection, which is why view and world can stay
// identity. A nested canvas gets its root's matrix too, not one built from its own transform. The
// orthographic box is measured in display pixels with the origin at a corner, so on an 800-wide
// display a world x of 400 lands in the middle.
Matrix4x4f GetOverlayProjection(Canvas& canvas)
{
    Canvas& root = canvas.GetRootCanvas();
    const Vector2f size = GetDisplaySize(root.GetTargetDisplay());
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, size.x, 0.0f, size.y, -1000.0f, 1000.0f);
    Matrix4x4f result;
    if (Transform* transform = root.GetTransform())
        MultiplyMatrices4x4(ortho, transform->GetLocalToWorldMatrix(), result);
    else
        result = ortho;
    return result;
}

void ApplyOverlayMatrices(GfxDevice& device, Canvas& canvas)
{
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    device.SetProjectionMatrix(GetOverlayProjection(canvas));
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
}

Material* GetOrCreateDefaultMaterial(int kind, const char* shaderName, const char* materialName, int32_t& cachedID)
{
    // The pipeline is asked on each call, ahead of the cache, so switching pipelines takes effect
    // without forgetting the cached IDs.
    if (Material* material = AsMaterial(GetDefaultMaterialFromRenderPipeline(kind)))
        return material;
    if (Material* cached = AsMaterial(Object::IDToPointer(cachedID)))
        return cached;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        shader = mapper->FindShader(shaderName);
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    // A material built on the error shader is cached like any other; while it lives, a shader that
    // becomes available later is not picked up until the cache is forgotten.
    Material* material = Material::CreateMaterial(shader, kDefaultMaterialHideFlags);
    if (material == nullptr)
        return nullptr;
    material->SetName(materialName);
    cachedID = material->GetInstanceID();
    return material;
}
} // namespace

VertexChannelsInfo CanvasVertexChannels(uint32_t canvasMask, uint32_t passMask)
{
    VertexChannelsInfo info{};
    // Two masks play different parts: the canvas mask decides how the vertex is packed, the pass
    // mask only which channels are declared.
    const uint32_t mask = canvasMask & passMask;
    uint8_t offset = 0;
    auto place = [&](int channel, uint8_t format, uint8_t dimension, uint8_t size) {
        if ((canvasMask >> channel) & 1u)
        {
            if ((mask >> channel) & 1u)
                info.channels[channel] = ChannelInfo{0, offset, format, dimension};
            // The offset advances for a channel the canvas stores even if the pass doesn't read
            // it. With position, colour and one texture coordinate set, the offsets are 0, 12 and
            // 16 and the vertex takes 24 bytes; a pass that ignores colour must still find the
            // coordinates at 16. All channels together take 76 bytes, well within the 8-bit
            // offset.
            offset = static_cast<uint8_t>(offset + size);
        }
    };
    place(kShaderChannelVertex, kVertexFormatFloat, 3, 12);
    place(kShaderChannelNormal, kVertexFormatFloat, 3, 12);
    place(kShaderChannelTangent, kVertexFormatFloat, 4, 16);
    place(kShaderChannelColor, kVertexFormatColor, 4, 4);
    for (int set = 0; set < 4; ++set)
        place(kShaderChannelTexCoord0 + set, kVertexFormatFloat, 2, 8);
    return info;
}

// Stops at the first draw item that clips. Items without a sheet, and sheets without the property,
// count as not clipping.
bool CanvasBatchUsesClipRect(const CanvasBatchData& data, const CanvasBatch& batch)
{
    const int32_t useClipRect = GetPropertyNameID("_UseClipRect");
    for (int32_t n = 0; n < batch.drawItemCount; ++n)
    {
        const size_t index = size_t(batch.firstDrawItem + n);
        if (index >= data.drawItems.size() || data.drawItems[index].properties == nullptr)
            continue;
        const ShaderPropertySheet& sheet = *data.drawItems[index].properties;
        const int property = sheet.FindPropertyIndex(useClipRect, kShaderPropFloat);
        if (property >= 0 && sheet.GetFloat(property) != 0.0f)
            return true;
    }
    return false;
}

void DrawCanvasBatch(GfxDevice& device, const CanvasBatchData& data, const CanvasBatch& batch)
{
    Material* material = AsMaterial(Object::IDToPointer(batch.materialID));
    if (material == nullptr || data.bufferPair == nullptr)
        return;
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (context == nullptr)
        return;
    // The keyword is settled for the whole batch before any pass is bound. Both early returns lie
    // above this point, and a pass that fails to bind is skipped with continue, so the restoring
    // step at the end is always reached; a return added in between would leave the shared material
    // changed.
    const bool clip = CanvasBatchUsesClipRect(data, batch);
    const bool had = material->IsKeywordEnabled(kClipRectKeyword);
    if (clip && !had)
        material->EnableKeyword(kClipRectKeyword);
    else if (had && !clip)
        material->DisableKeyword(kClipRectKeyword);
    VertexStreamSource stream;
    stream.buffer = data.bufferPair->vertexBuffer;
    stream.stride = data.vertexStride;
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
    {
        const uint32_t passChannels = material->SetPass(pass, *context, 0);
        if (passChannels == 0xFFFFFFFFu)
            continue;
        VertexDeclaration* declaration = device.GetVertexDeclaration(CanvasVertexChannels(data.vertexChannelMask, passChannels));
        // The draws of one pass share buffers, stride and declaration, so they share an identity.
        // The next pass takes a new one, since its declaration may differ.
        const GfxDrawInputIdentity input = NewGfxDrawInputIdentity(data.bufferPair);
        for (int32_t n = 0; n < batch.drawItemCount; ++n)
        {
            const CanvasDrawItem& item = data.drawItems[size_t(batch.firstDrawItem + n)];
            if (item.properties != nullptr)
                device.SetShaderPropertiesCopied(*item.properties);
            // One range per call, because each item brings its own properties. Indices are 2 bytes
            // wide.
            device.DrawBuffersOfInput(input, data.bufferPair->indexBuffer, 2, &stream, 1, &item.range, 1, declaration);
        }
    }
    if (clip && !had)
        material->DisableKeyword(kClipRectKeyword);
    else if (had && !clip)
        material->EnableKeyword(kClipRectKeyword);
}

void WarnOverlayInVR(CanvasManager& manager, Canvas& canvas)
{
    IVRDevice* vr = GetIVRDevice();
    // The shown flag belongs to the manager, so one warning covers all its canvases. An inactive
    // device leaves the flag alone, and a later activation can still warn.
    if (vr == nullptr || !vr->IsActive() || manager.GetVRWarningShown())
        return;
    GameObject* gameObject = canvas.GetGameObject();
    const char* name = gameObject != nullptr ? gameObject->GetName() : "";
    core::string message;
    if (name != nullptr && name[0] != '\0')
        message = FormatString("A Canvas named \"%s\" with a render mode of ScreenSpaceOverlay is being used while VR is also enabled. This Canvas will "
                               "continue to incur a rendering cost, but will not be visible while in VR. Is this intentional?",
                               name);
    else
        message = "A Canvas with a render mode of ScreenSpaceOverlay is being used while VR is also enabled. This Canvas will continue to incur a "
                  "rendering cost, but will not be visible while in VR. Is this intentional?";
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, kVRWarningLogMode, canvas.GetInstanceID());
    manager.SetVRWarningShown(true);
}

void DrawCanvasOverlay(Canvas& canvas)
{
    // Returning here drops the nested canvases as well, as they are reached only through this one.
    if (GetGameObjectSceneCullingMask(canvas.GetGameObject()) != kDefaultSceneCullingMask)
        return;
    CanvasBatchData& data = canvas.GetBatchData();
    // The jobs fill the batch list, so it must not be read before they are done.
    WaitForCanvasBatchJobs(data);
    GfxDevice& device = GetGfxDevice();
    const dynamic_array<Canvas*>& children = canvas.GetChildCanvases();
    if (data.batches.empty())
    {
        for (Canvas* child : children)
            DrawCanvasOverlay(*child);
        return;
    }
    // Children are matched to nested-canvas batches by position: for batches own, nested, own,
    // nested and children A, B the drawing order is own, A, own, B. Surplus nested batches are
    // passed over.
    size_t nextChild = 0;
    for (size_t b = 0; b < data.batches.size(); ++b)
    {
        const CanvasBatch& batch = data.batches[b];
        if (batch.nestedCanvas != 0)
        {
            if (nextChild < children.size())
                DrawCanvasOverlay(*children[nextChild++]);
            continue;
        }
        ApplyOverlayMatrices(device, canvas);
        if (data.bufferPair != nullptr)
            DrawCanvasBatch(device, data, batch);
    }
}

void DrawCanvasOverlays(CanvasManager& manager, int32_t display)
{
    bool prepared = false;
    // Drawing may not change the root list, but a copy keeps the walk safe whatever a
    // draw callback does.
    dynamic_array<Canvas*> roots(manager.GetRoots(), kMemTempAlloc);
    for (Canvas* canvas : roots)
    {
        if (canvas->GetTargetDisplay() != display || canvas->GetRenderMode() != kScreenSpaceOverlay)
            continue;
        // Preparation waits for the first matching canvas, so a display without overlays keeps its
        // viewport and stencil.
        if (!prepared && HasGfxDevice())
        {
            PrepareOverlayTarget(GetGfxDevice(), display);
            prepared = true;
        }
        // The warning comes before the device check, so it is logged even when there is no device
        // to draw with.
        WarnOverlayInVR(manager, *canvas);
        if (HasGfxDevice())
            DrawCanvasOverlay(*canvas);
    }
    SetGUIZTestMode(4.0f);
}

void DrawCanvasOverlaysInFrame(int display)
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        DrawCanvasOverlays(*manager, display);
}

Material* GetDefaultCanvasMaterial()
{
    return GetOrCreateDefaultMaterial(kPipelineDefaultUIMaterial, "UI/Default", "Default UI Material", s_DefaultMaterialID);
}

Material* GetETC1SupportedCanvasMaterial()
{
    return GetOrCreateDefaultMaterial(kPipelineDefaultUIETC1SupportedMaterial, "UI/DefaultETC1", "ETC1 Supported UI Material", s_ETC1MaterialID);
}

void ForgetDefaultCanvasMaterials()
{
    // Only the IDs are dropped; the next request makes new materials unless the pipeline supplies
    // them.
    s_DefaultMaterialID = 0;
    s_ETC1MaterialID = 0;
}
} // namespace UI
