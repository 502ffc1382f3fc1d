// The stored form of a material (version 6), after the name:
//   m_Shader (PPtr<Shader>) | m_ShaderKeywords (string) | m_LightmapFlags (uint32) |
//   m_EnableInstancingVariants, m_DoubleSidedGI (bool bytes), align | m_CustomRenderQueue |
//   stringTagMap (map of string pairs, keys in byte order) |
//   disabledShaderPasses (vector of strings), align |
//   m_SavedProperties (NuvroPropertySheet, version 3): m_TexEnvs (name -> m_Texture,
//   m_Scale, m_Offset), m_Floats (name -> float), m_Colors (name -> r, g, b, a), each
//   map's entries sorted by property name.
// Version 3 and older data stored the keywords in another form (not read); sheets of
// version 2 and older key their maps by a "FastPropertyName" record holding "name".

#include <algorithm>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Only the checked read looks at the stored version. StreamReadFields takes the bytes in the
// current layout, so a layout change needs a new number here and a matching branch in the checked
// path.
constexpr int kMaterialVersion = 6;
constexpr int kSavedPropertiesVersion = 3;

// Sorted by the tag text, so tags are written in name order whatever ids they have at run time.
// Repeated names from a file both stay in here; TransferTagsAndPasses settles them.
typedef std::multimap<core::string, core::string> StoredTagMap;

// A saved-map entry as stored: the property name and its value.
template<typename Value>
using StoredEntries = std::vector<std::pair<core::string, Value>>;

// Replaces each name id by its text and keeps the incoming order, so the caller has to pass
// entries that are already sorted by name.
template<typename Value>
void ToStoredEntries(const dynamic_array<std::pair<int32_t, Value>>& sorted, StoredEntries<Value>& out)
{
    out.clear();
    out.reserve(sorted.size());
    for (const auto& entry : sorted)
        out.emplace_back(core::string(FastPropertyName::GetName(entry.first)), entry.second);
}

// Fills a saved map from the entries in file order; the first of a name wins.
template<typename Map, typename Value>
void FromStoredEntries(const StoredEntries<Value>& entries, Map& map)
{
    // Whatever the map held is dropped. A checked read loses nothing by this, because its entry
    // list was filled from the same map beforehand.
    map.clear();
    for (const auto& entry : entries)
    {
        int32_t name = -1;
        FastPropertyName::Init(name, entry.first.c_str());
        // emplace leaves an existing key alone: "_Gloss" 0.3 followed by "_Gloss" 0.9 ends as 0.3.
        map.emplace(name, entry.second);
    }
}

// The key of a saved-map entry: a plain string, or in older sheets a record holding it.
template<typename Fields>
void TransferPropertyName(Fields& fields, core::string& name, bool keyIsRecord)
{
    if (keyIsRecord)
        fields.Record("first", "FastPropertyName", &name, [&] { fields.String("name", name); });
    else
        fields.String("first", name);
}

template<typename Fields>
void TransferTexEnv(Fields& fields, NuvroTexEnv& texEnv)
{
    fields.Record("second", "NuvroTexEnv", &texEnv, [&] {
        // The sheet holds the texture as an instance ID while Reference works on a PPtr, so the
        // value travels through a temporary. Without the copy back afterwards a read would lose
        // the texture.
        PPtr<Object> texture(texEnv.m_Texture);
        fields.Reference("m_Texture", texture, "Texture");
        texEnv.m_Texture = texture.GetInstanceID();
        fields.Value("m_Scale", texEnv.m_Scale);
        fields.Value("m_Offset", texEnv.m_Offset);
    });
}
} // namespace

