/*
 * Answers glyph queries from a sorted lookup and, for dynamic fonts, fills that lookup by
 * rasterising characters into an atlas texture. A text first goes through RequestCharacters, which
 * adds what is missing and, when the packer has no room, enlarges and rebuilds the atlas; the quad
 * and advance queries then only read. Rebuilding moves every glyph, so texture coordinates taken
 * earlier become stale and the rebuild hooks and script event must run. The character list, the
 * lookup, the packer and the texture image describe the same atlas and have to change together.
 */
#include "Modules/TextRendering/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "Modules/TextRendering/FontEngine.h"
#include "Modules/TextRendering/RichTextMarkup.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"

namespace TextRendering
{
TypeRecord Font::s_Type;

namespace
{
FontRebuildHooks s_FontRebuildHooks;
void (*s_FontTextureRebuiltEvent)(Font&) = nullptr;

// Upper limit for either side of an atlas; RebuildAtlas lowers it further when the device supports
// less.
constexpr int32_t kAtlasSizeLimit = 4096;

// Without a time manager every glyph is stamped with frame 0, so all of them count as used in the
// current frame.
int32_t CurrentFontFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The order is index, size, style, scale. InfoLess, the comparison in Find and the one in
// RequestCharacters must use the same order, or binary searches miss records that are present.
bool KeyLess(int32_t index, int32_t size, int32_t style, float scale, const CharacterInfo& info)
{
    return std::make_tuple(index, size, style, scale) < std::make_tuple(info.index, info.size, info.style, info.scale);
}
bool InfoLess(const CharacterInfo& a, const CharacterInfo& b)
{
    return std::make_tuple(a.index, a.size, a.style, a.scale) < std::make_tuple(b.index, b.size, b.style, b.scale);
}
} // namespace

Font::Font(MemLabelId label, int creationMode) : NamedObject(label, creationMode)
{
    // The face source keeps its own copy of the font size. OnLoaded and ResetFaceSourceFallbacks
    // refresh it, because m_FontSize is a public field that can change without notice.
    m_Faces.fontSize = m_FontSize;
}

Font::~Font() = default;

void Font::CleanupBeforeDestroy()
{
    // Faces are closed before the font data is released, since a FreeType face opened from memory
    // reads that buffer until it is closed.
    m_Faces.faces.Clear();
    m_Faces.fontData.clear();
    m_Faces.names.clear();
    m_Lookup.clear();
    m_CharacterRects.clear();
    m_KerningValues.clear();
    Super::CleanupBeforeDestroy();
}

void Font::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Tracking = 1.0f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
    m_LineSpacing = 0.1f;
}

// Folds case only in the two case modes; a dynamic font just subtracts the start offset. In
// upper-case mode with offset 32, 'b' (98) becomes 'B' (66) and then index 34. Code 233 becomes
// -23 through the signed byte, which lies outside both letter ranges and is not folded.
int32_t Font::CharacterIndexOf(uint32_t code) const
{
    int32_t converted = static_cast<int32_t>(code);
    if (m_ConvertCase == kFontUpperCase || m_ConvertCase == kFontLowerCase)
    {
        // Codes up to 255 keep the signed-byte mapping stored fonts were indexed with;
        // wider codes are folded whole, never cut to a byte that names another letter.
        if (code <= 0xFF)
            converted = static_cast<int8_t>(static_cast<uint8_t>(code));
        if (m_ConvertCase == kFontUpperCase && converted >= 'a' && converted <= 'z')
            converted -= 'a' - 'A';
        else if (m_ConvertCase == kFontLowerCase && converted >= 'A' && converted <= 'Z')
            converted += 'a' - 'A';
    }
    return converted - m_AsciiStartOffset;
}

// Turns a request into the exact values records are stored under. Size 0 means the font's own
// size, and larger sizes are capped at kMaxFontSize. A static font has one size, no style and
// scale 1, so other values are replaced. Error bits are ORed in, letting a caller collect them
// over a whole text, and a replaced scale sets no bit.
Font::Key Font::MakeKey(uint32_t code, int32_t size, int32_t style, int32_t* errors, float scale) const
{
    Key key;
    key.index = CharacterIndexOf(code);
    key.size = std::min(size != 0 ? size : m_FontSize, kMaxFontSize);
    key.style = style;
    key.scale = scale;
    if (!IsDynamic())
    {
        if (key.size != m_FontSize)
        {
            key.size = m_FontSize;
            if (errors != nullptr)
                *errors |= kFontSizeIgnored;
        }
        if (key.style != 0)
        {
            key.style = 0;
            if (errors != nullptr)
                *errors |= kFontStyleIgnored;
        }
        key.scale = 1.0f;
    }
    return key;
}

