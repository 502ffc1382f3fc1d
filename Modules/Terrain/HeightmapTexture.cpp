// The heightmap as the render texture "TerrainHeightMap" that the instanced terrain and
// the normal-map generator sample: the samples are uploaded through a temporary texture
// and copied in with the built-in copy blit.

#include <algorithm>
#include <cstring>

#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/StoredCountProduct.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
constexpr uint32_t kHeightmapTextureHideFlags = 125;
// Devices whose queued work is flushed after the upload.
constexpr int kFlushAfterUploadDeviceType = 18;

// Without a device the type is 0, which also keeps the flush below from reaching for a device that
// does not exist.
int CurrentDeviceType() { return HasGfxDevice() ? int(GetGfxDevice().GetRenderer()) : 0; }
} // namespace

// Ensures a render texture of the grid's size exists, writes the samples into a temporary texture
// in memory and has the blit copy that into the render texture.
void Heightmap::UpdateHeightmapTexture(int x0, int z0, int width, int height)
{
    // The dimensions must match the number of samples, or GetSample could index past the array. An
    // empty heightmap stops here too, without making a texture.
    if (m_Width <= 0 || m_Height <= 0 || StoredCountProduct({m_Width, m_Height}) != m_Heights.size())
        return;
    const int deviceType = CurrentDeviceType();
    // A texture of another size is dropped and made anew below. One of the same size is kept and
    // refilled, so pointers to it stay good.
    if (m_HeightmapTexture != nullptr && (m_HeightmapTexture->GetDataWidth() != m_Width || m_HeightmapTexture->GetDataHeight() != m_Height))
        ReleaseHeightmapTexture();
    if (m_HeightmapTexture == nullptr)
    {
        RenderTexture* texture = NewObject<RenderTexture>(kMemTexture);
        texture->ResetToDefaults();
        texture->SetHideFlags(kHeightmapTextureHideFlags);
        texture->SetName("TerrainHeightMap");
        // Size, formats and colour space are set before Create, which makes the surfaces from
        // them.
        texture->SetWidth(m_Width);
        texture->SetHeight(m_Height);
        texture->SetFormat(GetHeightmapRenderTextureFormat(deviceType));
        texture->SetDepthFormat(DepthBufferFormat(0));
        texture->SetColorSpace(0);
        texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->Create();
        m_HeightmapTexture = texture;
    }

    Texture2D* upload = NewObject<Texture2D>(kMemTexture);
    upload->ResetToDefaults();
    upload->SetHideFlags(kHeightmapTextureHideFlags);
    upload->SetName("TerrainHeightMap");
    upload->SetColorSpaceNoApply(0);
    upload->GetSettingsForLoading().m_Aniso = 0;
    // If the storage cannot be made, the copy is skipped but the temporary texture is still
    // destroyed at the end.
    if (upload->InitializeStorage(m_Width, m_Height, GetHeightmapUploadTextureFormat(deviceType), 0, 1, 1))
    {
        upload->UnshareImageData();
        const SharedTextureData* image = upload->GetImageDataRecord();
        uint8_t* bytes = image != nullptr ? image->GetData() : nullptr;
        // Both upload formats hold one 16-bit sample per texel.
        const int xEnd = std::min(x0 + width, m_Width), zEnd = std::min(z0 + height, m_Height);
        // The rectangle is clamped to the grid: x0 = −5 with width 10 covers columns 0 to 4.
        for (int z = std::max(z0, 0); bytes != nullptr && z < zEnd; ++z)
            for (int x = std::max(x0, 0); x < xEnd; ++x)
            {
                const int16_t sample = GetSample(x, z);
                // Rows follow z with two bytes per texel, so on a 33-wide grid sample (4, 9) goes
                // to byte (9·33 + 4)·2 = 602.
                std::memcpy(bytes + (size_t(z) * size_t(m_Width) + size_t(x)) * 2, &sample, 2);
            }
        upload->Apply(false, false);
        // The blit is told to set the render target, so the caller's target is remembered here and
        // put back afterwards.
        RenderTexture* previous = RenderTexture::GetActive();
        const GraphicsBlitFunctions& blit = GetGraphicsBlitFunctions();
        if (blit.blitTexture != nullptr)
            blit.blitTexture(upload, m_HeightmapTexture, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget | kBlitBindMainTexture);
        RenderTexture::SetActive(previous);
        if (deviceType == kFlushAfterUploadDeviceType)
            GetGfxDevice().Flush();
    }
    Object::DestroyPersistentAware(upload);
}

RenderTexture* Heightmap::GetHeightmapTexture()
{
    // The object can outlive its surfaces, so a non-null pointer is not enough. If the surfaces
    // are gone, the whole grid is uploaded again.
    if (m_HeightmapTexture != nullptr && m_HeightmapTexture->IsCreated())
        return m_HeightmapTexture;
    UpdateHeightmapTexture(0, 0, m_Width, m_Height);
    // Still null when the heightmap has no samples.
    return m_HeightmapTexture;
}

void Heightmap::ReleaseHeightmapTexture()
{
    if (m_HeightmapTexture == nullptr)
        return;
    // Clears the active target first, so that it cannot go on pointing at the destroyed texture.
    RenderTexture::SetActive(nullptr);
    Object::DestroyPersistentAware(m_HeightmapTexture);
    m_HeightmapTexture = nullptr;
}
