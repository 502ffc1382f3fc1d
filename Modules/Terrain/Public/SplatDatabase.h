#pragma once
// The splat part of a terrain data: its terrain layers and one splat alpha (control)
// texture per four layers, whose R, G, B and A channels weight four layers per texel.
//
// Serialized form (version 2): m_TerrainLayers ("vector" of PPtr<TerrainLayer>),
// m_AlphaTextures ("vector" of PPtr<Texture2D>), m_AlphamapResolution,
// m_BaseMapResolution ("int"). Version 1 and older stored m_Splats ("vector" of
// "SplatPrototype") in place of the layers; they become run-time layers after load.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Material;
class RenderTexture;
class Shader;
class ShaderPropertySheet;
class Texture;
class Texture2D;
class TerrainLayer;
struct ShaderKeywordSet;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15, 15);
    Vector2f tileOffset = Vector2f(0, 0);
    Vector4f specularMetallic = Vector4f(0, 0, 0, 0);
    float smoothness = 0.0f;
};

class SplatDatabase
{
public:
    explicit SplatDatabase(int32_t ownerInstanceID = 0) : m_OwnerInstanceID(ownerInstanceID) {}
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    void SetOwnerInstanceID(int32_t ownerInstanceID) { m_OwnerInstanceID = ownerInstanceID; }
    dynamic_array<PPtr<TerrainLayer>>& GetTerrainLayers() { return m_TerrainLayers; }
    dynamic_array<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
    dynamic_array<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
    int32_t GetAlphamapResolution() const { return m_AlphamapResolution; }
    void SetAlphamapResolution(int32_t resolution) { m_AlphamapResolution = resolution; }
    int32_t GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetBaseMapResolution(int32_t resolution) { m_BaseMapResolution = resolution; }
    int32_t GetColorSpace() const { return m_ColorSpace; }

    // After the terrain data loaded: legacy prototypes become layers, missing alpha
    // textures are made, and the base maps must be regenerated.
    void AfterLoad();
    // Turns every legacy splat prototype into a run-time layer at the same index.
    void ConvertSplatPrototypes();
    // One alpha texture per four layers; slots without a live texture get a new one
    // (the first all red, so that layer 0 covers the terrain, the others black).
    void EnsureAlphaTextures();
    // A run-time alpha texture of the alphamap resolution filled with `color`.
    Texture2D* CreateAlphaTexture(const ColorRGBAf& color, uint32_t slot);
    // Past the list: the built-in red texture for index 0 and black for the others.
    Texture2D* GetAlphaTexture(int index) const;
    TerrainLayer* GetTerrainLayer(int index) const;
    // Destroys the alpha textures and layers this database made at run time.
    void Release();

    // The layer properties of the layers first .. first + count - 1 as one splat pass
    // reads them: the control textures, per layer its textures, tiling and material values
    // ("_Splat%d" and the rest, missing layers as an empty white layer), and the
    // normal-map, mask-map and layer-count keywords. `terrainSize` tiles the textures.
    void SetSplatProperties(ShaderPropertySheet& sheet, ShaderKeywordSet& keywords, int first, int count, const Vector3f& terrainSize) const;

    // Base maps are kept per (generation shader, template) pair for the terrains using it.
    // Each pass of the generator's active subshader renders one texture: its property
    // name ("Name" tag, "_MainTex" by default), format ("Format": "R8", "RG16",
    // "A2R10G10B10", else 0) and size as a share of the base-map resolution ("Size":
    // "1/N" or a number, else 1).
    struct BaseMapPass
    {
        int32_t propertyName = -1;
        int32_t format = 0;
        float sizeRatio = 1.0f;
        RenderTexture* texture = nullptr;
    };
    struct BaseMapEntry
    {
        Shader* shader = nullptr;
        Material* materialTemplate = nullptr;
        Material* material = nullptr;
        int32_t users = 0;
        int32_t layersPerPass = 4;
        dynamic_array<BaseMapPass> passes;
        bool dirty = true;
    };
    void AddBaseMapEntry(Shader* shader, Material* materialTemplate);
    // At the last user the entry's material and textures are destroyed.
    void RemoveBaseMapEntry(Shader* shader, Material* materialTemplate);
    int GetBaseMapUserCount(const Shader* shader, const Material* materialTemplate) const;
    const BaseMapEntry* FindBaseMapEntry(const Shader* shader, const Material* materialTemplate) const;
    // Renders the pair's base maps when forced, when they are dirty, missing or of another
    // colour space; the layers are drawn a pass's layer count at a time, the first batch
    // replacing and the others adding. Null without an entry or without passes.
    const BaseMapEntry* GenerateBaseMap(Shader* shader, Material* materialTemplate, bool force, const Vector3f& terrainSize);
    struct BaseMapTexture
    {
        int32_t propertyName;
        Texture* texture;
    };
    // The pair's generated textures (generating them first as GenerateBaseMap does).
    void GetBaseMaps(Shader* shader, Material* materialTemplate, bool rebuild, const Vector3f& terrainSize, dynamic_array<BaseMapTexture>& textures);
    // Every entry must be regenerated (alpha textures made, the data loaded).
    void MarkAllDirty();
    void DestroyAllBaseMapEntries();

    // Set with MarkAllDirty, until cleared.
    bool AreBaseMapsDirty() const { return m_BaseMapsDirty; }
    void ClearBaseMapsDirty() { m_BaseMapsDirty = false; }

    template<typename Fields>
    void TransferFields(Fields& fields);
    template<typename Fields>
    void RemapReferences(Fields& fields);

private:
    int32_t m_OwnerInstanceID;
    dynamic_array<PPtr<TerrainLayer>> m_TerrainLayers;
    dynamic_array<SplatPrototype> m_Splats;
    dynamic_array<PPtr<Texture2D>> m_AlphaTextures;
    int32_t m_AlphamapResolution = 512;
    int32_t m_BaseMapResolution = 512;
    int32_t m_ColorSpace = -1;
    bool m_BaseMapsDirty = false;
    BaseMapEntry* FindEntry(const Shader* shader, const Material* materialTemplate);
    dynamic_array<BaseMapEntry> m_BaseMapEntries;
    // Objects made here (not saved with the data), destroyed by Release.
    dynamic_array<int32_t> m_RuntimeObjects;
};

TerrainLayer* CreateTerrainLayerFromSplatPrototype(const SplatPrototype& prototype);
// The fields of one stored legacy prototype, for every visitor but the reference pass.
template<typename Fields>
void TransferSplatPrototype(Fields& fields, SplatPrototype& splat);