// A copy of the members TransferFields can change, taken before a read so that a damaged one can
// be undone. A member added to TransferFields also belongs here and in both SaveStoredFields and
// RestoreStoredFields, or a failed read leaves its half-read value in the material.
struct Material::StoredFields
{
    PPtr<Shader> shader;
    core::string keywords;
    // The initial values here do not reach a material: both readers call SaveStoredFields straight
    // after creating the struct, which overwrites them.
    uint32_t lightmapFlags = 4;
    bool instancing = false;
    bool doubleSidedGI = false;
    int32_t customRenderQueue = -1;
    NuvroPropertySheet saved;
    dynamic_array<SharedMaterialData::TagOverride> tagOverrides{kMemMaterial};
    dynamic_array<int32_t> disabledPasses{kMemMaterial};
};

void Material::SaveStoredFields(StoredFields& fields) const
{
    fields.shader = m_Shader;
    fields.keywords = m_ShaderKeywords;
    fields.lightmapFlags = m_LightmapFlags;
    fields.instancing = m_EnableInstancingVariants;
    fields.doubleSidedGI = m_DoubleSidedGI;
    fields.customRenderQueue = m_CustomRenderQueue;
    fields.saved = m_SavedProperties;
    // Without shared data the two lists stay empty, and that is what a restore puts back.
    if (m_SharedData != nullptr)
    {
        fields.tagOverrides = m_SharedData->tagOverrides;
        fields.disabledPasses = m_SharedData->disabledPasses;
    }
}

void Material::RestoreStoredFields(StoredFields& fields)
{
    m_Shader = fields.shader;
    m_ShaderKeywords = fields.keywords;
    m_LightmapFlags = fields.lightmapFlags;
    m_EnableInstancingVariants = fields.instancing;
    m_DoubleSidedGI = fields.doubleSidedGI;
    m_CustomRenderQueue = fields.customRenderQueue;
    m_SavedProperties = fields.saved;
    // A material that had no shared data before the read ends up with one holding the empty lists,
    // not with a null pointer again.
    EnsureSharedData();
    m_SharedData->tagOverrides = fields.tagOverrides;
    m_SharedData->disabledPasses = fields.disabledPasses;
}

// One body for all directions. A write fills the local lists from the shared data first, a read
// copies them into it afterwards, and in between the same calls define the layout. When the type
// is only described, the lists are empty.
template<typename Fields>
void Material::TransferTagsAndPasses(Fields& fields)
{
    constexpr bool kWriting = std::is_same_v<Fields, StreamWriteFields>;
    StoredTagMap tags;
    dynamic_array<core::string> passes(kMemTempAlloc);
    if constexpr (kWriting)
    {
        // A material without shared data still writes both fields, as an empty map and an empty
        // list, so the layout does not depend on it.
        if (m_SharedData != nullptr)
        {
            // Ids are turned into text for storage, and the read looks them up again with
            // GetTagID, so the numbers may differ between the two runs.
            for (const SharedMaterialData::TagOverride& entry : m_SharedData->tagOverrides)
                tags.emplace(ShaderTag::GetTagName(ShaderTagID{entry.first}), ShaderTag::GetTagName(ShaderTagID{entry.second}));
            for (int32_t pass : m_SharedData->disabledPasses)
                passes.push_back(ShaderTag::GetTagName(ShaderTagID{pass}));
        }
    }
    fields.Map("stringTagMap", tags, [&](std::pair<core::string, core::string>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.String("first", entry.first);
            fields.String("second", entry.second);
        });
    });
    TransferStringArray(fields, "disabledShaderPasses", passes);
    fields.Align();
    if constexpr (Fields::kReading)
    {
        EnsureSharedData();
        // The stored tags replace the old overrides as a whole; they are not merged with them.
        m_SharedData->tagOverrides.clear();
        for (const auto& entry : tags)
        {
            // Kept even for an empty value (id 0), unlike an override set at run time.
            const int32_t tag = ShaderTag::GetTagID(entry.first.c_str()).id;
            const int32_t value = ShaderTag::GetTagID(entry.second.c_str()).id;
            // tagOverrides is kept sorted by tag id, but the map delivers names in text order, so
            // each tag is placed by binary search. If "Alpha" has id 9 and "Zulu" id 8, they
            // arrive as 9, 8 and end as 8, 9. Appending instead would break this very search.
            auto found = std::lower_bound(m_SharedData->tagOverrides.begin(), m_SharedData->tagOverrides.end(), tag,
                                          [](const SharedMaterialData::TagOverride& pair, int32_t key) { return pair.first < key; });
            // For a repeated tag name the later entry overwrites the earlier one, the opposite of
            // FromStoredEntries, where the first stays.
            if (found != m_SharedData->tagOverrides.end() && found->first == tag)
                found->second = value;
            else
                m_SharedData->tagOverrides.insert(found, SharedMaterialData::TagOverride(tag, value));
        }
        // Disabled passes are taken over in stored order, with no sorting and no check for
        // duplicates.
        m_SharedData->disabledPasses.clear();
        for (const core::string& pass : passes)
            m_SharedData->disabledPasses.push_back(ShaderTag::GetTagID(pass.c_str()).id);
    }
}

