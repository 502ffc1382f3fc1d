/*
 * Keeps a sprite asset's glyph and character tables and finds sprites in them by name or code, in
 * the asset itself or in others it falls back to. RebuildLookups derives three dictionaries from
 * the tables, and the finders call it when theirs is missing. An asset with a material but no
 * version first goes through UpgradeSpriteAsset, which refills the tables from the legacy records
 * and then rebuilds. The dictionaries hold table positions, so after a table is changed or sorted
 * RebuildLookups must run again before the next find.
 */
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

namespace RichText
{
using NuvroEngine::TextCore::GlyphMetrics;
using NuvroEngine::TextCore::GlyphRect;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

namespace
{
// Sprite assets already searched in the current search, by identity (a live engine
// object is one script object for its whole life, as its instance id is one number).
std::unordered_set<const RichSpriteAsset*> s_SearchedSpriteAssets;

// A non-null reference is not enough: the object must also still have its m_CachedPtr.
bool SpriteSearchLive(const NuvroEngine::Object* object)
{
    return object != nullptr && object->m_CachedPtr != nullptr;
}

bool IsEmpty(const Ref<System::String>& text)
{
    return text.Get() == nullptr || text->Length() == 0;
}

// Truncation toward zero of a stored number; false for NaN, infinities and values
// beyond the int range.
bool TruncateStored(float value, int32_t* result)
{
    // Casting a float outside the int range is undefined in C++, so the check has to come before
    // the cast. Inside the range the fraction is cut: 12.9 gives 12 and -0.5 gives 0.
    if (!std::isfinite(value) || value <= -2147483649.0f || value >= 2147483648.0f)
        return false;
    *result = int32_t(value);
    return true;
}


// Declared ahead because SearchList and SearchOne call each other.
template<typename Key, typename Find>
Ref<RichSpriteAsset> SearchOne(const Ref<RichSpriteAsset>& asset, Key key, bool includeFallbacks, int32_t* index, Find find);

// Goes depth first: an entry, then everything below that entry, then the next entry. The first hit
// ends the search; with no hit the index is -1 and the result null.
template<typename Key, typename Find>
Ref<RichSpriteAsset> SearchList(RichSpriteAsset::SpriteAssetList& list, Key key, bool includeFallbacks, int32_t* index, Find find)
{
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        Ref<RichSpriteAsset> entry = list[i];
        // The insert both tests and marks. Marking an entry before going into its fallbacks is
        // what ends a cycle: if A lists B and B lists A, the second visit to A is skipped.
        if (!SpriteSearchLive(entry.Get()) || !s_SearchedSpriteAssets.insert(entry.Get()).second)
            continue;
        if (Ref<RichSpriteAsset> found = SearchOne(entry, key, includeFallbacks, index, find))
            return found;
    }
    *index = -1;
    return nullptr;
}

// Looks in the asset itself before its fallbacks. It does not mark the asset as searched;
// SearchList does that for its entries before calling here.
template<typename Key, typename Find>
Ref<RichSpriteAsset> SearchOne(const Ref<RichSpriteAsset>& asset, Key key, bool includeFallbacks, int32_t* index, Find find)
{
    *index = find(*asset, key);
    if (*index != -1)
        return asset;
    if (includeFallbacks && asset->fallbackSpriteAssets.Get() != nullptr && asset->fallbackSpriteAssets->Count() > 0)
        return SearchList(*asset->fallbackSpriteAssets, key, includeFallbacks, index, find);
    *index = -1;
    return nullptr;
}

// Tries the given asset, then its fallback list, or the primary sprite asset from the settings
// when that list is missing or empty. A non-empty list that finds nothing ends the search without
// a look at the primary asset. A null asset gives null and -1 at once.
template<typename Key, typename Find>
Ref<RichSpriteAsset> Search(const Ref<RichSpriteAsset>& asset, Key key, bool includeFallbacks, int32_t* index, Find find)
{
    if (asset.Get() == nullptr)
    {
        *index = -1;
        return nullptr;
    }
    *index = find(*asset, key);
    if (*index != -1)
        return asset;
    // The set is shared by all searches, so it is emptied here, and two searches must not overlap.
    // Its pointers keep no asset alive and serve only for comparison. The starting asset goes in
    // first, so a fallback that points back to it is skipped.
    s_SearchedSpriteAssets.clear();
    s_SearchedSpriteAssets.insert(asset.Get());
    if (includeFallbacks)
    {
        if (asset->fallbackSpriteAssets.Get() != nullptr && asset->fallbackSpriteAssets->Count() > 0)
            return SearchList(*asset->fallbackSpriteAssets, key, includeFallbacks, index, find);
        Ref<RichSpriteAsset> primary = RichTextSettings::primarySpriteAsset();
        if (SpriteSearchLive(primary.Get()))
            return SearchOne(primary, key, includeFallbacks, index, find);
    }
    *index = -1;
    return nullptr;
}
} // namespace

