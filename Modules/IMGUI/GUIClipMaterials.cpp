/*
 * Makes and caches four GUI materials and the small alpha texture used for clipping, which is
 * opaque inside a clear ring one texel wide. Clipping rests on a matrix that maps the clip
 * rectangle onto the opaque texels, so a point outside it samples the ring. Asking for a material
 * also makes sure that the texture exists. The cache holds instance IDs and the last snapped
 * rectangle, and an object that has been destroyed is made again at the next request.
 */
#include "Modules/IMGUI/GUIClipMaterials.h"

#include <cstdint>
#include <limits>

#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/TextureProperty.h"

namespace
{
constexpr uint32_t kGUIClipMaterialHideFlags = 61;
constexpr uint32_t kGUIClipTextureHideFlags = 125;
// The inner start and extent below are worked out for this size, as 1/16 and 14/16, so the three
// have to change together.
constexpr int kGUIClipTextureSize = 16;
constexpr int kGUIClipLinearColorSpace = 1;
// The opaque texels 1 to 14 span texture coordinates 1/16 to 15/16.
constexpr float kGUIClipInnerStart = 0.0625f;
constexpr float kGUIClipInnerExtent = 0.875f;

// The values index both the table of kinds and the cached IDs, so the order must match the table
// and the count must stay last.
enum GUIClipMaterialSlot
{
    kGUIClipBlend,
    kGUIClipBlit,
    kGUIClipRoundedRect,
    kGUIClipText,
    kGUIClipMaterialCount
};

struct GUIClipMaterialKind
{
    const char* shaderName;
    // Whether a new material is given "_ManualTex2SRGB"; the text material is not.
    bool setsColorSpace;
};

constexpr GUIClipMaterialKind kGUIClipMaterialKinds[kGUIClipMaterialCount] = {
    {"Hidden/Internal-GUITextureClip", true},
    {"Hidden/Internal-GUITextureBlit", true},
    {"Hidden/Internal-GUIRoundedRect", true},
    {"Hidden/Internal-GUITextureClipText", false},
};

// Objects are held by instance ID: an engine shutdown between runs destroys them.
struct GUIClipMaterialCache
{
    // Zero marks a slot for which nothing has been made yet.
    int32_t materialIDs[kGUIClipMaterialCount] = {};
    int32_t clipTextureID = 0;
    Rectf clipRect{0.0f, 0.0f, 1.0f, 1.0f};
};

GUIClipMaterialCache& ClipState()
{
    static GUIClipMaterialCache state;
    return state;
}

// Looks the object up by ID each time, so one that has been destroyed gives null instead of a
// dangling pointer. An object of another type is refused as well.
template<typename T>
T* Live(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

Texture2D* CreateGUIClipTexture()
{
    Texture2D* texture = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kGUIClipTextureHideFlags);
    texture->InitializeStorage(kGUIClipTextureSize, kGUIClipTextureSize, kTexFormatAlpha8, 0u, 1);
    texture->SetColorSpaceNoApply(0);
    texture->SetName("NuvroGUIClip");
    GLTextureSettings& settings = texture->GetSettingsForLoading();
    settings.m_Aniso = 0;
    // Nearest filtering keeps the clip edge hard, since blending would mix the 255 and 0 texels.
    // Clamping extends the clear ring to coordinates outside 0 to 1.
    settings.m_FilterMode = kTexFilterNearest;
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kTexWrapClamp;
    // Must come before the texels are written, so that the writes go to image data that belongs to
    // this texture alone.
    texture->UnshareImageData();
    const SharedTextureData* data = texture->GetImageDataRecord();
    if (data != nullptr && data->GetData() != nullptr)
    {
        uint8_t* texels = data->GetData();
        for (int y = 0; y < kGUIClipTextureSize; ++y)
            for (int x = 0; x < kGUIClipTextureSize; ++x)
            {
                // True for 1 to 14 on both axes; row and column 0 and 15 form the clear ring.
                const bool inner = x > 0 && x < kGUIClipTextureSize - 1 && y > 0 && y < kGUIClipTextureSize - 1;
                texels[y * kGUIClipTextureSize + x] = inner ? 255 : 0;
            }
    }
    texture->ApplySettings();
    // The upload follows the fill and the settings, so that the device receives the finished
    // texels.
    texture->UploadToDevice();
    // The texture is bound by name when it is made; without a global context it is still returned.
    if (ShaderPassContext* context = GetGlobalShaderPassContext())
    {
        const TextureShaderSource source(*texture);
        context->properties.SetTexture(TexturePropertyName(GetPropertyNameID("_GUIClipTexture")), &source);
    }
    return texture;
}

// Returns the cached material of the slot or makes it. Without a script mapper, or when the shader
// is not found, the result is null and the slot stays 0, so the next call tries again.
Material* GetGUIClipMaterial(GUIClipMaterialSlot slot)
{
    GUIClipMaterialCache& state = ClipState();
    Material* material = Live<Material>(state.materialIDs[slot]);
    if (material == nullptr)
    {
        state.materialIDs[slot] = 0;
        const GUIClipMaterialKind& kind = kGUIClipMaterialKinds[slot];
        const ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader(kind.shaderName) : nullptr;
        if (shader == nullptr)
            return nullptr;
        material = Material::CreateMaterial(shader, kGUIClipMaterialHideFlags);
        if (material == nullptr)
            return nullptr;
        // Read once, when the material is made; a cached material keeps the value it was given.
        if (kind.setsColorSpace)
            material->SetFloat(GetPropertyNameID("_ManualTex2SRGB"), GetActiveColorSpace() == kGUIClipLinearColorSpace ? 1.0f : 0.0f);
        state.materialIDs[slot] = material->GetInstanceID();
    }
    // Also done for a cached material, because the texture may have been destroyed on its own.
    GetGUIClipTexture();
    return material;
}
} // namespace