// In memory the three maps are keyed by name id, in storage by text, so each goes through a list
// of named entries instead of being transferred directly.
template<typename Fields>
void Material::TransferSavedProperties(Fields& fields)
{
    constexpr bool kWriting = std::is_same_v<Fields, StreamWriteFields>;
    fields.Record("m_SavedProperties", "NuvroPropertySheet", &m_SavedProperties, [&] {
        fields.Version(kSavedPropertiesVersion);
        // The version has to be asked for inside the record, where it is the sheet's and not the
        // material's: a version 6 material can hold a version 2 sheet, and then its keys are
        // records.
        bool keyIsRecord = false;
        if constexpr (Fields::kChecked)
            keyIsRecord = fields.GetTransfer().IsStoredVersionAtMost(2);

        StoredEntries<NuvroTexEnv> texEnvs;
        StoredEntries<float> floats;
        StoredEntries<ColorRGBAf> colors;
        // A checked read keeps the maps the stored data lacks: they start as they are.
        if constexpr (kWriting || Fields::kChecked)
        {
            dynamic_array<std::pair<int32_t, NuvroTexEnv>> sortedTexEnvs(kMemTempAlloc);
            dynamic_array<std::pair<int32_t, float>> sortedFloats(kMemTempAlloc);
            dynamic_array<std::pair<int32_t, ColorRGBAf>> sortedColors(kMemTempAlloc);
            // The name order comes from these calls. Walking the maps directly would give an order
            // that depends on the ids, and equal sheets could then differ in their bytes.
            m_SavedProperties.GetSortedTexEnvs(sortedTexEnvs);
            m_SavedProperties.GetSortedFloats(sortedFloats);
            m_SavedProperties.GetSortedColors(sortedColors);
            ToStoredEntries(sortedTexEnvs, texEnvs);
            ToStoredEntries(sortedFloats, floats);
            ToStoredEntries(sortedColors, colors);
        }
        fields.Array(
            "m_TexEnvs", texEnvs,
            [&](std::pair<core::string, NuvroTexEnv>& entry) {
                fields.Record("data", "pair", &entry, [&] {
                    TransferPropertyName(fields, entry.first, keyIsRecord);
                    TransferTexEnv(fields, entry.second);
                });
            },
            "map");
        fields.Array(
            "m_Floats", floats,
            [&](std::pair<core::string, float>& entry) {
                fields.Record("data", "pair", &entry, [&] {
                    TransferPropertyName(fields, entry.first, keyIsRecord);
                    fields.Basic("second", entry.second);
                });
            },
            "map");
        fields.Array(
            "m_Colors", colors,
            [&](std::pair<core::string, ColorRGBAf>& entry) {
                fields.Record("data", "pair", &entry, [&] {
                    TransferPropertyName(fields, entry.first, keyIsRecord);
                    fields.Value("second", entry.second);
                });
            },
            "map");
        // The maps are rebuilt only after all three lists are through. If the stored data has no
        // m_Colors, for example, that list still holds the entries it started with and the map
        // comes back with the same content.
        if constexpr (Fields::kReading)
        {
            FromStoredEntries(texEnvs, m_SavedProperties.m_TexEnvs);
            FromStoredEntries(floats, m_SavedProperties.m_Floats);
            FromStoredEntries(colors, m_SavedProperties.m_Colors);
        }
    });
}

