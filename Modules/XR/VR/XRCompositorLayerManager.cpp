/*
 * Keeps a table of compositor layers, each with up to three render textures used in turn, and
 * turns it into the records the plug-in receives. Configure sizes the table; Register, which works
 * only while registration is open, validates the requests and creates textures through
 * ConfigureLayer. GetNextTexture then hands out a texture to draw into, Update stores the pose,
 * and Submit passes on the texture handed out last. The registered count set by Register bounds
 * these three calls, so after a failed configuration or a refusal they see no layers.
 */
#include "Modules/XR/VR/XRCompositorLayerManager.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Modules/XR/VR/VRDeviceRecords.h"

// The texture source is held by reference, so it has to outlive the manager.
XRCompositorLayerManager::~XRCompositorLayerManager()
{
    for (Layer& layer : m_Layers)
        FreeTextures(layer);
}

// Walks every slot rather than the first textureCount, so a partly filled layer is cleaned up too.
// Null slots make a second call harmless, and the zero count makes ConfigureLayer rebuild the
// layer even for an unchanged description.
void XRCompositorLayerManager::FreeTextures(Layer& layer)
{
    for (void*& texture : layer.textures)
    {
        if (texture != nullptr)
            m_Textures.Free(texture);
        texture = nullptr;
    }
    layer.textureCount = 0;
}

void XRCompositorLayerManager::Reset()
{
    for (Layer& layer : m_Layers)
    {
        // Layer holds raw pointers and has no destructor, so overwriting it before this call would
        // lose its textures. The table keeps its size, but with a maximum of 0 Register accepts no
        // layers.
        FreeTextures(layer);
        layer = Layer();
    }
    m_MaxLayers = 0;
    m_TexturesPerLayer = 1;
    m_RegisteredLayers = 0;
    m_RegistrationOpen = false;
    m_ColorFormats.clear();
}

void XRCompositorLayerManager::Configure(const VRDeviceConfiguration& configuration)
{
    // A configuration without layers leaves the earlier state as it is; clearing is left to Reset.
    if (configuration.maxCompositorLayers < 1)
        return;
    m_MaxLayers = configuration.maxCompositorLayers;
    // Shrinking discards the tail, so its textures are freed first: going from 4 layers to 2 frees
    // layers 2 and 3.
    for (size_t index = size_t(m_MaxLayers); index < m_Layers.size(); ++index)
        FreeTextures(m_Layers[index]);
    m_Layers.resize(size_t(m_MaxLayers));
    // Sized here so that Submit can fill its records without allocating.
    m_Submissions.resize(size_t(m_MaxLayers), VRCompositorLayerSubmission{});
    const int32_t perLayer = configuration.texturesPerCompositorLayer;
    if (perLayer < 1 || perLayer > kMaxTexturesPerLayer)
    {
        WarningString(FormatString("XRCompositorLayerManager: Requested layer RenderTexture count (%d) is invalid, reset to 1.", perLayer).c_str());
        m_TexturesPerLayer = 1;
    }
    else
    {
        m_TexturesPerLayer = perLayer;
    }
    // The only entry is format 0, so 0 is the only colour format index Register accepts.
    m_ColorFormats.assign(1, 0);
}

int32_t XRCompositorLayerManager::GetCounts(int32_t* firstFormat) const
{
    if (firstFormat != nullptr)
        *firstFormat = m_ColorFormats.empty() ? 0 : m_ColorFormats[0];
    return m_MaxLayers;
}

// Index is not checked here; Register's clamp keeps it inside the table. False means a texture
// could not be made, and the layer then holds none.
bool XRCompositorLayerManager::ConfigureLayer(int32_t index, const VRCompositorLayerEntry& entry, int32_t format, int32_t textureCount)
{
    if (textureCount > kMaxTexturesPerLayer)
    {
        WarningString("XRCompositorLayer: Too many RenderTextures requested for layer.");
        textureCount = kMaxTexturesPerLayer;
    }
    Layer& layer = m_Layers[size_t(index)];
    // An unchanged description keeps the textures, the pose and the place in the rotation, so
    // registering the same layers again costs no allocation.
    if (layer.width == entry.width && layer.height == entry.height && layer.antiAliasing == entry.antiAliasing && layer.colorFormat == format &&
        layer.textureCount == textureCount)
        return true;
    FreeTextures(layer);
    layer.textureCount = textureCount;
    layer.width = entry.width;
    layer.height = entry.height;
    layer.antiAliasing = entry.antiAliasing;
    layer.colorFormat = format;
    const VRCompositorLayerTextureDesc desc = {entry.width, entry.height, entry.antiAliasing, format};
    for (int32_t texture = 0; texture < textureCount; ++texture)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "XRLayer_idx%d_buf%d", index, texture);
        bool created = false;
        layer.textures[texture] = m_Textures.Make(desc, name, created);
        // A texture that was made but not created already sits in its slot, so FreeTextures
        // releases it with the earlier ones.
        if (layer.textures[texture] == nullptr || !created)
        {
            if (layer.textures[texture] == nullptr)
            {
                ErrorString(FormatString("XRCompositorLayer: Failed to create compositor layer texture (layer %d, RT %d).", index, texture).c_str());
            }
            FreeTextures(layer);
            return false;
        }
    }
    layer.currentTexture = 0;
    layer.flag = 1;
    layer.byteFlag = 0;
    // A rebuilt layer starts at the default pose, 1.5 units along negative z with unit scale and
    // no rotation.
    const Layer defaults;
    std::memcpy(layer.position, defaults.position, sizeof(layer.position));
    std::memcpy(layer.scale, defaults.scale, sizeof(layer.scale));
    std::memcpy(layer.rotation, defaults.rotation, sizeof(layer.rotation));
    return true;
}

