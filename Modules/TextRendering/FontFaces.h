#pragma once
// The FreeType faces of a dynamic font: the faces opened from the font's embedded file
// data, kept per (family, style) in the font's face cache, the choice of a face for a
// character by the font's names (a name ending in " Bold" or " Italic" also stands for
// that style of the shorter family), the default fallback names, and the rasterisation of
// one glyph into an 8-bit bitmap with synthetic bold and italic. Main thread only.
//
// Faces are looked up in the font's own cache, in the caches of its live fallback fonts,
// then among the device's installed fonts, whose files are scanned at most once and
// whose names the platform is asked to match at most once per (family, style).

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Math/Rect.h"

typedef struct FT_FaceRec_* FT_Face;

namespace TextRendering
{
enum FontStyleBits : int
{
    kFontStyleBold = 1 << 0,
    kFontStyleItalic = 1 << 1,
};

// Faces by (family name, style bits), ordered by byte-wise name, then style. The cache
// closes its faces when it goes.
class FontFaceCache
{
public:
    FontFaceCache() = default;
    ~FontFaceCache() { Clear(); }
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

    FT_Face Find(const std::string& family, int style) const;
    // Takes the face; a face already cached under the key is closed first.
    void Add(const std::string& family, int style, FT_Face face);
    void Clear();
    bool IsEmpty() const { return m_Faces.empty(); }
    size_t GetCount() const { return m_Faces.size(); }

private:
    std::map<std::pair<std::string, int>, FT_Face> m_Faces;
};

// What the face search needs of a dynamic font.
struct FontFaceSource
{
    std::vector<std::string> names;        // m_FontNames
    std::vector<uint8_t> fontData;         // m_FontData; the faces read it in place
    std::vector<const FontFaceCache*> fallbacks;  // caches of the live fallback fonts
    FontFaceCache faces;
    int renderingMode = 0;
    int fontSize = 16;
    float ascent = 0.0f;
    float lineSpacing = 0.0f;
};

// Opens the faces of the font data into the cache (logs "Failed to load font from memory"
// when FreeType cannot read it), puts the family name at the front of the names and,
// while the ascent is 0, takes the ascent and line spacing from the first name that
// finds a face.
void LoadFontFaces(FontFaceSource& font);

FT_Face FindFace(FontFaceSource& font, const std::string& name, int style);
FT_Face FindFaceForCharacter(FontFaceSource& font, uint32_t character, int style);

// What the platform tells of its installed fonts: a font's family, file and traits.
struct InstalledFont
{
    std::string family;
    std::string path;
    bool bold = false;
    bool italic = false;
};
struct InstalledFontQuery
{
    // Every installed font.
    std::vector<InstalledFont> (*list)() = nullptr;
    // The installed font of the family closest to the traits; false when the family is
    // not installed.
    bool (*match)(const std::string& family, bool bold, bool italic, InstalledFont& found) = nullptr;
};
// The platform layer installs its query; setting one forgets what the last one told.
void SetInstalledFontQuery(const InstalledFontQuery& query);
// How many times the platform was asked to match (tests).
int GetInstalledFontMatchCount();

// "Arial" ... "Nirmala UI", the platform's fallback families for the system language
// (Korean and Chinese put their own first), then "LastResort".
const std::vector<std::string>& GetDefaultFontNames();
// The language code the platform fallback order follows; tests set it. Rebuilds the names.
void SetFontFallbackLanguage(const std::string& languageCode);

struct RasterizedGlyph
{
    int width = 0;
    int rows = 0;
    int pitch = 0;
    std::vector<uint8_t> pixels;  // empty when width × rows is 0
    Rectf vertex = Rectf(0, 0, 0, 0);
    float advance = 0.0f;
};

// The glyph of the character at size (0: the font's size) × scale in the style; false
// when no face holds it.
bool RasterizeGlyph(FontFaceSource& font, uint32_t character, int size, int style, float scale, RasterizedGlyph& glyph);
} // namespace TextRendering