// Returns a pointer into m_Lookup, which is valid only until the next insertion or clearing. The
// scale is compared exactly, so the same character at scales 1.0 and 1.5 has two records.
const CharacterInfo* Font::Find(const Key& key) const
{
    auto it = std::lower_bound(m_Lookup.begin(), m_Lookup.end(), key, [](const CharacterInfo& info, const Key& k) {
        return std::make_tuple(info.index, info.size, info.style, info.scale) < std::make_tuple(k.index, k.size, k.style, k.scale);
    });
    // lower_bound stops at the first record not less than the key; if the key is less than that
    // record, there is no equal one.
    if (it == m_Lookup.end() || KeyLess(key.index, key.size, key.style, key.scale, *it))
        return nullptr;
    return &*it;
}

void Font::InsertIntoLookup(const CharacterInfo& info)
{
    auto it = std::lower_bound(m_Lookup.begin(), m_Lookup.end(), info, InfoLess);
    // An equal record is already there, so the earlier one wins and the lookup holds no
    // duplicates.
    if (it != m_Lookup.end() && !InfoLess(info, *it))
        return;
    m_Lookup.insert(it, info);
}

// Resolves the placeholder values in the character list itself before copying: the fourth record
// with index -1 gets index 3, and size 0 becomes the font's size. The lookup holds copies, so
// later edits to the list do not show until this runs again.
void Font::BuildCharacterLookup()
{
    m_Lookup.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        if (info.index == -1)
            info.index = static_cast<int32_t>(i);
        if (info.size == 0)
            info.size = m_FontSize;
        InsertIntoLookup(info);
    }
}

bool Font::GetCharacterQuad(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv, bool& flipped, int32_t* errors, float scale) const
{
    const CharacterInfo* info = Find(MakeKey(code, size, style, errors, scale));
    if (info == nullptr)
    {
        vert = Rectf(0, 0, 0, 0);
        uv = Rectf(0, 0, 0, 0);
        flipped = false;
        return false;
    }
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
    return true;
}

// Also marks the glyph as used in this frame, which makes RequestCharacters carry it over if the
// atlas has to be rebuilt within the frame.
bool Font::HasCharacterInTexture(uint32_t code, int32_t size, int32_t style, int32_t* errors, float scale)
{
    const CharacterInfo* info = Find(MakeKey(code, size, style, errors, scale));
    if (info == nullptr)
        return false;
    // The frame stamp is not part of the sort order, so changing it in place keeps the lookup
    // sorted.
    const_cast<CharacterInfo*>(info)->lastUsedFrame = CurrentFontFrame();
    return true;
}

float Font::GetCharacterAdvance(uint32_t code, int32_t size, int32_t style, int32_t* errors, float scale) const
{
    const CharacterInfo* info = Find(MakeKey(code, size, style, errors, scale));
    // Tracking is applied when asked for and not stored, so changing m_Tracking needs no rebuild.
    // A missing character advances by 0.
    return info != nullptr ? info->advance * m_Tracking : 0.0f;
}

bool Font::HasCharacter(uint32_t code)
{
    if (IsDynamic())
        return code >= 32;
    return HasCharacterInTexture(code, 0, 0, nullptr, 1.0f);
}

// Needs the table in the order SortKerning gives it. A pair that is not listed has no kerning.
float Font::GetKerning(uint16_t first, uint16_t second) const
{
    auto it = std::lower_bound(m_KerningValues.begin(), m_KerningValues.end(), std::make_pair(first, second),
                               [](const KerningEntry& entry, const std::pair<uint16_t, uint16_t>& key) {
                                   return std::make_pair(entry.first, entry.second) < key;
                               });
    if (it == m_KerningValues.end() || it->first != first || it->second != second)
        return 0.0f;
    return it->value;
}

void Font::SortKerning()
{
    // The stable sort keeps repeated pairs in their stored order, so GetKerning finds the first of
    // them.
    std::stable_sort(m_KerningValues.begin(), m_KerningValues.end(), [](const KerningEntry& a, const KerningEntry& b) {
        return std::make_pair(a.first, a.second) < std::make_pair(b.first, b.second);
    });
}