void RichSpriteCharacter::ctor(uint32_t unicode, Ref<RichSpriteGlyph> glyph)
{
    ctor();
    m_Unicode = unicode;
    // The index is read before the glyph is moved from on the next line. The glyph must not be
    // null.
    m_GlyphIndex = glyph->index();
    m_Glyph = std::move(glyph);
    m_Scale = 1.0f;
}

// Keeps m_HashCode in step with m_Name, so a name should change only through here. Null and an
// empty string count as different names. The asset's name lookup still holds the old hash until
// its next rebuild.
void RichSpriteCharacter::set_name(Ref<System::String> value)
{
    const bool same = (value.Get() == nullptr && m_Name.Get() == nullptr) ||
                      (value.Get() != nullptr && m_Name.Get() != nullptr && value->View() == m_Name->View());
    if (same)
        return;
    m_Name = value;
    m_HashCode = RichTextParsingUtilities::ComputeNameHash(value);
}

void RichSpriteAsset::ctor()
{
    m_SpriteCharacterTable = New<CharacterList>();
    m_SpriteGlyphTable = New<GlyphList>();
    RichAssetBase::ctor();
}

// A material without a version marks an asset that still keeps its sprites as legacy records.
void RichSpriteAsset::Awake()
{
    if (m_Material && IsEmpty(m_Version))
        UpgradeSpriteAsset();
}

void RichSpriteAsset::RebuildLookups()
{
    if (m_Material && IsEmpty(m_Version))
    {
        // The upgrade ends with this very step, now with a version.
        UpgradeSpriteAsset();
        return;
    }
    if (m_GlyphIndexLookup.Get() == nullptr)
        m_GlyphIndexLookup = New<Dictionary<uint32_t, int32_t>>();
    else
        m_GlyphIndexLookup->Clear();
    if (m_SpriteGlyphTable.Get() == nullptr)
        m_SpriteGlyphTable = New<GlyphList>();
    if (m_SpriteCharacterTable.Get() == nullptr)
        m_SpriteCharacterTable = New<CharacterList>();
    // Of glyphs sharing an index the first wins: indexes 4, 7, 4 are stored as 4 at position 0 and
    // 7 at position 1. Null entries are passed over but still take up a position.
    for (int32_t i = 0; i < m_SpriteGlyphTable->Count(); ++i)
    {
        const Ref<RichSpriteGlyph>& glyph = (*m_SpriteGlyphTable)[i];
        if (glyph.Get() != nullptr && !m_GlyphIndexLookup->ContainsKey(glyph->index()))
            m_GlyphIndexLookup->Add(glyph->index(), i);
    }
    if (m_NameHashLookup.Get() == nullptr)
        m_NameHashLookup = New<Dictionary<int32_t, int32_t>>();
    else
        m_NameHashLookup->Clear();
    if (m_UnicodeLookup.Get() == nullptr)
        m_UnicodeLookup = New<Dictionary<uint32_t, int32_t>>();
    else
        m_UnicodeLookup->Clear();
    // Hashes and codes follow the same rule, so of two characters with one name the earlier is
    // found. This loop needs the glyph lookup finished above.
    for (int32_t j = 0; j < m_SpriteCharacterTable->Count(); ++j)
    {
        const Ref<RichSpriteCharacter>& character = (*m_SpriteCharacterTable)[j];
        if (character.Get() == nullptr)
            continue;
        if (!m_NameHashLookup->ContainsKey(character->m_HashCode))
            m_NameHashLookup->Add(character->m_HashCode, j);
        if (!m_UnicodeLookup->ContainsKey(character->unicode()))
            m_UnicodeLookup->Add(character->unicode(), j);
        int32_t position = -1;
        // Ties the character to the glyph object in this asset's table. When its glyph index is
        // not in the table, the character keeps the glyph it had.
        if (m_GlyphIndexLookup->TryGetValue(character->glyphIndex(), &position))
            character->set_glyph((*m_SpriteGlyphTable)[position]);
    }
    // The finders test for a missing dictionary, not for this flag, so setting it does not make
    // them rebuild.
    m_SpriteLookupTablesDirty = false;
}