Material* GetGUIBlendMaterial() { return GetGUIClipMaterial(kGUIClipBlend); }
Material* GetGUIBlitMaterial() { return GetGUIClipMaterial(kGUIClipBlit); }
Material* GetGUIRoundedRectMaterial() { return GetGUIClipMaterial(kGUIClipRoundedRect); }
Material* GetGUITextClipMaterial() { return GetGUIClipMaterial(kGUIClipText); }

Texture2D* GetGUIClipTexture()
{
    GUIClipMaterialCache& state = ClipState();
    if (Texture2D* existing = Live<Texture2D>(state.clipTextureID))
        return existing;
    Texture2D* texture = CreateGUIClipTexture();
    // A failed creation stores 0, so a later call makes another attempt.
    state.clipTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
    return texture;
}

void SetGUIClipRect(const Rectf& rect)
{
    Rectf snapped, pixels;
    AlignGUIRectToPixels(rect, snapped, pixels);
    // The snapped rectangle is what GetGUIClipRect returns, not the one passed in.
    ClipState().clipRect = snapped;
    // An empty side scales without bound, so that every point falls on the clear ring.
    const float scaleX = snapped.width > 0.0f ? kGUIClipInnerExtent / snapped.width : std::numeric_limits<float>::infinity();
    const float scaleY = snapped.height > 0.0f ? kGUIClipInnerExtent / snapped.height : std::numeric_limits<float>::infinity();
    Matrix4x4f matrix;
    for (float& value : matrix.m_Data)
        value = 0.0f;
    matrix.Get(0, 0) = scaleX;
    matrix.Get(1, 1) = scaleY;
    // Moves the left edge to 1/16. For x = 100 and width 200 the scale is 0.875 / 200 = 0.004375
    // and the offset 0.0625 - 0.4375 = -0.375, so x = 100 maps to 0.0625 and x = 300 to 0.9375,
    // the two ends of the opaque texels.
    matrix.Get(0, 3) = kGUIClipInnerStart - snapped.x * scaleX;
    matrix.Get(1, 3) = kGUIClipInnerStart - snapped.y * scaleY;
    matrix.Get(2, 3) = 1.0f;
    matrix.Get(3, 3) = 1.0f;
    BuiltinShaderParams& params = GetGfxDevice().GetBuiltinParams();
    params.GetMatrix(kBuiltinMatrixGUIClipTexture) = matrix;
    params.changed = true;
}

const Rectf& GetGUIClipRect() { return ClipState().clipRect; }

void ClearGUIClipMaterials()
{
    // Forgets the cached IDs and puts the clip rectangle back to the unit square, so the next
    // request makes new objects.
    ClipState() = GUIClipMaterialCache();
}
