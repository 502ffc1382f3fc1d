/*
 * Gives shaders a texture holding what has been drawn so far, by taking a pooled texture shaped
 * like the current target and copying pixels into it. Apply does this at once for the current
 * camera. The other path is split: Prepare takes the texture and stores a GrabPassRecord without
 * copying, and ApplyFromMap later copies through the device and binds it. Both paths share s_Grab,
 * which holds one default texture, replaced at each unnamed grab, and a list of named textures
 * reused until ReleaseFrameTextures returns them to the pool.
 */
#include "Runtime/Shaders/GrabPass/GrabPass.h"

#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
struct NamedGrab
{
    int32_t name;
    RenderTexture* texture;
};

struct GrabState
{
    RenderTexture* defaultTexture = nullptr;
    std::vector<NamedGrab> frameTextures;
    int32_t defaultName = FastPropertyName::kNone;
};
GrabState s_Grab;

const char kGrabTextureName[] = "GrabPass Temp";

// Replacing kNone here also loses the fact that the grab was unnamed, so callers test the original
// textureName for that.
int32_t ResolveName(int32_t textureName) { return textureName == FastPropertyName::kNone ? GrabPass::GetDefaultTextureName() : textureName; }

RenderSurfaceBase* GrabSurfaceOf(const RenderTexture& texture) { return texture.GetAntiAliasing() > 1 ? texture.GetResolveSurface() : texture.GetColorSurface(); }
}

// Defaulted here, where ShaderPropertySheet is complete, as destroying a record's sheet requires.
GrabPassRecord::GrabPassRecord() = default;
GrabPassRecord::~GrabPassRecord() = default;
GrabPassRecord::GrabPassRecord(GrabPassRecord&&) noexcept = default;
GrabPassRecord& GrabPassRecord::operator=(GrabPassRecord&&) noexcept = default;

GrabPassRecord* GrabPassMap::Find(int32_t name)
{
    const auto found = m_Records.find(name);
    return found != m_Records.end() ? &found->second : nullptr;
}

GrabPassRecord& GrabPassMap::Insert(int32_t name, GrabPassRecord&& record) { return m_Records.insert_or_assign(name, std::move(record)).first->second; }