void RichSpriteAsset::UpgradeSpriteAsset()
{
    // Must come before the rebuild at the end: RebuildLookups would find the version still empty
    // and call the upgrade again without end.
    m_Version = System::String::New(kVersion);
    NuvroEngine::Debug::Log(System::String::New("Upgrading sprite asset [" + name()->ToUtf8() + "] to version " + std::string(kVersion) + "."),
                            Ref<NuvroEngine::Object>(this));
    // Whatever the tables held is dropped. The legacy list is only read and stays as it was;
    // without one the asset ends up with empty tables.
    m_SpriteCharacterTable->Clear();
    m_SpriteGlyphTable->Clear();
    if (spriteInfoList.Get() != nullptr)
        for (int32_t i = 0; i < spriteInfoList->Count(); ++i)
        {
            const Ref<RichLegacySprite>& record = (*spriteInfoList)[i];
            if (record.Get() == nullptr)
                continue;
            // Only the sheet rectangle is cut to whole numbers. The metrics below keep the stored
            // floats, so a width of 32.5 is 32 in the rectangle and 32.5 in the metrics.
            GlyphRect rect{};
            if (!TruncateStored(record->x, &rect.m_X) || !TruncateStored(record->y, &rect.m_Y) || !TruncateStored(record->width, &rect.m_Width) ||
                !TruncateStored(record->height, &rect.m_Height))
            {
                NuvroEngine::Debug::LogWarning(System::String::New("Sprite " + std::to_string(i) + " of sprite asset [" + name()->ToUtf8() +
                                                                   "] holds an unusable rectangle; it is left out."),
                                               Ref<NuvroEngine::Object>(this));
                continue;
            }
            Ref<RichSpriteGlyph> glyph = New<RichSpriteGlyph>();
            // The glyph index is the record's number, not its table position. If record 1 of three
            // is left out, glyphs 0 and 2 sit at positions 0 and 1, and m_GlyphIndexLookup bridges
            // the two.
            glyph->ctor(uint32_t(i), GlyphMetrics{record->width, record->height, record->xOffset, record->yOffset, record->xAdvance}, rect, 1.0f, 0,
                        record->sprite);
            m_SpriteGlyphTable->Add(glyph);
            Ref<RichSpriteCharacter> character = New<RichSpriteCharacter>(uint32_t(record->unicode), glyph);
            character->set_name(record->name);
            // Set after construction, because the constructor puts the scale at 1.
            character->m_Scale = record->scale;
            m_SpriteCharacterTable->Add(character);
        }
    RebuildLookups();
}

