// The compositor layers' render textures as the engine makes them.

#include "Modules/XR/VR/XRCompositorLayerManager.h"

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
constexpr uint32_t kLayerTextureFlags = 0x82;
constexpr uint32_t kLayerTextureHideFlags = 61;

// Holds no state, so one instance can serve every caller; the textures belong to whoever called
// Make.
class EngineCompositorLayerTextures final : public VRCompositorLayerTextures
{
public:
    void* Make(const VRCompositorLayerTextureDesc& desc, const char* name, bool& created) override
    {
        // Set before the first return, so the caller reads a defined false when no object could be
        // made.
        created = false;
        RenderTexture* texture = NewObject<RenderTexture>();
        if (texture == nullptr)
            return nullptr;
        RenderTextureDesc description;
        description.width = desc.width;
        description.height = desc.height;
        description.antiAliasing = desc.antiAliasing;
        description.volumeDepth = 1;
        description.colorFormat = desc.colorFormat;
        description.depthFormat = 0;
        description.dimension = kTexDim2D;
        description.flags = kLayerTextureFlags;
        // The descriptor has to be in place before Create, which builds the texture from it.
        texture->SetRenderTextureDescriptor(description);
        texture->SetHideFlags(kLayerTextureHideFlags);
        texture->SetName(name);
        // When Create fails the object is still returned, with created false, and the caller must
        // pass it to Free.
        created = texture->Create();
        return texture;
    }
    void Free(void* texture) override
    {
        RenderTexture* renderTexture = static_cast<RenderTexture*>(texture);
        // Gives up the graphics resource while the object still exists; after the destroy call the
        // pointer is dead.
        renderTexture->Release();
        DestroyObjectImmediate(renderTexture, true);
    }
    void* GetNativePointer(void* texture) override { return static_cast<RenderTexture*>(texture)->GetNativeTexturePtr(); }
};
} // namespace

VRCompositorLayerTextures& GetEngineCompositorLayerTextures()
{
    // Made on the first call and kept until exit, so a manager may hold the reference for its
    // whole life.
    static EngineCompositorLayerTextures s_Textures;
    return s_Textures;
}
