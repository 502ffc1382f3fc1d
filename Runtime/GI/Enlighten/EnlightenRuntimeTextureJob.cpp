// The views of a system's GI data as textures (for the debug overlay): its albedo,
// emission, input lighting points, or the rectangle of its atlas outputs, each built as a
// texture of its GI texture type. Terrains split into chunk systems show all chunks.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeServices.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// Bound for one axis, checked before the counts are multiplied: chunksX * chunksY in
// CopyTerrainChunks stays at or below 1024 * 1024 = 1,048,576 and fits an int32_t.
constexpr int32_t kMaxTerrainChunks = 1024;
// Compared with the 64-bit full size before that is narrowed; 16384 * 16384 texels still fit the
// int counts passed to the texture calls.
constexpr int64_t kMaxGITextureSize = 16384;

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 4.0 gives 255.
// NaN fails the first comparison and becomes 0.
uint8_t ToUnitByte(float value)
{
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return uint8_t(clamped * 255.0f + 0.5f);
}
}

// Takes the kit GUID as a hash and turns it into the data hash the store is keyed by. The size is
// that of one system; CreateGITexture extends it by the chunk counts of a terrain.
bool EnlightenRuntimeManager::GetGITextureSize(const Hash128& systemHash, int32_t type, int32_t& width, int32_t& height)
{
    width = height = 0;
    RadiosityData* record = m_DataStore.FindSystem(GetSystemDataHash(HashToGuid(systemHash)));
    if (record == nullptr)
        return false;
    switch (type)
    {
        case kGITextureAlbedo:
        case kGITextureEmissive:
        {
            // A null buffer has no size, so CopyGITextureData can read the buffer after this call
            // without a null check of its own.
            const bool hasData = type == kGITextureAlbedo ? record->m_AlbedoTextureData != nullptr : record->m_EmissionTextureData != nullptr;
            // Level 1 is half the output size in each direction: a 4x4 system has a 2x2 albedo.
            return hasData && Enlighten::GetTextureSize(record->m_RadSystemCore, 1, width, height);
        }
        case kGITextureCharting:
        case kGITextureIrradiance:
        case kGITextureDirectionality: return Enlighten::GetTextureSize(record->m_RadSystemCore, 0, width, height);
        case kGITextureInputWorkspace:
        {
            const int32_t points = Enlighten::GetNumberOfPointsInInputWorkspace(record->m_InputWorkspace);
            if (points <= 0)
                return false;
            // A near-square grid with room for all points: the root is rounded down and a row is
            // added, so 10 points give width 3 and height 10 / 3 + 1 = 4. A square count gets a
            // spare row, 9 points also making 3x4.
            width = std::max(1, int32_t(std::sqrt(double(points))));
            height = points / width + 1;
            return true;
        }
        default: return false;
    }
}

