#pragma once
// The property values a material saves: floats, colours and textures (with scale and
// offset), each keyed by property name id, and the operations between this saved record
// and a runtime property sheet. The saved form writes each map as a count followed by its
// entries in byte order of the property names' texts (the Get*Sorted lists).

#include <cstdint>
#include <map>
#include <utility>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class ShaderPropertySheet;
class ShaderTextureSource;

struct NuvroTexEnv
{
    Vector2f m_Scale = Vector2f(1, 1);
    Vector2f m_Offset = Vector2f(0, 0);
    int32_t m_Texture = 0; // instance id of the texture object; 0 = none
};

// Resolves a texture object reference; null when it does not resolve. The answer is read
// at once (a sheet copies what it needs) and may be overwritten by the next call on the
// same thread.
typedef const ShaderTextureSource* (*NuvroTextureResolver)(int32_t instanceID);

// The resolver materials build their sheets with; the texture classes install it. Without
// one, sheets get no texture (the saved form keeps the reference).
void SetShaderTextureResolver(NuvroTextureResolver resolver);
NuvroTextureResolver GetShaderTextureResolver();
// The installed resolver's answer; null for 0 or without a resolver.
const ShaderTextureSource* ResolveShaderTexture(int32_t instanceID);

class NuvroPropertySheet
{
public:
    typedef std::map<int32_t, NuvroTexEnv> TexEnvMap;
    typedef std::map<int32_t, float> FloatMap;
    typedef std::map<int32_t, ColorRGBAf> ColorMap;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

    // Adds every property of the sheet that the record lacks, with the sheet's value;
    // true when anything was added.
    bool AddMissingFromPropertySheet(const ShaderPropertySheet& sheet);
    // Writes the saved values into the properties the sheet already has.
    void ApplyToPropertySheet(ShaderPropertySheet& sheet, NuvroTextureResolver resolveTexture) const;
    // Copies every entry whose name this record lacks; its own values win.
    void MergeMissingFrom(const NuvroPropertySheet& other);
    NuvroTexEnv& GetOrAddTexEnv(int32_t name);

    void GetSortedTexEnvs(dynamic_array<std::pair<int32_t, NuvroTexEnv> >& out) const;
    void GetSortedFloats(dynamic_array<std::pair<int32_t, float> >& out) const;
    void GetSortedColors(dynamic_array<std::pair<int32_t, ColorRGBAf> >& out) const;
};
