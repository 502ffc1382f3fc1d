/*
 * Finds a FreeType face for a family, style and character, and renders single glyphs from it to
 * 8-bit pixels with metrics. RasterizeGlyph asks FindFaceForCharacter, which tries the font's own
 * names and then the default names. Each name goes through FindFace: the font's cache, its
 * fallback caches, then the installed fonts. Installed fonts are looked up in a table shared by
 * all fonts, which also remembers failed lookups. LoadFontFaces opens embedded font data into the
 * same cache and measures the ascent and line spacing. Faces stay owned by the cache they were
 * added to.
 */
#include "Modules/TextRendering/FontFaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include "Modules/TextRendering/FontEngine.h"
#include "Runtime/Logging/LogAssert.h"

namespace TextRendering
{
namespace
{
constexpr FT_Fixed kItalicShear = 0x4000;  // 0.25 in 16.16
constexpr const char* kUnreadableFamilyName = "Unreadeable font name.";

std::string s_FallbackLanguage;
std::vector<std::string> s_DefaultFontNames;

// The installed fonts by (family, style): a file and face index; index -1 when the file
// is known but not the face, an empty path when the key was looked for and not found.
struct InstalledFace
{
    std::string path;
    long index = -1;
};
typedef std::pair<std::string, int> FaceKey;
int StyleBitsOf(FT_Face face);
InstalledFontQuery s_InstalledQuery;
std::map<FaceKey, InstalledFace> s_InstalledFonts;
std::set<std::string> s_ScannedFontFiles;
bool s_InstalledListed = false;
// Counts the lookups that the table could not answer, including those made with no match function
// set.
int s_MatchCount = 0;

int StyleOf(bool bold, bool italic) { return (bold ? kFontStyleBold : 0) | (italic ? kFontStyleItalic : 0); }

// Resolved means settled, not found: a failed lookup is stored with index 0 and an empty path, so
// it counts as resolved and is not repeated.
bool IsResolved(const InstalledFace& face) { return face.index != -1; }

void AddInstalledFace(const FaceKey& key, const InstalledFace& face)
{
    const auto found = s_InstalledFonts.find(key);
    if (found != s_InstalledFonts.end())
    {
        const InstalledFace& held = found->second;
        // A settled entry is kept. An unsettled one gives way to a settled one or to one with
        // another path.
        if (held.index != -1 || (face.index == -1 && held.path == face.path))
            return;
    }
    s_InstalledFonts[key] = face;
}

void ListInstalledFonts()
{
    if (s_InstalledListed)
        return;
    // Set before the query is used, so the list is requested at most once until
    // SetInstalledFontQuery clears the flag.
    s_InstalledListed = true;
    if (s_InstalledQuery.list == nullptr)
        return;
    for (const InstalledFont& font : s_InstalledQuery.list())
        if (!font.family.empty())
            AddInstalledFace({font.family, StyleOf(font.bold, font.italic)}, InstalledFace{font.path, -1});
}

// Reads every face of the file into the table: each scalable face under its own family
// and style.
void ScanFontFile(const std::string& path)
{
    if (!s_ScannedFontFiles.insert(path).second)
        return;
    FT_Library library = GetFontLibrary();
    if (library == nullptr)
        return;
    // The number of faces is known only once a face is open, so the loop starts with 1 and
    // corrects the count from the face itself.
    long count = 1;
    for (long index = 0; index < count; ++index)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), index, &face) != 0)
            break;
        count = face->num_faces;
        if ((face->face_flags & FT_FACE_FLAG_SCALABLE) != 0 && face->family_name != nullptr)
        {
            const FaceKey key{face->family_name, StyleBitsOf(face)};
            const auto found = s_InstalledFonts.find(key);
            // The first face found for a key keeps it; settled entries, failed lookups included,
            // are not replaced.
            if (found == s_InstalledFonts.end() || found->second.index == -1)
                s_InstalledFonts[key] = InstalledFace{path, index};
        }
        FT_Done_Face(face);
    }
}