// Fills 8-bit RGBA texels for one system. Each refusal comes before the first write, so
// destination is untouched when this returns false. Charting and the two output types are refused
// here.
bool EnlightenRuntimeManager::CopyGITextureData(const Hash128& systemHash, int32_t type, uint32_t* destination, size_t texelCount)
{
    RadiosityData* record = m_DataStore.FindSystem(GetSystemDataHash(HashToGuid(systemHash)));
    if (record == nullptr || destination == nullptr)
        return false;
    int32_t width = 0, height = 0;
    if (type == kGITextureAlbedo || type == kGITextureEmissive)
    {
        if (!GetGITextureSize(systemHash, type, width, height) || size_t(width) * size_t(height) > texelCount)
            return false;
        const size_t texels = size_t(width) * size_t(height);
        if (type == kGITextureAlbedo)
            std::memcpy(destination, record->m_AlbedoTextureData, texels * 4);
        else
        {
            // Emission is four half floats a texel: shown as 8-bit colours.
            const uint16_t* halves = record->m_EmissionTextureData;
            for (size_t i = 0; i < texels; ++i)
            {
                const uint8_t bytes[4] = {ToUnitByte(Geo::GeoHalfToFloat(halves[i * 4])), ToUnitByte(Geo::GeoHalfToFloat(halves[i * 4 + 1])),
                                          ToUnitByte(Geo::GeoHalfToFloat(halves[i * 4 + 2])), ToUnitByte(Geo::GeoHalfToFloat(halves[i * 4 + 3]))};
                std::memcpy(destination + i, bytes, 4);
            }
        }
        return true;
    }
    if (type != kGITextureInputWorkspace || record->m_InputWorkspace == nullptr)
        return false;
    HLRTManager* kit = GetUpdateManager();
    const int32_t points = Enlighten::GetNumberOfPointsInInputWorkspace(record->m_InputWorkspace);
    if (kit == nullptr || points <= 0 || size_t(points) > texelCount)
        return false;
    // The command receives pointers to these locals, so the queue is flushed before lighting is
    // read and before they go out of scope.
    std::vector<float> lighting(size_t(points) * 3, 0.0f);
    std::atomic<bool> done{false};
    const Enlighten::CopyInputLightingBufferInfo info{record->m_InputWorkspace->m_SystemId, lighting.data(), lighting.size(), &done};
    kit->EnqueueCommand(Geo::GeoNew<Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>>("Command", info));
    kit->FlushCommands();
    // The grid has more texels than points. Clearing all of it leaves the surplus with alpha 0,
    // while the texel of a point gets 255.
    std::memset(destination, 0, texelCount * 4);
    for (int32_t i = 0; i < points; ++i)
    {
        const float* lit = lighting.data() + size_t(i) * 3;
        const uint8_t bytes[4] = {ToUnitByte(lit[0]), ToUnitByte(lit[1]), ToUnitByte(lit[2]), 255};
        std::memcpy(destination + i, bytes, 4);
    }
    return true;
}

bool EnlightenRuntimeManager::CopyTerrainChunks(const EnlightenSceneMapping& mapping, const Hash128& systemHash, int32_t type, int32_t width, int32_t height,
                                                int32_t chunksX, int32_t chunksY, ColorRGBA32* out)
{
    const EnlightenTerrainChunksInformation* chunks = nullptr;
    // A terrain is found by the hash of its first system. firstSystemId is range checked before it
    // indexes m_Systems.
    for (const EnlightenTerrainChunksInformation& candidate : mapping.m_TerrainChunks)
        if (candidate.firstSystemId >= 0 && size_t(candidate.firstSystemId) < mapping.m_Systems.size() &&
            mapping.m_Systems[size_t(candidate.firstSystemId)].inputSystemHash == systemHash)
            chunks = &candidate;
    if (chunks == nullptr)
        return false;
    const size_t rowTexels = size_t(chunksX) * size_t(width);
    std::vector<uint32_t> chunk(size_t(width) * size_t(height));
    // The chunks' systems lie consecutively in m_Systems, row by row. With 2x2 chunks of 8x8
    // texels, j = 3 is column 1, row 1, so its first texel lands at 8 * 16 + 8 = 136.
    for (int32_t j = 0; j < chunksX * chunksY; ++j)
    {
        const int64_t index = int64_t(chunks->firstSystemId) + j;
        if (index >= int64_t(mapping.m_Systems.size()))
            return false;
        if (!CopyGITextureData(mapping.m_Systems[size_t(index)].inputSystemHash, type, chunk.data(), chunk.size()))
            return false;
        const size_t left = size_t(j % chunksX) * size_t(width);
        const size_t top = size_t(j / chunksX) * size_t(height);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(out + (top + size_t(y)) * rowTexels + left, chunk.data() + size_t(y) * size_t(width), size_t(width) * 4);
    }
    return true;
}