Texture* Font::GetTexture() const
{
    if (Texture* texture = m_Texture.Get())
        return texture;
    Material* material = m_DefaultMaterial.Get();
    if (material == nullptr)
        return nullptr;
    Object* object = Object::IDToPointer(material->GetTexture(GetPropertyNameID("_MainTex")));
    return object != nullptr && object->IsDerivedFrom(Texture::GetTypeStatic()) ? static_cast<Texture*>(object) : nullptr;
}

// The list holds raw pointers into other fonts' faces, so it is rebuilt before each rasterisation
// and fallbacks that no longer resolve drop out. The font itself is left out, as its own faces are
// already in m_Faces.
void Font::ResetFaceSourceFallbacks()
{
    m_Faces.fallbacks.clear();
    for (const PPtr<Font>& fallback : m_FallbackFonts)
        if (Font* font = fallback.Get(); font != nullptr && font != this)
            m_Faces.fallbacks.push_back(&font->m_Faces.faces);
    m_Faces.fontSize = m_FontSize;
}

// Changes only the CPU image; RequestCharacters uploads it once after all glyphs are written. A
// rectangle that does not fit in the image is refused before any pixel is touched.
bool Font::WriteAtlasGlyph(int32_t x, int32_t y, int32_t storedWidth, int32_t storedHeight, const RasterizedGlyph& glyph)
{
    Texture* texture = GetTexture();
    if (texture == nullptr || !texture->IsDerivedFrom(Texture2D::GetTypeStatic()))
        return false;
    ImageReference image;
    if (!static_cast<Texture2D*>(texture)->ExtractImage(image, 0, 0))
        return false;
    if (x < 0 || y < 0 || x + storedWidth > image.GetWidth() || y + storedHeight > image.GetHeight())
        return false;
    WriteStoredGlyph(glyph.pixels.data(), glyph.width, glyph.rows, std::abs(glyph.pitch), image.GetRowPtr(y) + x, image.GetRowBytes());
    return true;
}

// Leaves a dynamic font with a blank atlas and no characters, so whoever calls it must request the
// needed ones again. Static fonts are left alone.
bool Font::RebuildAtlas()
{
    if (!IsDynamic())
        return true;
    const int32_t limit = std::min(GetGraphicsCaps().maxTextureSize, kAtlasSizeLimit);
    // An oversized packer is reported and clamped, and the call fails before the records are
    // cleared, so the old glyphs remain usable. The next attempt starts from the clamped size.
    if (m_Packer.GetWidth() > limit || m_Packer.GetHeight() > limit)
    {
        LogAtlasTooLarge(GetName(), limit);
        m_Packer.ClampTo(limit);
        return false;
    }
    m_CharacterRects.clear();
    m_Lookup.clear();

    Texture* texture = GetTexture();
    if (texture == nullptr || !texture->IsDerivedFrom(Texture2D::GetTypeStatic()))
        return false;
    Texture2D* atlas = static_cast<Texture2D*>(texture);
    // The atlas keeps its pixels on the CPU side: glyphs are written into the image and
    // the texture applied, so the device and the image never disagree.
    atlas->SetIsReadable(true);
    const int32_t width = m_Packer.GetWidth();
    const int32_t height = m_Packer.GetHeight();
    // Storage is allocated anew only when the size changed or there is no image yet; otherwise the
    // existing texture is wiped and reused.
    if (atlas->GetDataWidth() != width || atlas->GetDataHeight() != height || atlas->GetImageDataRecord() == nullptr)
    {
        if (!atlas->InitializeStorage(width, height, kTexFormatAlpha8, 0, 1, 1))
            return false;
    }
    ImageReference image;
    if (!atlas->ExtractImage(image, 0, 0))
        return false;
    // Alpha8 takes one byte per pixel, so the width is also the byte count. Clearing goes row by
    // row because a row may be longer in memory than its pixels.
    for (int32_t row = 0; row < image.GetHeight(); ++row)
        std::fill_n(image.GetRowPtr(row), image.GetWidth(), uint8_t(0));
    atlas->Apply(false, false);

    // The packer restarts only after the records are gone and the image is blank, so all three
    // begin again together.
    m_Packer.Reset(m_FontSize);
    return true;
}