// The first call on an asset whose lookups are not built builds them, which may also upgrade the
// asset and so refill the table returned here.
Ref<RichSpriteAsset::CharacterList> RichSpriteAsset::spriteCharacterTable()
{
    if (m_GlyphIndexLookup.Get() == nullptr)
        RebuildLookups();
    return m_SpriteCharacterTable;
}

// Returns a position in the character table, or -1 for an unknown hash. The hash has to come from
// ComputeNameHash, as set_name uses it.
int32_t RichSpriteAsset::FindSpriteByNameHash(int32_t hashCode)
{
    if (m_NameHashLookup.Get() == nullptr)
        RebuildLookups();
    int32_t index = -1;
    return m_NameHashLookup->TryGetValue(hashCode, &index) ? index : -1;
}

int32_t RichSpriteAsset::FindSpriteByCode(uint32_t unicode)
{
    if (m_UnicodeLookup.Get() == nullptr)
        RebuildLookups();
    int32_t index = -1;
    return m_UnicodeLookup->TryGetValue(unicode, &index) ? index : -1;
}

int32_t RichSpriteAsset::FindSpriteByName(Ref<System::String> name)
{
    if (m_NameHashLookup.Get() == nullptr)
        RebuildLookups();
    return FindSpriteByNameHash(RichTextParsingUtilities::ComputeNameHash(name));
}

// The index belongs to the table of the asset returned, which may be a fallback and not the one
// passed in.
Ref<RichSpriteAsset> RichSpriteAsset::SearchSpriteByCode(Ref<RichSpriteAsset> spriteAsset, uint32_t unicode, bool includeFallbacks, int32_t* spriteIndex)
{
    return Search(spriteAsset, unicode, includeFallbacks, spriteIndex, [](RichSpriteAsset& asset, uint32_t code) { return asset.FindSpriteByCode(code); });
}

Ref<RichSpriteAsset> RichSpriteAsset::SearchSpriteByNameHash(Ref<RichSpriteAsset> spriteAsset, int32_t hashCode, bool includeFallbacks,
                                                             int32_t* spriteIndex)
{
    return Search(spriteAsset, hashCode, includeFallbacks, spriteIndex, [](RichSpriteAsset& asset, int32_t hash) { return asset.FindSpriteByNameHash(hash); });
}

namespace
{
// Sorts a copy in ascending key order and puts a new list in place of the old one, so a reference
// taken to the old list earlier keeps the old order. A null or empty list is left as it is.
template<typename T, typename Key>
void StableSortList(Ref<System::Collections::Generic::List<Ref<T>>>& list, Key key)
{
    if (list.Get() == nullptr || list->Count() == 0)
        return;
    std::vector<Ref<T>> items(list->begin(), list->end());
    // Stable, so entries with equal keys keep their order, and with it the one the lookups prefer
    // stays the same. Null entries count as 0 and move to the front: 7, null, 3 becomes null, 3,
    // 7.
    std::stable_sort(items.begin(), items.end(), [&](const Ref<T>& a, const Ref<T>& b) {
        return (a.Get() != nullptr ? key(*a) : 0u) < (b.Get() != nullptr ? key(*b) : 0u);
    });
    Ref<System::Collections::Generic::List<Ref<T>>> sorted = New<System::Collections::Generic::List<Ref<T>>>();
    for (Ref<T>& item : items)
        sorted->Add(item);
    list = sorted;
}
} // namespace

void RichSpriteAsset::SortGlyphsByIndex()
{
    StableSortList(m_SpriteGlyphTable, [](const RichSpriteGlyph& glyph) { return glyph.index(); });
}

// Moves characters to new positions, so a start and end noted for an animation before the sort may
// cover other sprites after it.
void RichSpriteAsset::SortCharactersByCode()
{
    StableSortList(m_SpriteCharacterTable, [](const RichSpriteCharacter& character) { return character.unicode(); });
}

void RichSpriteAsset::SortTables()
{
    SortGlyphsByIndex();
    SortCharactersByCode();
}