// Lookups and size limits are settled before the target is built, so those refusals return null
// with nothing to undo.
Texture2D* EnlightenRuntimeManager::CreateGITexture(const Hash128& systemHash, int32_t type)
{
    const EnlightenSceneMapping* mapping = m_Services.GetSceneMapping();
    const EnlightenSystemInformation* system = mapping != nullptr ? mapping->FindSystemInformationByInputHash(systemHash) : nullptr;
    int32_t width = 0, height = 0;
    if (system == nullptr || !GetGITextureSize(systemHash, type, width, height))
        return nullptr;
    const bool outputView = type == kGITextureIrradiance || type == kGITextureDirectionality;
    // Outputs are read from the atlas texture found by the data hash, slot 0 for irradiance and 1
    // for directionality, not from the system's record.
    Texture2D* source = outputView ? GetOutputTexture(system->radiositySystemHash, type == kGITextureIrradiance ? 0 : 1) : nullptr;
    if (outputView && source == nullptr)
        return nullptr;

    // A terrain's chunk systems are shown side by side; the counts come from scene data.
    int32_t chunksX = 1, chunksY = 1;
    const bool terrain = mapping->GetTerrainChunkCounts(systemHash, chunksX, chunksY);
    int64_t fullWidth = width, fullHeight = height;
    if (terrain)
    {
        if (chunksX <= 0 || chunksY <= 0 || chunksX > kMaxTerrainChunks || chunksY > kMaxTerrainChunks)
            return nullptr;
        // Neighbouring output chunks share a one-texel border, so each further chunk adds width -
        // 1: two of width 16 span 31 texels, while their input data, laid edge to edge, spans 32.
        fullWidth = outputView ? int64_t(chunksX) * (width - 1) + 1 : int64_t(chunksX) * width;
        fullHeight = outputView ? int64_t(chunksY) * (height - 1) + 1 : int64_t(chunksY) * height;
    }
    if (fullWidth > kMaxGITextureSize || fullHeight > kMaxGITextureSize)
        return nullptr;
    Texture2D* target = BuildSystemTexture(int32_t(fullWidth), int32_t(fullHeight), type, nullptr);
    if (target == nullptr)
        return nullptr;

    bool filled = false;
    const size_t texels = size_t(fullWidth) * size_t(fullHeight);
    const bool floats = IsRealtimeLightmapFormatHDR() && (type == kGITextureEmissive || type == kGITextureIrradiance);
    if (floats && type == kGITextureIrradiance)
    {
        std::vector<ColorRGBAf> colours(texels);
        filled = source->GetPixels(system->atlasOffsetX, system->atlasOffsetY, int(fullWidth), int(fullHeight), 0, colours.data(), 0);
        if (filled)
            target->SetPixels(0, 0, int(fullWidth), int(fullHeight), int(texels), colours.data(), 0, 0);
    }
    else if (floats)
    {
        RadiosityData* record = m_DataStore.FindSystem(system->radiositySystemHash);
        filled = record != nullptr && record->m_EmissionTextureData != nullptr;
        if (filled)
        {
            std::vector<ColorRGBAf> colours(size_t(width) * size_t(height));
            const uint16_t* halves = record->m_EmissionTextureData;
            for (size_t i = 0; i < colours.size(); ++i)
                colours[i] = ColorRGBAf(Geo::GeoHalfToFloat(halves[i * 4]), Geo::GeoHalfToFloat(halves[i * 4 + 1]), Geo::GeoHalfToFloat(halves[i * 4 + 2]),
                                        Geo::GeoHalfToFloat(halves[i * 4 + 3]));
            target->SetPixels(0, 0, width, height, int(colours.size()), colours.data(), 0, 0);
        }
    }
    else
    {
        std::vector<ColorRGBA32> colours(texels);
        if (outputView)
            filled = source->GetPixelBlock32(system->atlasOffsetX, system->atlasOffsetY, int(fullWidth), int(fullHeight), 0, colours.data(), 0);
        else if (terrain)
            filled = CopyTerrainChunks(*mapping, systemHash, type, width, height, chunksX, chunksY, colours.data());
        else
            filled = CopyGITextureData(systemHash, type, reinterpret_cast<uint32_t*>(colours.data()), texels);
        if (filled)
            target->SetPixels32(0, colours.data(), int(texels));
    }
    // Charting has a size but no pixels, so it gets here with a built target, which must be
    // destroyed before null is returned.
    if (!filled)
    {
        Object::DestroyPersistentAware(target);
        return nullptr;
    }
    target->Apply(false, false);
    return target;
}