InstalledFace ResolveInstalledFace(const FaceKey& key)
{
    ListInstalledFonts();
    const auto known = s_InstalledFonts.find(key);
    if (known != s_InstalledFonts.end() && IsResolved(known->second))
        return known->second;
    // Index 0 marks the entry as settled, and the empty path makes FindFace give up before opening
    // anything.
    const InstalledFace notFound{std::string(), 0};
    InstalledFont match;
    ++s_MatchCount;
    if (s_InstalledQuery.match == nullptr ||
        !s_InstalledQuery.match(key.first, (key.second & kFontStyleBold) != 0, (key.second & kFontStyleItalic) != 0, match))
    {
        s_InstalledFonts[key] = notFound;
        return notFound;
    }
    // The platform names a file but no face index. The scan fills the table with the faces that
    // are really in the file, and the lookups below read it from there.
    if (!match.path.empty())
        ScanFontFile(match.path);
    // The right family may still lack the style. If bold is wanted and the file has only a regular
    // face, the bold key is stored as not found, and TryName then asks for style 0.
    if (key.first == match.family)
    {
        const auto found = s_InstalledFonts.find(key);
        if (found != s_InstalledFonts.end() && IsResolved(found->second))
            return found->second;
        s_InstalledFonts[key] = notFound;
        return notFound;
    }
    // The platform gave another family for the name.
    const FaceKey matchKey{match.family, StyleOf(match.bold, match.italic)};
    const auto found = s_InstalledFonts.find(matchKey);
    if (found != s_InstalledFonts.end() && IsResolved(found->second))
    {
        const InstalledFace face = found->second;
        // The result is also stored under the requested name, so the next request for it is
        // answered from the table.
        s_InstalledFonts[key] = face;
        return face;
    }
    s_InstalledFonts[key] = notFound;
    s_InstalledFonts[matchKey] = notFound;
    return notFound;
}

FT_Face OpenMemoryFace(const std::vector<uint8_t>& data)
{
    // FreeType reads from the caller's bytes for as long as the face lives and does not copy them,
    // so the vector must not be changed or freed before the face is closed.
    FT_Library library = GetFontLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || data.empty() ||
        FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), 0, &face) != 0)
        return nullptr;
    return face;
}

int StyleBitsOf(FT_Face face)
{
    int style = 0;
    if ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0)
        style |= kFontStyleBold;
    if ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0)
        style |= kFontStyleItalic;
    return style;
}

bool HoldsCharacter(FT_Face face, uint32_t character)
{
    // FreeType returns glyph index 0 for a character that the face does not map.
    return face != nullptr && FT_Get_Char_Index(face, character) != 0;
}

FT_Face TryName(FontFaceSource& font, const std::string& name, int style, uint32_t character)
{
    FT_Face face = FindFace(font, name, style);
    if (HoldsCharacter(face, character))
        return face;
    // A regular face with the character is better than none, because RasterizeGlyph can slant and
    // thicken it itself.
    if (style != 0)
    {
        face = FindFace(font, name, 0);
        if (HoldsCharacter(face, character))
            return face;
    }
    return nullptr;
}

// Removes the first occurrence of the word; true when there was one.
bool RemoveWord(std::string& name, const char* word)
{
    const size_t at = name.find(word);
    if (at == std::string::npos)
        return false;
    name.erase(at, std::strlen(word));
    return true;
}

