/*
 * Moves property values between a saved record and a runtime sheet. One direction adds to the
 * record what only the sheet has; the other writes saved values into properties the sheet already
 * has, and entries without a match stay in the record. Textures are saved as instance ids, so
 * applying them goes through the resolver the caller passes in, not the installed one, which is a
 * single atomic pointer shared by the process. The sorted lists exist because the maps themselves
 * are ordered by name id.
 */
#include "Runtime/Shaders/NuvroPropertySheet.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
std::atomic<NuvroTextureResolver> s_ShaderTextureResolver{nullptr};

template<typename Map, typename Pair>
void SortedByName(const Map& map, dynamic_array<Pair>& out)
{
    // Whatever the caller's list held before is dropped, so one list can serve several calls.
    out.clear();
    out.reserve(map.size());
    for (const auto& entry : map)
        out.push_back(Pair(entry.first, entry.second));
    // The comparison is by byte, so "B" (66) comes before "b" (98) whatever their ids are.
    std::sort(out.begin(), out.end(), [](const Pair& a, const Pair& b) {
        return std::strcmp(FastPropertyName::GetName(a.first), FastPropertyName::GetName(b.first)) < 0;
    });
}
}

void SetShaderTextureResolver(NuvroTextureResolver resolver)
{
    // The release store pairs with the acquire load in the getter: a thread that sees the new
    // resolver also sees what was written before it was installed.
    s_ShaderTextureResolver.store(resolver, std::memory_order_release);
}

NuvroTextureResolver GetShaderTextureResolver()
{
    return s_ShaderTextureResolver.load(std::memory_order_acquire);
}

const ShaderTextureSource* ResolveShaderTexture(int32_t instanceID)
{
    // The pointer is loaded once, so the null test and the call use the same resolver even if
    // another thread replaces it in between.
    const NuvroTextureResolver resolver = GetShaderTextureResolver();
    return instanceID != 0 && resolver != nullptr ? resolver(instanceID) : nullptr;
}

bool NuvroPropertySheet::AddMissingFromPropertySheet(const ShaderPropertySheet& sheet)
{
    // emplace reports true only for a new entry, so this stays false when the record already had
    // every name.
    bool added = false;
    for (int index = sheet.GetRangeBegin(kShaderPropFloat); index < sheet.GetRangeEnd(kShaderPropFloat); ++index)
        added |= m_Floats.emplace(sheet.GetName(index), sheet.GetFloat(index)).second;

    for (int index = sheet.GetRangeBegin(kShaderPropVector); index < sheet.GetRangeEnd(kShaderPropVector); ++index)
    {
        // Texture companions such as "_ST" are saved with their texture, not as colours.
        if (sheet.GetDescriptor(index) & ShaderPropertyDescriptor::kCompanionBit)
            continue;
        Vector4f value = sheet.GetVector(index);
        added |= m_Colors.emplace(sheet.GetName(index), ColorRGBAf(value.x, value.y, value.z, value.w)).second;
    }

    for (int index = sheet.GetRangeBegin(kShaderPropTexture); index < sheet.GetRangeEnd(kShaderPropTexture); ++index)
    {
        int32_t name = sheet.GetName(index);
        // An existing entry is kept whole; its scale and offset are not refreshed from the sheet.
        if (m_TexEnvs.find(name) != m_TexEnvs.end())
            continue;
        NuvroTexEnv texEnv;
        // The index counts from the start of the vector range, hence the addition below; -1 means
        // no companion and leaves scale 1 and offset 0.
        int32_t companion = sheet.GetTextureValue(index)->scaleOffsetIndex;
        if (companion != -1)
        {
            const float* scaleOffset = sheet.GetValueFloats(sheet.GetRangeBegin(kShaderPropVector) + companion);
            texEnv.m_Scale = Vector2f(scaleOffset[0], scaleOffset[1]);
            texEnv.m_Offset = Vector2f(scaleOffset[2], scaleOffset[3]);
        }
        m_TexEnvs.emplace(name, texEnv);
        added = true;
    }
    return added;
}

void NuvroPropertySheet::ApplyToPropertySheet(ShaderPropertySheet& sheet, NuvroTextureResolver resolveTexture) const
{
    for (const auto& entry : m_Floats)
    {
        // Setting an absent property would add it to the sheet, so the lookup comes first.
        if (sheet.FindPropertyIndex(entry.first, kShaderPropFloat) >= 0)
            sheet.SetFloat(entry.first, entry.second);
    }
    for (const auto& entry : m_Colors)
    {
        if (sheet.FindPropertyIndex(entry.first, kShaderPropVector) >= 0)
            sheet.SetVector(entry.first, Vector4f(entry.second.r, entry.second.g, entry.second.b, entry.second.a));
    }
    for (const auto& entry : m_TexEnvs)
    {
        if (sheet.FindPropertyIndex(entry.first, kShaderPropTexture) < 0)
            continue;
        const ShaderTextureSource* texture = nullptr;
        if (entry.second.m_Texture != 0 && resolveTexture != nullptr)
            texture = resolveTexture(entry.second.m_Texture);
        // A null texture is written too: a reference that is 0 or does not resolve clears the
        // sheet's texture, while scale and offset still apply.
        sheet.SetTextureWithScaleOffset(TexturePropertyName(entry.first), texture, entry.second.m_Scale, entry.second.m_Offset);
    }
}

void NuvroPropertySheet::MergeMissingFrom(const NuvroPropertySheet& other)
{
    // A map's insert does nothing when the key exists, which is what keeps this record's own
    // values.
    for (const auto& entry : other.m_Floats)
        m_Floats.insert(entry);
    for (const auto& entry : other.m_Colors)
        m_Colors.insert(entry);
    for (const auto& entry : other.m_TexEnvs)
        m_TexEnvs.insert(entry);
}

NuvroTexEnv& NuvroPropertySheet::GetOrAddTexEnv(int32_t name)
{
    // The default entry is built only when the name is missing. The reference survives later
    // insertions, as map nodes do not move.
    return m_TexEnvs.try_emplace(name).first->second;
}

void NuvroPropertySheet::GetSortedTexEnvs(dynamic_array<std::pair<int32_t, NuvroTexEnv> >& out) const
{
    SortedByName(m_TexEnvs, out);
}

void NuvroPropertySheet::GetSortedFloats(dynamic_array<std::pair<int32_t, float> >& out) const
{
    SortedByName(m_Floats, out);
}

void NuvroPropertySheet::GetSortedColors(dynamic_array<std::pair<int32_t, ColorRGBAf> >& out) const
{
    SortedByName(m_Colors, out);
}