void SetRenderTextureAsProperty(RenderTexture& texture, ShaderPropertySheet& sheet, int32_t name)
{
    float texelX = 0.0f, texelY = 0.0f;
    texture.GetTexelSize(texelX, texelY);
    const TexturePropertyName property(name);
    sheet.SetTextureIDWithSize(property, texture.GetTextureID().m_ID, texture.GetDataWidth(), texture.GetDataHeight(), texelX, texelY);
    sheet.SetTextureScaleOffset(property, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

namespace GrabPass
{
void Initialize()
{
    // Drops the texture pointers without returning them to the pool, so held textures must first
    // go through ReleaseFrameTextures.
    s_Grab = GrabState();
    FastPropertyName::Init(s_Grab.defaultName, "_GrabTexture");
}

int32_t GetDefaultTextureName()
{
    if (s_Grab.defaultName == FastPropertyName::kNone)
        FastPropertyName::Init(s_Grab.defaultName, "_GrabTexture");
    return s_Grab.defaultName;
}

RenderTextureDesc BuildGrabDescriptor(const CurrentCameraInfo& camera, RectInt& outRect)
{
    RenderTextureDesc desc;
    bool dynamicScale = false;
    if (const RenderTexture* active = RenderTexture::GetActive(0))
    {
        desc = active->GetDesc();
        outRect = RectInt{0, 0, desc.width, desc.height};
        dynamicScale = RenderTexture::UsesDynamicScale(active);
    }
    else
    {
        outRect = RectIntFromRectFloat(camera.pixelRect);
        desc.width = outRect.width;
        desc.height = outRect.height;
        desc.colorFormat = camera.renderFormat;
        dynamicScale = camera.allowDynamicResolution && GetGraphicsCaps().hasDynamicResolution;
    }
    desc.depthFormat = 0;
    // Replaces any flags copied from the active texture, so dynamic scale is worked out beforehand
    // and added again below.
    desc.flags = kGrabFlagsDefault;
    if (dynamicScale)
        desc.flags |= kGrabFlagDynamicScale;
    if (!HasGfxDevice() || desc.colorFormat != GetGfxDevice().GetDefaultHDRRenderTextureFormat())
        desc.flags |= kGrabFlagNotHDR;
    return desc;
}

RenderTexture* GrabCurrentTarget(const CurrentCameraInfo& camera, int32_t name, bool isDefaultName, bool copyPixels, bool& alreadyGrabbed)
{
    alreadyGrabbed = false;
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr)
        return nullptr;
    const RenderTexture* source = RenderTexture::GetActive(0);
    const bool sourceFlipped = RenderTexture::NeedsProjectionFlip(source);
    RectInt rect;
    const RenderTextureDesc desc = BuildGrabDescriptor(camera, rect);
    RenderTexture* texture = nullptr;
    if (isDefaultName)
    {
        // The old default goes back before a new one is taken, so at most one is held. If the pool
        // returns null, the stored pointer becomes null too, and the old texture is not released
        // twice.
        pool->ReleaseTempBuffer(s_Grab.defaultTexture);
        s_Grab.defaultTexture = texture = pool->GetTempBuffer(desc);
    }
    else
    {
        // A named texture is reused as it is: no new copy is made here and the descriptor is not
        // compared, so later users of the name get the same texture even if the target has
        // changed.
        for (const NamedGrab& grab : s_Grab.frameTextures)
        {
            if (grab.name == name && grab.texture != nullptr)
            {
                alreadyGrabbed = true;
                return grab.texture;
            }
        }
        texture = pool->GetTempBuffer(desc);
        // A failed request is not listed, so the next grab of this name asks the pool again.
        if (texture != nullptr)
            s_Grab.frameTextures.push_back({name, texture});
    }
    if (texture == nullptr)
        return nullptr;
    texture->SetName(kGrabTextureName);
    texture->Create();
    texture->CorrectVerticalTexelSize(sourceFlipped);
    if (copyPixels)
        texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    texture->SetFilterMode(1);
    return texture;
}

void Apply(int32_t textureName, ShaderPassContext& context)
{
    CurrentCameraInfo camera;
    if (!GetCurrentCameraInfo(camera))
        return;
    const int32_t name = ResolveName(textureName);
    bool alreadyGrabbed = false;
    if (RenderTexture* texture = GrabCurrentTarget(camera, name, textureName == FastPropertyName::kNone, true, alreadyGrabbed))
        SetRenderTextureAsProperty(*texture, context.properties, name);
}

bool Prepare(GrabPassMap& map, int32_t textureName, const CurrentCameraInfo& camera, ShaderPassContext& globalContext)
{
    const int32_t name = ResolveName(textureName);
    // Returns before globalContext is touched; only the call that creates the record binds the
    // texture there.
    if (map.Find(name) != nullptr)
        return true;
    const bool isDefault = textureName == FastPropertyName::kNone;
    bool alreadyGrabbed = false;
    RenderTexture* texture = GrabCurrentTarget(camera, name, isDefault, false, alreadyGrabbed);
    if (texture == nullptr || texture->GetColorSurface() == nullptr)
        return false;
    GrabPassRecord record;
    record.sheet = std::make_unique<ShaderPropertySheet>(kMemShader);
    SetRenderTextureAsProperty(*texture, *record.sheet, name);
    record.texture = texture;
    record.surface = GrabSurfaceOf(*texture);
    record.width = texture->GetDesc().width;
    record.height = texture->GetDesc().height;
    record.colorFormat = texture->GetColorFormat();
    // The texture was sized from the active target or the camera's pixel rectangle, but this
    // rectangle comes from the camera alone, so the two can differ; hence the ClipRect call before
    // the record is stored.
    if (camera.targetTexture != nullptr)
        record.rect = RectInt{0, 0, camera.targetTexture->GetDesc().width, camera.targetTexture->GetDesc().height};
    else
        record.rect = RectIntFromRectFloat(camera.pixelRect);
    texture->ClipRect(record.rect.x, record.rect.y, record.rect.width, record.rect.height);
    // The value 1 marks the default grab and 2 a texture that was reused or has had its copy: a
    // new named grab starts at 0, a reused one at 2, a default one at 1.
    record.state = uint8_t((isDefault ? 1 : 0) | (alreadyGrabbed ? 2 : 0));
    map.Insert(name, std::move(record));
    SetRenderTextureAsProperty(*texture, globalContext.properties, name);
    return true;
}

void ApplyFromMap(int32_t textureName, ShaderPassContext& context, GrabPassMap& map)
{
    const int32_t name = ResolveName(textureName);
    GrabPassRecord* record = map.Find(name);
    if (record == nullptr || record->texture == nullptr)
        return;
    // A named grab is copied once: state 0 copies and becomes 2, which skips later calls. A
    // default grab goes from 1 to 3 and copies again at each call, so it picks up what has been
    // drawn in between.
    const bool copiedNamed = (record->state & 2) != 0 && (record->state & 1) == 0;
    if (!copiedNamed && record->surface != nullptr && HasGfxDevice())
    {
        if ((record->surface->flags & kSurfaceCreateMemoryless) != 0)
            ErrorStringObject("Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture.", record->texture->GetInstanceID());
        else
            GetGfxDevice().GrabIntoRenderSurface(RenderSurfaceHandle(record->surface), record->rect.x, record->rect.y, record->rect.width, record->rect.height);
        // Set after the memoryless error too, so a named grab reports it once per record.
        record->state |= 2;
    }
    SetRenderTextureAsProperty(*record->texture, context.properties, name);
}

void ReleaseFrameTextures()
{
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool != nullptr)
    {
        pool->ReleaseTempBuffer(s_Grab.defaultTexture);
        for (const NamedGrab& grab : s_Grab.frameTextures)
            pool->ReleaseTempBuffer(grab.texture);
    }
    // Cleared even without a pool. GrabPassMap records may still point at these textures, so a map
    // filled earlier must not be applied after this.
    s_Grab.defaultTexture = nullptr;
    s_Grab.frameTextures.clear();
}

size_t GetFrameTextureCount() { return s_Grab.frameTextures.size(); }
}