int32_t LoadFlagsFor(int renderingMode)
{
    switch (renderingMode)
    {
        case 0: return FT_LOAD_NO_HINTING;
        case 1: return FT_LOAD_DEFAULT;
        // Mode 2 hints for black and white and goes with the mono render mode chosen in
        // RasterizeGlyph.
        case 2: return FT_LOAD_TARGET_MONO;
        case 3: return FT_LOAD_NO_HINTING;
        default:
            ErrorString("Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

void BuildDefaultFontNames()
{
    s_DefaultFontNames = {"Arial", "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif", "Microsoft YaHei", "Malgun Gothic", "Gulim", "MS Gothic",
                          "Nirmala UI"};
    std::vector<std::string> platform = {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo", ".Sukhumvit Set UI", "AppleGothic",
                                         "Noto Sans Yi", "Helvetica", "Helvetica Neue", "Arial Hebrew", "Kohinoor Devanagari", "Kohinoor Bangla",
                                         "Kohinoor Telugu", "Lao Sangam MN", "Geeza Pro", "Kailasa", ".PhoneFallback", ".LastResort"};
    // The search from position 0 is a prefix test, so "ko-KR" counts as "ko". The four names
    // copied are the same four that begin the platform list, in another order, so none is lost.
    if (s_FallbackLanguage.rfind("ko", 0) == 0)
        std::copy_n(std::vector<std::string>{"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"}.begin(), 4, platform.begin());
    else if (s_FallbackLanguage.rfind("zh", 0) == 0)
        std::copy_n(std::vector<std::string>{"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"}.begin(), 4, platform.begin());
    s_DefaultFontNames.insert(s_DefaultFontNames.end(), platform.begin(), platform.end());
    s_DefaultFontNames.push_back("LastResort");
}
} // namespace

FT_Face FontFaceCache::Find(const std::string& family, int style) const
{
    const auto found = m_Faces.find({family, style});
    return found != m_Faces.end() ? found->second : nullptr;
}

void FontFaceCache::Add(const std::string& family, int style, FT_Face face)
{
    FT_Face& slot = m_Faces[{family, style}];
    // The cache owns its faces, so a replaced one is closed here, and pointers to it held
    // elsewhere become invalid. Adding the same face again must not close it.
    if (slot != nullptr && slot != face)
        FT_Done_Face(slot);
    slot = face;
}

void FontFaceCache::Clear()
{
    // Faces are closed only while the library exists, because shutting FreeType down has already
    // destroyed them.
    for (auto& entry : m_Faces)
        if (entry.second != nullptr && GetFontLibrary() != nullptr)
            FT_Done_Face(entry.second);
    m_Faces.clear();
}

void LoadFontFaces(FontFaceSource& font)
{
    if (!font.fontData.empty() && font.faces.IsEmpty())
    {
        FT_Face face = OpenMemoryFace(font.fontData);
        if (face == nullptr)
            ErrorString("Failed to load font from memory");
        else
        {
            const std::string family = face->family_name != nullptr ? face->family_name : kUnreadableFamilyName;
            // The embedded family goes to the front so that searches by name try it before the
            // others.
            if (font.names.empty() || font.names.front() != family)
                font.names.insert(font.names.begin(), family);
            const int style = StyleBitsOf(face);
            font.faces.Add(family, style, face);
            // A bold or italic file also answers for the family's regular style.
            if (style != 0)
                if (FT_Face regular = OpenMemoryFace(font.fontData))
                    font.faces.Add(family, 0, regular);
        }
    }
    // A nonzero ascent means the metrics were already taken. If no name yields a face it stays 0,
    // and the next call tries again.
    if (font.ascent != 0.0f)
        return;
    auto takeMetrics = [&font](const std::vector<std::string>& names) {
        for (const std::string& name : names)
            if (FT_Face face = FindFace(font, name, 0))
            {
                FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(std::max(font.fontSize, 0)), 0);
                // Converts font units to pixels: at 16 pixels and 2048 units per em, an ascender
                // of 1536 becomes 1536 x 16 / 2048 = 12. A face without units per em gives 0
                // instead of a division by zero.
                const float pixelsPerUnit = face->units_per_EM != 0 ? float(face->size->metrics.y_ppem) / float(face->units_per_EM) : 0.0f;
                font.ascent = float(face->ascender) * pixelsPerUnit;
                font.lineSpacing = float(face->height) * pixelsPerUnit;
                return true;
            }
        return false;
    };
    if (!takeMetrics(font.names))
        takeMetrics(GetDefaultFontNames());
}

FT_Face FindFace(FontFaceSource& font, const std::string& name, int style)
{
    if (FT_Face face = font.faces.Find(name, style))
        return face;
    // A face found here is returned but not added to this font's cache, since the fallback cache
    // owns it.
    for (const FontFaceCache* fallback : font.fallbacks)
        if (fallback != nullptr)
            if (FT_Face face = fallback->Find(name, style))
                return face;
    FT_Library library = GetFontLibrary();
    if (library == nullptr)
        return nullptr;
    const InstalledFace installed = ResolveInstalledFace({name, style});
    FT_Face face = nullptr;
    if (installed.path.empty() || FT_New_Face(library, installed.path.c_str(), installed.index, &face) != 0)
        return nullptr;
    // Stored under the requested name even if the platform supplied another family, so the next
    // request ends at the first lookup.
    font.faces.Add(name, style, face);
    return face;
}

void SetInstalledFontQuery(const InstalledFontQuery& query)
{
    s_InstalledQuery = query;
    // Entries from the old query, failed lookups included, must not answer for the new one. Faces
    // already open in font caches stay there.
    s_InstalledFonts.clear();
    s_ScannedFontFiles.clear();
    s_InstalledListed = false;
    s_MatchCount = 0;
}

int GetInstalledFontMatchCount() { return s_MatchCount; }

FT_Face FindFaceForCharacter(FontFaceSource& font, uint32_t character, int style)
{
    for (const std::string& name : font.names)
    {
        // The full name goes first, as a family may really be called that. Only then are the style
        // words taken out, so "Arial Bold Italic" is tried as "Arial" with both style bits added.
        if (FT_Face face = TryName(font, name, style, character))
            return face;
        std::string shorter = name;
        int shorterStyle = style;
        if (RemoveWord(shorter, " Bold"))
            shorterStyle |= kFontStyleBold;
        if (RemoveWord(shorter, " Italic"))
            shorterStyle |= kFontStyleItalic;
        if (shorter != name)
            if (FT_Face face = TryName(font, shorter, shorterStyle, character))
                return face;
    }
    for (const std::string& name : GetDefaultFontNames())
        if (FT_Face face = TryName(font, name, style, character))
            return face;
    return nullptr;
}

const std::vector<std::string>& GetDefaultFontNames()
{
    if (s_DefaultFontNames.empty())
        BuildDefaultFontNames();
    return s_DefaultFontNames;
}

void SetFontFallbackLanguage(const std::string& languageCode)
{
    s_FallbackLanguage = languageCode;
    // Rebuilt at once, as GetDefaultFontNames builds the list only when it is empty.
    BuildDefaultFontNames();
}

bool RasterizeGlyph(FontFaceSource& font, uint32_t character, int size, int style, float scale, RasterizedGlyph& glyph)
{
    // The pixel buffer keeps its capacity, so a caller that reuses one glyph allocates
    // only when a larger bitmap comes.
    std::vector<uint8_t> buffer = std::move(glyph.pixels);
    buffer.clear();
    // Cleared before anything can fail, so a false result leaves no values from an earlier glyph.
    glyph = RasterizedGlyph();
    glyph.pixels = std::move(buffer);
    FT_Library library = GetFontLibrary();
    FT_Face face = library != nullptr ? FindFaceForCharacter(font, character, style) : nullptr;
    // Written as a negation so that a NaN scale is refused along with zero and negative ones.
    if (face == nullptr || !(scale > 0.0f))
        return false;
    const float pixels = float(size != 0 ? size : font.fontSize) * scale;
    // Slants only when italic is wanted and the face is not italic itself: a point 40 pixels above
    // the baseline moves 10 to the right. The face keeps its transform between calls, so it is set
    // every time, and an upright glyph resets an earlier slant.
    FT_Matrix shear = {0x10000, (style & kFontStyleItalic) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0 ? kItalicShear : 0, 0, 0x10000};
    FT_Set_Transform(face, &shear, nullptr);
    // At 72 dots per inch a point is a pixel. The size is in 1/64 units, so 32 pixels are passed
    // as 2048.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::fmin(std::fmax(pixels, 0.0f), 65535.0f) * 64.0f), 72, 72) != 0)
        return false;
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0)
        return false;
    const int32_t flags = LoadFlagsFor(font.renderingMode);
    if (FT_Load_Glyph(face, index, flags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // A glyph that was loaded as an embedded bitmap needs no rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, font.renderingMode == 2 ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const bool embolden = (style & kFontStyleBold) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    // Thickness in whole pixels: 32 pixels give 32 / 55 = 0, raised to 1, and 120 give 2. The
    // embolden call below takes it in 1/64 units.
    const int strength = embolden ? std::max(static_cast<int>(pixels / 55.0f), 1) : 0;
    // The slot's bitmap belongs to the face: anything changed is changed in the scratch
    // copy, which every glyph that is not plain 8-bit grey goes through.
    const FT_Bitmap* bitmap = &slot->bitmap;
    int grays = slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? slot->bitmap.num_grays : 256;
    if (embolden || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        FT_Bitmap& scratch = GetFontScratchBitmap();
        // The scratch bitmap is overwritten by the next conversion, so the pixels are copied into
        // the glyph before returning.
        if (FT_Bitmap_Convert(library, &slot->bitmap, &scratch, 4) != 0)
            return false;
        grays = scratch.num_grays;
        if (embolden && FT_Bitmap_Embolden(library, &scratch, strength * 64, strength * 64) != 0)
            return false;
        bitmap = &scratch;
    }
    glyph.width = static_cast<int>(bitmap->width);
    glyph.rows = static_cast<int>(bitmap->rows);
    glyph.pitch = bitmap->pitch;
    // A blank glyph, such as a space, has no pixels but still succeeds, because its advance is
    // needed.
    if (glyph.width != 0 && glyph.rows != 0 && bitmap->buffer != nullptr)
    {
        // Only each row's pixels are copied: the padding at the end of a row in the reused
        // scratch bitmap may still hold an earlier glyph.
        const int rowBytes = std::abs(glyph.pitch);
        glyph.pixels.assign(size_t(rowBytes) * glyph.rows, 0);
        for (int row = 0; row < glyph.rows; ++row)
        {
            const uint8_t* source = bitmap->buffer + size_t(row) * rowBytes;
            uint8_t* target = glyph.pixels.data() + size_t(row) * rowBytes;
            const int columns = std::min(glyph.width, rowBytes);
            // Levels are stretched to 0 to 255: a converted mono bitmap has 2 grays, so its 1
            // becomes 255 x 1 / 1 = 255. A count of 1 or less is copied as it is, which also
            // avoids dividing by zero.
            if (grays == 256 || grays <= 1)
                std::memcpy(target, source, size_t(std::max(columns, 0)));
            else
                for (int column = 0; column < columns; ++column)
                    target[column] = static_cast<uint8_t>(std::min(255, 255 * int(source[column]) / (grays - 1)));
        }
    }
    // Dividing by the scale returns to unscaled units. Emboldening made the scratch bitmap taller
    // but left the slot's top as it was, so the strength is added here.
    glyph.vertex = Rectf(float(slot->bitmap_left) / scale, float(slot->bitmap_top + strength) / scale, float(glyph.width) / scale, -float(glyph.rows) / scale);
    // The advance is also in 1/64 pixels: 640 at scale 2 gives 10 pixels and then 5.
    glyph.advance = float(slot->metrics.horiAdvance) / 64.0f / scale;
    return true;
}
} // namespace TextRendering
