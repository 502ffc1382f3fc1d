/*
 * Lays a text out on its first request and hands the same entry to later equal requests. A request
 * is first normalised (font, size, style, alignment), then compared with the entries one by one; a
 * miss builds an entry and appends it. Hits and builds stamp the entry with the current frame, and
 * the clean-up measures its age from that stamp. The list owns the entries, so a pointer handed
 * out lasts until a clean-up or clear deletes its entry. Offset and cursor queries work from a
 * finished entry and leave it unchanged.
 */
#include "Modules/TextRendering/TextGenerationCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Modules/TextRendering/Font.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"

namespace TextRendering
{
namespace
{
std::vector<TextGenerationCacheEntry*> s_TextGenerationCache;
int32_t (*s_TextCacheFrameSource)() = nullptr;
int32_t s_DefaultFontInstanceID = 0;
// The flag, not the ID, decides whether to search the built-in resources, so the search is not
// repeated even when its result gives no font.
bool s_DefaultFontLookedUp = false;

// Without a frame source or a time manager the frame is 0.
int32_t CurrentCacheFrame()
{
    if (s_TextCacheFrameSource != nullptr)
        return s_TextCacheFrameSource();
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

bool SameText(const TextGenerationCacheEntry& entry, const TextGenerationRequest& request)
{
    // The length test must come first: std::equal reads as many units from the request as the
    // entry holds.
    return int32_t(entry.text.size()) == request.length &&
           std::equal(entry.text.begin(), entry.text.end(), request.text);
}

bool Matches(const TextGenerationCacheEntry& entry, const TextGenerationRequest& request, int32_t fontID)
{
    if (entry.fontInstanceID != fontID)
        return false;
    // A request with anchor 9 takes an entry of any anchor and alignment, so the first one in list
    // order wins. Lifetime is not compared at all: a hit keeps the lifetime the entry was built
    // with.
    if (request.anchor != 9 && (entry.anchor != request.anchor || entry.alignment != request.alignment))
        return false;
    return entry.wrapWidth == request.wrapWidth && entry.tabSize == request.tabSize &&
           entry.lineSpacing == request.lineSpacing && SameText(entry, request) &&
           entry.fontSize == request.fontSize && entry.roundingUnit == request.roundingUnit &&
           entry.style == request.style && entry.richText == request.richText &&
           entry.pixelCorrect == request.pixelCorrect && entry.color == request.color;
}

void ReleaseEntryBuffers(TextGenerationCacheEntry& entry)
{
    if (entry.vertexBuffer == nullptr && entry.indexBuffer == nullptr)
        return;
    // Without a device there is nothing to delete through, so the pointers are just forgotten.
    if (HasGfxDevice())
    {
        if (entry.vertexBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(entry.vertexBuffer);
        if (entry.indexBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(entry.indexBuffer);
    }
    entry.vertexBuffer = entry.indexBuffer = nullptr;
}

void DestroyEntry(TextGenerationCacheEntry* entry)
{
    ReleaseEntryBuffers(*entry);
    delete entry;
}

TextGenerationCacheEntry* BuildEntry(const TextGenerationRequest& request, Font& font)
{
    TextGenerationCacheEntry* entry = new TextGenerationCacheEntry();
    entry->fontInstanceID = font.GetInstanceID();
    // Anchor 9 is valid in requests only. Stored as it is, it would match no case in GetTextOffset
    // and place the text at the origin instead of in its rectangle.
    entry->anchor = request.anchor == 9 ? 0 : request.anchor;
    entry->pixelCorrect = request.pixelCorrect;
    entry->wrapWidth = request.wrapWidth;
    entry->alignment = request.alignment;
    entry->lineSpacing = request.lineSpacing;
    entry->tabSize = request.tabSize;
    entry->richText = request.richText;
    entry->fontSize = request.fontSize;
    entry->roundingUnit = request.roundingUnit;
    entry->style = request.style;
    entry->color = request.color;
    entry->text.assign(request.text, request.text + request.length);
    entry->lifetime = request.lifetime;

    TextLayoutSettings settings;
    // Points at the entry's own copy of the characters, so it must follow the assign above.
    settings.text = entry->text.data();
    settings.length = request.length;
    settings.font = &font;
    settings.color = request.color;
    settings.size = request.fontSize;
    settings.wrapWidth = request.wrapWidth;
    settings.heightLimit = FLT_MAX;
    settings.richText = request.richText;
    settings.style = request.style;
    settings.scale = 1.0f;
    settings.lineSpacing = request.lineSpacing;
    settings.roundingUnit = request.roundingUnit;
    settings.ratio = 1.0f;
    settings.alignment = request.alignment;
    settings.tabSize = int32_t(request.tabSize);
    settings.pixelRounding = request.pixelCorrect;
    settings.keepOverflowingLines = false;
    settings.alignByGlyphBounds = false;

    TextLayoutState layout(settings, entry->vertices);
    layout.Prepare();
    layout.Layout();
    // Reorders the quads so that those of one material are contiguous. Drawing relies on this, as
    // it finds a material's first quad by summing the counts before it.
    layout.GroupByMaterial();
    entry->textRect = layout.GetTextRect();
    entry->cursorPositions = layout.GetCursorPositions();
    // A material without characters still adds its 0, which keeps list positions equal to material
    // numbers.
    for (const std::vector<int32_t>& list : layout.GetMaterialCharacters())
        entry->quadsPerMaterial.push_back(int32_t(list.size()));
    return entry;
}
} // namespace

Font* GetBuiltinDefaultFont()
{
    if (!s_DefaultFontLookedUp)
    {
        s_DefaultFontLookedUp = true;
        s_DefaultFontInstanceID = GetBuiltinResourceRegistry().GetResourceInstanceID(Font::GetTypeStatic(), "Arial.ttf");
    }
    // Resolved from the ID on each call, so no font pointer is held between calls.
    return PPtr<Font>(s_DefaultFontInstanceID).Get();
}

void SetBuiltinDefaultFont(Font* font)
{
    s_DefaultFontInstanceID = font != nullptr ? font->GetInstanceID() : 0;
    // A font set here counts as looked up, or the next query would replace it with the built-in
    // one. Null clears the flag, so the next query searches again.
    s_DefaultFontLookedUp = font != nullptr;
}

void SetTextCacheFrameSource(int32_t (*frame)())
{
    s_TextCacheFrameSource = frame;
}

TextGenerationCacheEntry* GetTextGenerator(const TextGenerationRequest& source)
{
    TextGenerationRequest request = source;
    Font* font = request.font != nullptr ? request.font : GetBuiltinDefaultFont();
    if (font == nullptr)
        return nullptr;
    bool overridden = false;
    // Done before the search, so that requests differing only in ignored settings share an entry:
    // size 20 and size 0 on a non-dynamic font both look for size 0.
    if (!font->IsDynamic())
    {
        overridden = request.fontSize != 0 || request.style != 0;
        request.fontSize = 0;
        request.style = 0;
    }
    else
        request.fontSize = std::min(request.fontSize, kMaxFontSize);
    // Alignment 3 becomes a real column before matching: anchor 4 gives 1, the same key as a
    // request that names 1 itself.
    if (request.anchor >= 0 && request.anchor <= 8 && request.alignment == 3)
        request.alignment = AnchorColumn(request.anchor);

    const int32_t fontID = font->GetInstanceID();
    const int32_t frame = CurrentCacheFrame();
    for (TextGenerationCacheEntry* entry : s_TextGenerationCache)
    {
        if (Matches(*entry, request, fontID))
        {
            entry->lastUsedFrame = frame;
            return entry;
        }
    }
    // Warns on a miss only, so a text drawn every frame does not log every frame.
    if (overridden)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    TextGenerationCacheEntry* entry = BuildEntry(request, *font);
    // A new entry starts with frame 0; without this stamp the next clean-up could take it for long
    // unused.
    entry->lastUsedFrame = frame;
    s_TextGenerationCache.push_back(entry);
    return entry;
}

// Anchors run in rows of three: 0 to 2 top, 3 to 5 middle, 6 to 8 bottom. Only the text's height
// enters, not its width. For the rectangle (10, 20, 100, 50), a text 10 high and anchor 4, x is 10
// + 50 = 60 and y is (20 + 70 - 10) / 2 = 40.
Vector2f GetTextOffset(const TextGenerationCacheEntry& entry, const Rectf& rect)
{
    const float x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    const float textHeight = entry.textRect.height;
    Vector2f offset(0.0f, 0.0f);
    switch (entry.anchor)
    {
        case 0: offset = Vector2f(x, y); break;
        case 1: offset = Vector2f(x + w / 2.0f, y); break;
        case 2: offset = Vector2f(x + w, y); break;
        case 3: offset = Vector2f(x, (y + (y + h) - textHeight) / 2.0f); break;
        case 4: offset = Vector2f(x + w / 2.0f, (y + (y + h) - textHeight) / 2.0f); break;
        case 5: offset = Vector2f(x + w, (y + (y + h) - textHeight) / 2.0f); break;
        case 6: offset = Vector2f(x, y + h - textHeight); break;
        case 7: offset = Vector2f((x + (x + w)) / 2.0f, y + h - textHeight); break;
        case 8: offset = Vector2f(x + w, y + h - textHeight); break;
        default: break;
    }
    if (entry.pixelCorrect)
        offset = Vector2f(std::floor(offset.x + 0.5f), std::floor(offset.y + 0.5f));
    return offset;
}

Vector2f GetCursorPosition(const TextGenerationCacheEntry& entry, const Rectf& rect, int32_t index)
{
    DebugAssert(!entry.cursorPositions.empty());
    // An index equal to the text's length is allowed: it is the place after the last character.
    // Below, 16382 is the largest index that passes, as 4 * 16382 + 4 = 65532 while 16383 gives
    // 65536.
    index = std::max(index, 0);
    index = std::min(index, int32_t(entry.text.size()));
    // Positions past the 16-bit vertex range of a drawn text have no quad to sit on.
    if (4 * int64_t(index) + 4 > 65535)
        index = 16382;
    index = std::min(index, int32_t(entry.cursorPositions.size()) - 1);
    const Vector2f offset = GetTextOffset(entry, rect);
    const Vector2f& position = entry.cursorPositions[size_t(index)];
    return Vector2f(position.x + offset.x, position.y + offset.y);
}

int32_t GetCursorIndex(const TextGenerationCacheEntry& entry, const Rectf& rect, Vector2f point)
{
    // Without its font the line height is unknown: the cursor goes to the start.
    const Font* font = PPtr<Font>(entry.fontInstanceID).Get();
    if (font == nullptr || entry.cursorPositions.empty())
        return 0;
    const Vector2f offset = GetTextOffset(entry, rect);
    const float px = point.x - offset.x, py = point.y - offset.y;
    float lineHeight = font->m_LineSpacing;
    const int32_t size = std::min(entry.fontSize, kMaxFontSize);
    // Size 0 means the font's own size, whose spacing is used unscaled. Otherwise it scales in
    // proportion: spacing 12 at font size 10 gives 24 at size 20.
    if (size != 0 && font->m_FontSize != 0)
        lineHeight = font->m_LineSpacing * float(size) / float(font->m_FontSize);
    if (entry.pixelCorrect)
        lineHeight = std::floor(lineHeight + 0.5f);

    const std::vector<Vector2f>& p = entry.cursorPositions;
    const int32_t n = int32_t(p.size());
    int32_t lo = 0, hi = n - 1;
    while (true)
    {
        const int32_t mid = (lo + hi) / 2;
        const float top = p[size_t(mid)].y;
        if (py - lineHeight >= top)
        {
            if (mid >= hi)
                break;
            lo = mid + 1;
            continue;
        }
        if (py < top)
        {
            hi = mid - 1;
            if (lo >= mid)
                break;
            continue;
        }
        const Vector2f& next = mid + 1 < n ? p[size_t(mid + 1)] : p[size_t(mid)];
        // A neighbour on another line is replaced by a far-off x, so a point beyond a line's end
        // stays on that line: after a last position at 20 the limit is 5010.
        const float nextX = next.y == top ? next.x : 10000.0f;
        if (px > (p[size_t(mid)].x + nextX) / 2.0f)
        {
            if (mid >= hi)
                break;
            lo = mid + 1;
            continue;
        }
        // The sum is below 2 exactly when mid is 0, where index -1 must not be read. A point left
        // of position 0 then drives hi to -1, which the final max turns back into 0.
        const Vector2f& previous = lo + hi < 2 ? p[0] : p[size_t(mid - 1)];
        const float previousX = previous.y == top ? previous.x : -10000.0f;
        if (!(px < (p[size_t(mid)].x + previousX) / 2.0f))
            return mid;
        hi = mid - 1;
        if (lo >= mid)
            break;
    }
    return std::max(hi, 0);
}

int32_t GetFittingCharacterCount(Font& font, const uint16_t* characters, int32_t count, int32_t size, int32_t style, float width)
{
    font.RequestCharacters(characters, count, 0, 0, nullptr, 0, 1.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const float advance = font.GetCharacterAdvance(characters[i], size, style, nullptr, 1.0f);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        // A text that fills the width exactly still fits. With advances of 10, "abc" gives 3 at
        // width 30 but 2 at width 25, where the third character brings the sum to 30.
        if (sum > width)
            return i;
    }
    return count;
}

void CleanupTextGenerationCache()
{
    const int32_t frame = CurrentCacheFrame();
    // Walks backwards so that erasing does not shift entries still to be visited.
    for (size_t i = s_TextGenerationCache.size(); i-- > 0;)
    {
        TextGenerationCacheEntry* entry = s_TextGenerationCache[i];
        // The entry survives while its age equals its lifetime: last used in frame 3 with lifetime
        // 5, it stays in frame 8 and goes in frame 9.
        if (entry->lifetime < frame - entry->lastUsedFrame)
        {
            DestroyEntry(entry);
            s_TextGenerationCache.erase(s_TextGenerationCache.begin() + std::ptrdiff_t(i));
        }
    }
}

void ClearTextGenerationCache()
{
    while (!s_TextGenerationCache.empty())
    {
        DestroyEntry(s_TextGenerationCache.back());
        s_TextGenerationCache.pop_back();
    }
}

const std::vector<TextGenerationCacheEntry*>& GetTextGenerationCacheEntries()
{
    return s_TextGenerationCache;
}
} // namespace TextRendering
