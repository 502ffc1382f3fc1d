#pragma once
// Compositor layers: quads the VR plug-in composites over the eye images. The game
// registers layers (size, anti-aliasing, colour format), draws into each layer's next
// render texture, updates its pose, and the device hands the plug-in one record per layer
// at frame end. Registration is open from the update hook to the next frame start.
//
// Records shared with callers and the plug-in (56 bytes each):
//   update: texture pointer 0, position 8, scale 20, rotation 32, int flag 48, byte flag 52
//   submission: native texture pointer 0, then the update's layout from 8 on

#include <cstdint>
#include <vector>

struct VRDeviceConfiguration;

struct VRCompositorLayerEntry
{
    int32_t width;
    int32_t height;
    int32_t antiAliasing;
    int32_t colorFormatIndex;
};

struct VRCompositorLayerRequest
{
    const VRCompositorLayerEntry* entries;
    int32_t entryCount;
};

struct VRCompositorLayerUpdate
{
    void* texture;
    float position[3];
    float scale[3];
    float rotation[4];
    int32_t flag;
    uint8_t byteFlag;
    uint8_t padding[3];
};
static_assert(sizeof(VRCompositorLayerUpdate) == 56, "the update request");

struct VRCompositorLayerSubmission
{
    void* nativeTexture;
    float position[3];
    float scale[3];
    float rotation[4];
    int32_t flag;
    uint8_t byteFlag;
    uint8_t padding[3];
};
static_assert(sizeof(VRCompositorLayerSubmission) == 56, "the plug-in's layer record");

// A layer's render texture as the manager asks for it.
struct VRCompositorLayerTextureDesc
{
    int32_t width;
    int32_t height;
    int32_t antiAliasing;
    int32_t colorFormat;
};

// Where the layers' render textures come from: the engine's render textures, or a test's.
class VRCompositorLayerTextures
{
public:
    virtual ~VRCompositorLayerTextures() = default;
    // A new texture object, null when none could be made; created tells whether the device
    // texture was made (a made but uncreated texture is still the caller's to free).
    virtual void* Make(const VRCompositorLayerTextureDesc& desc, const char* name, bool& created) = 0;
    virtual void Free(void* texture) = 0;
    virtual void* GetNativePointer(void* texture) = 0;
};
// The engine's render textures: 2D, no depth buffer, flags 0x82, hide flags 61.
VRCompositorLayerTextures& GetEngineCompositorLayerTextures();

class XRCompositorLayerManager
{
public:
    static constexpr int kMaxTexturesPerLayer = 3;

    explicit XRCompositorLayerManager(VRCompositorLayerTextures& textures) : m_Textures(textures) {}
    ~XRCompositorLayerManager();
    XRCompositorLayerManager(const XRCompositorLayerManager&) = delete;
    XRCompositorLayerManager& operator=(const XRCompositorLayerManager&) = delete;

    // Window creation: every layer back to its defaults, no layers, registration closed.
    void Reset();
    // Window creation when the configuration allows layers: their number and textures each.
    void Configure(const VRDeviceConfiguration& configuration);
    // The maximum layer count; the first colour format goes to firstFormat (0 without).
    int32_t GetCounts(int32_t* firstFormat) const;
    void SetRegistrationOpen(bool open) { m_RegistrationOpen = open; }
    bool IsRegistrationOpen() const { return m_RegistrationOpen; }
    bool Register(const VRCompositorLayerRequest* request, int32_t count, const VRDeviceConfiguration& configuration);
    void Update(int32_t index, const VRCompositorLayerUpdate& request);
    // The layer's next texture to draw into (its textures in turn).
    void* GetNextTexture(int32_t index);
    // Frame end: the registered layers' records to configuration callback 584.
    void Submit(const VRDeviceConfiguration& configuration);
    int32_t GetRegisteredCount() const { return m_RegisteredLayers; }

private:
    struct Layer
    {
        int32_t textureCount = 0;
        int32_t width = 256;
        int32_t height = 256;
        int32_t antiAliasing = 1;
        int32_t colorFormat = 0;
        void* textures[kMaxTexturesPerLayer] = {};
        int32_t currentTexture = 0;
        int32_t flag = 1;
        float position[3] = {0.0f, 0.0f, -1.5f};
        float scale[3] = {1.0f, 1.0f, 1.0f};
        float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        uint8_t byteFlag = 0;
    };
    void FreeTextures(Layer& layer);
    bool ConfigureLayer(int32_t index, const VRCompositorLayerEntry& entry, int32_t format, int32_t textureCount);

    VRCompositorLayerTextures& m_Textures;
    std::vector<Layer> m_Layers;
    std::vector<VRCompositorLayerSubmission> m_Submissions;
    int32_t m_MaxLayers = 0;
    int32_t m_TexturesPerLayer = 1;
    int32_t m_RegisteredLayers = 0;
    std::vector<int32_t> m_ColorFormats;
    bool m_RegistrationOpen = false;
};