// Makes a new material at each call and does not store it in the asset, so the caller has to keep
// it. The property ids are fetched first because mainTextureId is read from them below.
Ref<NuvroEngine::Material> RichSpriteAsset::GetDefaultSpriteMaterial()
{
    RichShaderUtilities::GetShaderPropertyIDs();
    Ref<NuvroEngine::Material> material = New<NuvroEngine::Material>(RichShaderUtilities::spriteShader().Get());
    material->SetTexture(RichShaderUtilities::mainTextureId, spriteSheet.Get());
    material->set_hideFlags(1);
    return material;
}
} // namespace RichText

using RichText::RichLegacySprite;
using RichText::RichSpriteAsset;
using RichText::RichSpriteCharacter;
using RichText::RichSpriteGlyph;

NUVRO_SCRIPT_CLASS(RichText::RichSpriteGlyph, NuvroEngine::TextCore::Glyph, "Nuvro.RichText.dll", "RichText", "RichSpriteGlyph")
{
    c.Field("sprite", &RichSpriteGlyph::sprite);
}

// The hash is registered as a field next to the name, so both can be set without passing through
// set_name.
NUVRO_SCRIPT_CLASS(RichText::RichSpriteCharacter, RichText::RichTextElement, "Nuvro.RichText.dll", "RichText", "RichSpriteCharacter")
{
    c.Field("name", &RichSpriteCharacter::m_Name);
    c.Field("hashCode", &RichSpriteCharacter::m_HashCode);
    c.Method("get_name", &RichSpriteCharacter::name);
    c.Method("set_name", &RichSpriteCharacter::set_name);
    c.Method("get_hashCode", &RichSpriteCharacter::hashCode);
}

NUVRO_SCRIPT_CLASS(RichText::RichLegacySprite, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichLegacySprite")
{
    c.Field("x", &RichLegacySprite::x);
    c.Field("y", &RichLegacySprite::y);
    c.Field("width", &RichLegacySprite::width);
    c.Field("height", &RichLegacySprite::height);
    c.Field("xOffset", &RichLegacySprite::xOffset);
    c.Field("yOffset", &RichLegacySprite::yOffset);
    c.Field("xAdvance", &RichLegacySprite::xAdvance);
    c.Field("scale", &RichLegacySprite::scale);
    c.Field("name", &RichLegacySprite::name);
    c.Field("unicode", &RichLegacySprite::unicode);
    c.Field("sprite", &RichLegacySprite::sprite);
}

// Some quoted names differ from the C++ members, such as "version" for m_Version, so a member
// renamed in C++ can keep its registered name. The finders, searches and sorts are not registered.
NUVRO_SCRIPT_CLASS(RichText::RichSpriteAsset, RichText::RichAssetBase, "Nuvro.RichText.dll", "RichText", "RichSpriteAsset")
{
    c.Field("unicodeLookup", &RichSpriteAsset::m_UnicodeLookup);
    c.Field("nameHashLookup", &RichSpriteAsset::m_NameHashLookup);
    c.Field("glyphIndexLookup", &RichSpriteAsset::m_GlyphIndexLookup);
    c.Field("version", &RichSpriteAsset::m_Version);
    c.Field("spriteSheet", &RichSpriteAsset::spriteSheet);
    c.Field("spriteCharacterTable", &RichSpriteAsset::m_SpriteCharacterTable);
    c.Field("spriteGlyphTable", &RichSpriteAsset::m_SpriteGlyphTable);
    c.Field("spriteInfoList", &RichSpriteAsset::spriteInfoList);
    c.Field("fallbackSpriteAssets", &RichSpriteAsset::fallbackSpriteAssets);
    c.Field("lookupTablesDirty", &RichSpriteAsset::m_SpriteLookupTablesDirty);
    c.Method("Awake", &RichSpriteAsset::Awake);
    c.Method("RebuildLookups", &RichSpriteAsset::RebuildLookups);
}