// Rasterises one character, finds it a cell, writes its pixels and records it. It returns false
// only when the packer has no room, and then no record has been added, so the caller can enlarge
// the atlas and try again.
bool Font::AddCharacterToAtlas(uint32_t code, int32_t size, int32_t style, float scale)
{
    ResetFaceSourceFallbacks();
    // One glyph buffer serves every request: the pixels go from it straight into the atlas.
    RasterizedGlyph& glyph = m_GlyphScratch;
    if (!RasterizeGlyph(m_Faces, code, size, style | static_cast<int32_t>(m_DefaultStyle), scale, glyph))
    {
        // A failed glyph becomes a blank one that keeps the pixel buffer's allocation for later
        // use. It still gets a cell and a record below, so the character counts as present and is
        // not rasterised again on every request.
        glyph.pixels.clear();
        std::vector<uint8_t> pixels = std::move(glyph.pixels);
        glyph = RasterizedGlyph();
        glyph.pixels = std::move(pixels);
    }
    // Rounds to the nearest whole pixel, halves upward: 7.5 becomes 8 and 7.4 becomes 7.
    if (m_ShouldRoundAdvanceValue)
        glyph.advance = std::floor(glyph.advance + 0.5f);
    struct
    {
        int32_t width = 0;
        int32_t height = 0;
        bool flipped = false;
    } stored;
    const bool hasPixels = !glyph.pixels.empty() && glyph.width > 0 && glyph.rows > 0;
    if (hasPixels)
    {
        // Glyphs wider than tall are stored turned: 20 by 10 pixels occupy 10 by 20 in the atlas,
        // and the flipped flag tells the reader to turn them back.
        stored.flipped = glyph.width > glyph.rows;
        stored.width = stored.flipped ? glyph.rows : glyph.width;
        stored.height = stored.flipped ? glyph.width : glyph.rows;
    }

    // Padding is counted in atlas pixels, so it is divided by the scale to match the quad: 1 pixel
    // at scale 2 is 0.5. The quad then grows by 0.5 on each side; y goes up and the height goes
    // down because the height runs downward as a negative number.
    const float pad = static_cast<float>(m_CharacterPadding) / scale;
    Rectf vert = glyph.vertex;
    vert.x -= pad;
    vert.y += pad;
    vert.width += 2 * pad;
    vert.height -= 2 * pad;

    const AtlasCell size2 = GlyphCellSize(stored.width, stored.height, m_CharacterPadding, m_CharacterSpacing);
    AtlasCell cell;
    if (!m_Packer.Place(size2.width, size2.height, cell))
        return false;
    if (hasPixels)
        WriteAtlasGlyph(cell.x + m_CharacterPadding, cell.y + m_CharacterPadding, stored.width, stored.height, glyph);

    CharacterInfo info;
    info.index = static_cast<int32_t>(code) - m_AsciiStartOffset;
    info.uv = GlyphTextureRect(cell, stored.width, stored.height, m_CharacterPadding, m_Packer.GetWidth(), m_Packer.GetHeight());
    info.vert = vert;
    info.advance = glyph.advance;
    info.size = size != 0 ? size : m_FontSize;
    info.style = style;
    info.scale = scale;
    info.lastUsedFrame = CurrentFontFrame();
    info.flipped = stored.flipped;
    m_CharacterRects.push_back(info);
    InsertIntoLookup(info);
    return true;
}

