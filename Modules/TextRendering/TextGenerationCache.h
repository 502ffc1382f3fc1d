#pragma once
// The text generation cache: text drawn every frame with the same settings (text meshes,
// GUI texts, the immediate-mode GUI's styles) is laid out once and kept as one entry per
// distinct (text, font, settings), its quads grouped by material, with its cursor
// positions and, from its second draw on, its own GPU buffers. An entry unused for more
// than its lifetime in frames is dropped by the frame clean-up. Main thread only.

#include <cstdint>
#include <vector>

#include "Modules/TextRendering/TextLayout.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GfxBuffer;
class GfxDevice;
class VertexDeclaration;

namespace TextRendering
{
class Font;

struct TextGenerationCacheEntry
{
    std::vector<TextLayoutVertex> vertices;  // four per visible character, by material
    std::vector<int32_t> quadsPerMaterial;
    bool drawnOnce = false;
    int32_t fontInstanceID = 0;
    Rectf textRect = Rectf(0, 0, 0, 0);
    int32_t anchor = 0;
    bool pixelCorrect = false;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    float wrapWidth = 0.0f;
    int32_t alignment = 0;
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    bool richText = true;
    int32_t fontSize = 0;
    float roundingUnit = 1.0f;
    int32_t style = 0;
    ColorRGBA32 color = ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF);
    std::vector<uint16_t> text;
    std::vector<Vector2f> cursorPositions;  // one per character plus one
    int32_t lastUsedFrame = 0;
    int32_t lifetime = 0;

    int32_t GetQuadCount() const { return int32_t(vertices.size() / 4); }
};

struct TextGenerationRequest
{
    const uint16_t* text = nullptr;
    int32_t length = 0;
    Font* font = nullptr;  // null: the built-in default font
    int32_t anchor = 0;    // 9: any anchor and alignment
    int32_t alignment = 0; // 3: the anchor's column
    bool richText = true;
    bool pixelCorrect = false;
    ColorRGBA32 color = ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF);
    int32_t fontSize = 0;
    float wrapWidth = 0.0f;
    float tabSize = 4.0f;
    float lineSpacing = 1.0f;
    float roundingUnit = 1.0f;
    int32_t style = 0;
    int32_t lifetime = 5;
};

// The entry for the request, found or laid out; null when there is no font at all.
TextGenerationCacheEntry* GetTextGenerator(const TextGenerationRequest& request);
// The anchor point of the entry's text inside the rectangle.
Vector2f GetTextOffset(const TextGenerationCacheEntry& entry, const Rectf& rect);
Vector2f GetCursorPosition(const TextGenerationCacheEntry& entry, const Rectf& rect, int32_t index);
int32_t GetCursorIndex(const TextGenerationCacheEntry& entry, const Rectf& rect, Vector2f point);
// How many of the characters fit into the width at the size and style; -1 when one of
// them has no advance.
int32_t GetFittingCharacterCount(Font& font, const uint16_t* characters, int32_t count, int32_t size, int32_t style, float width);
// Draws the quads of one material with the pass's vertex declaration: the first time
// through the device's shared dynamic buffer, later through the entry's own buffers.
void DrawTextMaterial(TextGenerationCacheEntry& entry, GfxDevice& device, VertexDeclaration* declaration, int32_t material);

// Drops the entries whose lifetime ran out, keeping the order of the others.
void CleanupTextGenerationCache();
void ClearTextGenerationCache();
const std::vector<TextGenerationCacheEntry*>& GetTextGenerationCacheEntries();

// The frame number the cache stamps and expires by; the time manager's frame count unless
// a test sets its own (null restores it).
void SetTextCacheFrameSource(int32_t (*frame)());

// The built-in default font, looked up once among the built-in resources and remembered;
// tests may set one (null forgets it).
Font* GetBuiltinDefaultFont();
void SetBuiltinDefaultFont(Font* font);
} // namespace TextRendering