// Excess layers are cut with a warning: a count of 5 with 4 entries and a maximum of 3 becomes 4,
// then 3. A call while registration is closed keeps the previous count, whereas the later failures
// set it to 0.
bool XRCompositorLayerManager::Register(const VRCompositorLayerRequest* request, int32_t count, const VRDeviceConfiguration& configuration)
{
    if (!m_RegistrationOpen)
    {
        ErrorString("XRCompositorLayerManager: Not valid time for layer registration.");
        return false;
    }
    // A null request counts as zero entries, which cuts the count to 0 and keeps the loop from
    // reading it.
    const int32_t entryCount = request != nullptr && request->entries != nullptr ? request->entryCount : 0;
    if (count > entryCount)
    {
        WarningString(
            FormatString("XRCompositorLayerManager: More layers requested (%d) to be registered than in the registration array (%d).", count, entryCount).c_str());
        count = entryCount;
    }
    if (count > m_MaxLayers)
    {
        WarningString(
            FormatString("XRCompositorLayerManager: More layers requested (%d) to be registered than manager supports (%d).", count, m_MaxLayers).c_str());
        count = m_MaxLayers;
    }
    for (int32_t index = 0; index < count; ++index)
    {
        const VRCompositorLayerEntry& entry = request->entries[index];
        if (entry.colorFormatIndex < 0 || size_t(entry.colorFormatIndex) >= m_ColorFormats.size())
        {
            ErrorString(FormatString("XRCompositorLayerManager: Invalid color format index (%d) in registration request index #%d.", entry.colorFormatIndex,
                                     index)
                            .c_str());
            m_RegisteredLayers = 0;
            return false;
        }
        if (!ConfigureLayer(index, entry, m_ColorFormats[size_t(entry.colorFormatIndex)], m_TexturesPerLayer))
        {
            m_RegisteredLayers = 0;
            return false;
        }
    }
    // Without a callback the layers count as accepted. After a refusal the textures stay
    // allocated, so an identical registration can reuse them.
    if (configuration.acceptCompositorLayers != nullptr && !configuration.acceptCompositorLayers(count))
    {
        m_RegisteredLayers = 0;
        return false;
    }
    m_RegisteredLayers = count < 0 ? 0 : count;
    return true;
}

void XRCompositorLayerManager::Update(int32_t index, const VRCompositorLayerUpdate& request)
{
    if (index < 0 || index >= m_RegisteredLayers)
    {
        WarningString(FormatString("XRCompositorLayerManager: Invalid layer index (%d) in update layer request.", index).c_str());
        return;
    }
    Layer& layer = m_Layers[size_t(index)];
    std::memcpy(layer.position, request.position, sizeof(layer.position));
    std::memcpy(layer.scale, request.scale, sizeof(layer.scale));
    std::memcpy(layer.rotation, request.rotation, sizeof(layer.rotation));
    layer.flag = request.flag;
    layer.byteFlag = request.byteFlag;
    // A wrong texture only causes a warning: the pose is already stored, and Submit uses the
    // layer's own current texture.
    const void* current = layer.textureCount > 0 ? layer.textures[layer.currentTexture] : nullptr;
    if (request.texture != current)
    {
        WarningString(FormatString("XRCompositorLayer: Incorrect target texture for layer index (%d) in update layer request.", index).c_str());
    }
}

void* XRCompositorLayerManager::GetNextTexture(int32_t index)
{
    if (index < 0 || index >= m_RegisteredLayers)
    {
        ErrorString(FormatString("XRCompositorLayerManager: Invalid layer index (%d) for texture request.", index).c_str());
        return nullptr;
    }
    Layer& layer = m_Layers[size_t(index)];
    if (layer.textureCount == 0)
    {
        ErrorString("XRCompositorLayer: No RenderTextures allocated yet for layer.");
        return nullptr;
    }
    // Advances before returning: with three textures a new layer yields 1, 2, 0. The index then
    // stays on the texture handed out, which is the one Submit sends.
    layer.currentTexture = (layer.currentTexture + 1) % layer.textureCount;
    void* texture = layer.textures[layer.currentTexture];
    if (texture == nullptr)
        ErrorString("XRCompositorLayer: Layer has null RenderTexture in list.");
    return texture;
}

// A layer without a texture still gets a record, with a null native pointer, so record positions
// match layer indices. The array belongs to the manager and is rewritten by the next submission.
void XRCompositorLayerManager::Submit(const VRDeviceConfiguration& configuration)
{
    if (m_RegisteredLayers == 0 || configuration.submitCompositorLayers == nullptr)
        return;
    for (int32_t index = 0; index < m_RegisteredLayers; ++index)
    {
        const Layer& layer = m_Layers[size_t(index)];
        VRCompositorLayerSubmission& record = m_Submissions[size_t(index)];
        void* texture = layer.textureCount > 0 ? layer.textures[layer.currentTexture] : nullptr;
        record.nativeTexture = texture != nullptr ? m_Textures.GetNativePointer(texture) : nullptr;
        std::memcpy(record.position, layer.position, sizeof(record.position));
        std::memcpy(record.scale, layer.scale, sizeof(record.scale));
        std::memcpy(record.rotation, layer.rotation, sizeof(record.rotation));
        record.flag = layer.flag;
        record.byteFlag = layer.byteFlag;
    }
    configuration.submitCompositorLayers(m_Submissions.data(), m_RegisteredLayers);
}