// Gathers the distinct characters of the text first, then adds the missing ones. It fails only
// when the atlas cannot be built or rebuilt.
bool Font::RequestCharacters(const uint16_t* text, int32_t count, int32_t size, int32_t style, const RichTextTag* tags, int32_t tagCount, float scale)
{
    if (!IsDynamic())
        return true;
    // This first build does not count as a rebuild, so it sends no notification.
    if (GetTexture() == nullptr || GetTexture()->GetDataWidth() == 0)
    {
        if (!RebuildAtlas())
            return false;
    }

    auto less = [](const Key& a, const Key& b) {
        return std::make_tuple(a.index, a.size, a.style, a.scale) < std::make_tuple(b.index, b.size, b.style, b.scale);
    };
    std::set<Key, decltype(less)> wanted(less);
    int32_t maxSize = 0;
    double sum = 0.0;
    // Each distinct key adds its squared size once, however often the character occurs; the sum
    // serves as an area estimate when the atlas must grow.
    auto addKey = [&](const Key& key) {
        if (wanted.insert(key).second)
        {
            maxSize = std::max(maxSize, key.size);
            sum += double(key.size) * double(key.size);
        }
    };

    // The style stack of the rich-text tags: each opening tag pushes a size and style,
    // each closing one pops back.
    std::vector<std::pair<int32_t, int32_t>> stack{{size, style}};
    int32_t tagIndex = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        bool skipped = false;
        // Handles every tag that starts at or before this position, so several tags at one place
        // all take effect before the character gets its key.
        while (tags != nullptr && tagIndex < tagCount && tags[tagIndex].start <= i)
        {
            const RichTextTag& tag = tags[tagIndex++];
            if ((tag.kind & kRichTextClosing) != 0)
            {
                // The bottom entry, which holds the caller's size and style, is never popped, so
                // surplus closing tags leave the stack usable.
                if (stack.size() > 1)
                    stack.pop_back();
            }
            else
            {
                // Every opening record pushes, an inline quad too: its implicit close pops it.
                std::pair<int32_t, int32_t> top = stack.back();
                if (tag.kind & kRichTextBold)
                    top.second |= kFontStyleBold;
                if (tag.kind & kRichTextItalic)
                    top.second |= kFontStyleItalic;
                if (tag.kind & kRichTextSize)
                    top.first = tag.size;
                stack.push_back(top);
            }
            if (tag.length > 0)
            {
                // Moves to the tag's last unit, and the loop's increment then steps past it: a tag
                // at 4 with length 3 sets i to 6, and reading goes on at 7. A tag of length 0
                // changes the style but hides no character.
                i = tag.start + tag.length - 1;
                skipped = true;
            }
        }
        if (skipped)
            continue;
        Key key;
        key.index = CharacterIndexOf(text[i]);
        // Must follow the size rule of MakeKey, otherwise later queries would look for a different
        // key than the one stored here.
        key.size = std::min(stack.back().first != 0 ? stack.back().first : m_FontSize, kMaxFontSize);
        key.style = stack.back().second;
        key.scale = scale;
        addKey(key);
    }

    bool added = false;
    bool rebuilt = false;
    bool failedBefore = false;
    for (auto it = wanted.begin(); it != wanted.end();)
    {
        const Key key = *it;
        const uint32_t code = static_cast<uint16_t>(key.index + m_AsciiStartOffset);
        const uint32_t fullCode = static_cast<uint32_t>(key.index + m_AsciiStartOffset);
        // Control codes get no glyph. Characters already present are only stamped with the frame,
        // so they survive a rebuild that a later key causes.
        if (code < 32 || Find(key) != nullptr)
        {
            if (const CharacterInfo* found = Find(key))
                const_cast<CharacterInfo*>(found)->lastUsedFrame = CurrentFontFrame();
            ++it;
            continue;
        }
        if (AddCharacterToAtlas(fullCode, key.size, key.style, key.scale))
        {
            added = true;
            ++it;
            continue;
        }
        if (!failedBefore)
        {
            failedBefore = true;
            const int32_t frame = CurrentFontFrame();
            double total = 0.0;
            // Runs before RebuildAtlas empties the lookup. Glyphs used this frame, possibly by
            // other texts, join the wanted set, while the total measures how densely the present
            // atlas is filled.
            for (const CharacterInfo& info : m_Lookup)
            {
                total += double(info.size) * double(info.size);
                if (info.lastUsedFrame == frame)
                    addKey(Key{info.index, info.size, info.style, info.scale});
            }
            const double area = double(m_Packer.GetWidth()) * double(m_Packer.GetHeight());
            // With a 256 by 256 atlas holding a total of 32768, the density is 0.5; a wanted sum
            // of 60000 then needs 60000 / 0.5 * 1.1 = 132000 pixels, more than the 65536
            // available. If the estimate already fits, the atlas keeps its size and the rebuild
            // just drops glyphs nobody used this frame.
            const double density = total != 0.0 ? total / area : 2.0;
            const double needed = std::floor(sum / density * 1.1 + 0.5);
            const int32_t growSize = static_cast<int32_t>(std::floor(float(maxSize) * scale + 0.5f));
            // The loop may take one step beyond the limit, in which case RebuildAtlas refuses the
            // size, clamps it and ends the request.
            while (needed > double(m_Packer.GetWidth()) * double(m_Packer.GetHeight()) && m_Packer.GetWidth() <= kAtlasSizeLimit && m_Packer.GetHeight() <= kAtlasSizeLimit)
                GrowAtlas(growSize);
        }
        else
            GrowAtlas(static_cast<int32_t>(std::floor(float(maxSize) * scale + 0.5f)));
        if (!RebuildAtlas())
            return false;
        rebuilt = true;
        // The rebuild removed every glyph, including those added earlier in this call, so the pass
        // starts again from the first key.
        it = wanted.begin();
    }

    if (added)
        if (Texture* texture = GetTexture(); texture != nullptr && texture->IsDerivedFrom(Texture2D::GetTypeStatic()))
            static_cast<Texture2D*>(texture)->Apply(false, false);
    if (rebuilt)
    {
        // The hooks regenerate texts, which can request characters from this font again and cause
        // a nested rebuild. The depth count lets only the outermost call raise the script event,
        // after the hooks have finished.
        ++m_NotificationDepth;
        NotifyFontTexturesRebuilt();
        if (--m_NotificationDepth == 0 && s_FontTextureRebuiltEvent != nullptr)
            s_FontTextureRebuiltEvent(*this);
    }
    return true;
}