// The order of the calls is the stored layout. Stream reads and writes follow it byte by byte, so
// moving, adding or removing a line changes the format for both.
template<typename Fields>
void Material::TransferFields(Fields& fields)
{
    fields.Version(kMaterialVersion);
    fields.Reference("m_Shader", m_Shader);
    // At stored version 3 IsStoredVersionAtMost(3) is true and the field is skipped, leaving
    // m_ShaderKeywords as it was; from version 4 on it is read. The other directions always
    // include it.
    bool readKeywords = true;
    if constexpr (Fields::kChecked)
        readKeywords = !fields.GetTransfer().IsStoredVersionAtMost(3);
    if (readKeywords)
        fields.String("m_ShaderKeywords", m_ShaderKeywords);
    fields.Basic("m_LightmapFlags", m_LightmapFlags);
    fields.Basic("m_EnableInstancingVariants", m_EnableInstancingVariants);
    fields.Basic("m_DoubleSidedGI", m_DoubleSidedGI);
    // The two bools take one byte each. Without the padding the queue would be read from the wrong
    // offset.
    fields.Align();
    fields.Basic("m_CustomRenderQueue", m_CustomRenderQueue);
    TransferTagsAndPasses(fields);
    TransferSavedProperties(fields);
}

void Material::BuildTypeTree(TypeTreeTransfer& transfer)
{
    // The base class goes ahead of the material's own fields in each direction, because the name
    // is stored in front of them.
    Super::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

// Writing can change the material: the saved properties are filled in the object itself, and this
// has to happen before TransferFields copies them into its lists.
void Material::WriteToStream(StreamWriteTransfer& transfer)
{
    // A material never built still lists every property of its shader.
    if (m_SharedData == nullptr || !m_SharedData->ArePropertiesBuilt())
        FillSavedPropertiesFromShader();
    Super::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void Material::ReadFromStream(StreamReadTransfer& transfer)
{
    Super::ReadFromStream(transfer);
    // Taken after the base class has read its part, so a restore covers the material's own fields
    // only.
    StoredFields previous;
    SaveStoredFields(previous);
    StreamReadFields fields(transfer);
    TransferFields(fields);
    // Checked once at the end, as TransferFields has no early exit. Until here the members may
    // hold partly read values, so nothing should use them before this test.
    if (transfer.HasFailed())
    {
        ErrorStringObject(FormatString("Material '%s' has damaged data", GetName()).c_str(), GetInstanceID());
        RestoreStoredFields(previous);
    }
}

// Works like ReadFromStream, with the same copy and restore, but damage shows as the cached reader
// having run out of bounds.
void Material::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Super::ReadWithTypeTree(transfer);
    StoredFields previous;
    SaveStoredFields(previous);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
    if (transfer.GetCachedReader().IsOutOfBounds())
    {
        ErrorStringObject(FormatString("Material '%s' has damaged data", GetName()).c_str(), GetInstanceID());
        RestoreStoredFields(previous);
    }
}

// Does not go through TransferFields, since only references matter here. A new reference member
// therefore needs its own line in this function too, or it keeps its old target.
void Material::RemapReferences(RemapTransfer& transfer)
{
    Super::RemapReferences(transfer);
    RemapFields fields(transfer);
    fields.Reference("m_Shader", m_Shader);
    for (auto& entry : m_SavedProperties.m_TexEnvs)
    {
        PPtr<Object> texture(entry.second.m_Texture);
        fields.Reference("m_Texture", texture, "Texture");
        // The loop works on the map's own entries, so the new ID must be written back; the keys
        // stay untouched and the iteration stays valid.
        entry.second.m_Texture = texture.GetInstanceID();
    }
}