void Font::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // A negative scale marks metrics not yet converted. With -25.6 and a texture 256 wide the
    // factor is 0.1, so each quad becomes 10 by -10 and an advance of 0.5 becomes 5. The factor is
    // stored as a positive number, so a second load does not convert again.
    if (m_PixelScale < 0.0f)
    {
        Texture* texture = GetTexture();
        const float factor = texture != nullptr && texture->GetDataWidth() != 0 ? -m_PixelScale / float(texture->GetDataWidth()) : 1.0f;
        m_PixelScale = factor;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0, 0, 1.0f / factor, -1.0f / factor);
            info.advance /= factor;
        }
        m_LineSpacing /= factor;
    }
    // Has to follow the conversion above, because the lookup copies the quads and advances.
    BuildCharacterLookup();
    if (IsDynamic())
    {
        if (m_Faces.names.empty())
        {
            ErrorString("Font does not contain font names!");
            m_Faces.names.push_back("Arial");
        }
        m_Faces.fontSize = m_FontSize;
        m_Faces.lineSpacing = m_LineSpacing;
        LoadFontFaces(m_Faces);
        // The spacing is passed in and read back, so whatever value loading the faces leaves there
        // becomes the font's own.
        m_LineSpacing = m_Faces.lineSpacing;
        RebuildAtlas();
        // Mode 0 runs both the script event and the notification below, mode 1 only the event, and
        // mode 2 only the notification. Static fonts raise no event here but do take part in the
        // notification.
        if ((loadMode == 0 || (loadMode & 1) != 0) && s_FontTextureRebuiltEvent != nullptr)
            s_FontTextureRebuiltEvent(*this);
    }
    if ((loadMode & 1) == 0)
        NotifyFontTexturesRebuilt();
}

void SetFontRebuildHooks(const FontRebuildHooks& hooks)
{
    s_FontRebuildHooks = hooks;
}

void SetFontTextureRebuiltEvent(void (*invoke)(Font& font))
{
    s_FontTextureRebuiltEvent = invoke;
}

void NotifyFontTexturesRebuilt()
{
    // The cache is dropped before the meshes regenerate; the other way round they could pick up
    // layouts with old texture coordinates.
    if (s_FontRebuildHooks.dropTextGenerationCache != nullptr)
        s_FontRebuildHooks.dropTextGenerationCache();
    if (s_FontRebuildHooks.regenerateTextMeshes != nullptr)
        s_FontRebuildHooks.regenerateTextMeshes();
}

void RebuildAllFontAtlases()
{
    dynamic_array<int32_t> fonts(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(Font::GetTypeStatic(), fonts, true);
    // The IDs are collected first and resolved one at a time, so a font that no longer exists is
    // skipped. The script event is not raised on this path.
    for (int32_t id : fonts)
        if (Object* font = Object::IDToPointer(id))
            static_cast<Font*>(font)->RebuildAtlas();
    NotifyFontTexturesRebuilt();
}

namespace
{
// FreeType starts with the font class and stops with it.
void InitializeFontClass()
{
    StartFontEngine();
}
} // namespace

void RegisterFontClass()
{
    RegisterObjectClass({&Font::s_Type, NamedObject::GetTypeStatic(), "Font", "TextRendering", "TextRendering", 128, sizeof(Font),
                         &ProduceObjectOfType<Font>, &InitializeFontClass, nullptr, &StopFontEngine});
}
} // namespace TextRendering
