#pragma once
// The result of a rich text's last parse and layout: per-character, per-word, per-link,
// per-line and per-page records and one mesh buffer per material in use. Records are
// values held inline in arrays whose length is their capacity; each count says how many
// leading entries belong to the current layout, so a layout reuses the records of the
// one before and only reallocates when it needs more room.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/RichText/Fonts/RichSmallRecords.h"
#include "ScriptApi/RichText/Fonts/RichTextElement.h"
#include "ScriptApi/RichText/Materials/RichMeshInfo.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfoArrays.h"

namespace RichText
{
// Code that copies or drops records holding these includes their headers.
class RichTextBase;
class RichFontAsset;
class RichSpriteAsset;

struct RichVertex
{
    NuvroEngine::Vector3 position;
    NuvroEngine::Vector2 uv;
    NuvroEngine::Vector2 uv2;
    NuvroEngine::Color32 color;
};

// One laid-out element: a character (whitespace and control characters included) or a
// sprite.
struct RichCharacterInfo
{
    char16_t character;
    // The element's first source character in the component's character buffer, and how
    // many source characters it stands for.
    int32_t index;
    int32_t stringLength;
    // 0 a character, 1 a sprite.
    int32_t elementType;
    ScriptRuntime::Ref<RichTextElement> textElement;
    ScriptRuntime::Ref<RichFontAsset> fontAsset;
    ScriptRuntime::Ref<RichSpriteAsset> spriteAsset;
    int32_t spriteIndex;
    ScriptRuntime::Ref<NuvroEngine::Material> material;
    // Also the index of the element's mesh buffer.
    int32_t materialReferenceIndex;
    bool isUsingAlternateTypeface;
    float pointSize;
    int32_t lineNumber;
    int32_t pageNumber;
    // The first of the element's four vertices in its mesh buffer.
    int32_t vertexIndex;
    RichVertex vertexBottomLeft;
    RichVertex vertexTopLeft;
    RichVertex vertexTopRight;
    RichVertex vertexBottomRight;
    NuvroEngine::Vector3 topLeft;
    NuvroEngine::Vector3 bottomLeft;
    NuvroEngine::Vector3 topRight;
    NuvroEngine::Vector3 bottomRight;
    float origin;
    float ascender;
    float baseLine;
    float descender;
    float xAdvance;
    float aspectRatio;
    float scale;
    NuvroEngine::Color32 color;
    NuvroEngine::Color32 underlineColor;
    NuvroEngine::Color32 strikethroughColor;
    NuvroEngine::Color32 highlightColor;
    int32_t style;
    // Whitespace and control characters draw no quad.
    bool isVisible;
};

// Indices into the character records.
struct RichWordInfo
{
    ScriptRuntime::Ref<RichTextBase> textComponent;
    int32_t firstCharacterIndex;
    int32_t lastCharacterIndex;
    int32_t characterCount;

    // The word's characters as its text laid them out; "" when the first lies past the last.
    ScriptRuntime::Ref<System::String> GetText() const;
};

struct RichLinkInfo
{
    ScriptRuntime::Ref<RichTextBase> textComponent;
    // The hash of the link's id value.
    int32_t hashCode;
    // Where the id value sits in the source.
    int32_t linkIdFirstCharacterIndex;
    int32_t linkIdLength;
    // The character records the link's text covers.
    int32_t linkTextFirstCharacterIndex;
    int32_t linkTextLength;
    ScriptRuntime::Ref<ScriptRuntime::Array<char16_t>> linkID;

    // Copies length units of the source from the start index into the id text, which is
    // replaced by an array of exactly that length when it is missing or shorter.
    void SetLinkIdText(ScriptRuntime::Ref<ScriptRuntime::Array<char16_t>> source, int32_t startIndex, int32_t length);
    // The id's first linkIdLength units; "" for a link of no component.
    ScriptRuntime::Ref<System::String> GetLinkIdText() const;
    // The characters of the owner's records the link's text covers.
    ScriptRuntime::Ref<System::String> GetLinkedText() const;
};

struct RichLineInfo
{
    int32_t noBreakSpaceCount;
    int32_t characterCount;
    int32_t visibleCharacterCount;
    int32_t spaceCount;
    int32_t wordCount;
    int32_t firstCharacterIndex;
    int32_t firstVisibleCharacterIndex;
    int32_t lastCharacterIndex;
    int32_t lastVisibleCharacterIndex;
    float length;
    float lineHeight;
    float ascender;
    float baseline;
    float descender;
    float maxAdvance;
    float width;
    float marginLeft;
    int32_t alignment;
    RichExtents lineExtents;
};

struct RichPageInfo
{
    int32_t firstCharacterIndex;
    int32_t lastCharacterIndex;
    float ascender;
    float descender;
};

class RichTextInfo : public ScriptRuntime::Object
{
public:
    template<typename T>
    using ArrayRef = ScriptRuntime::Ref<ScriptRuntime::Array<T>>;

    // The bounds a layout starts from before narrowing them by minimum and maximum.
    static NuvroEngine::Vector2 largePositiveVector2;
    static NuvroEngine::Vector2 largeNegativeVector2;

    ~RichTextInfo() override;

    // Empty records at their first capacities, of no component.
    void ctor();
    // The same for the owner, whose mesh the first buffer takes (one material in use). A
    // null owner raises the runtime's null-reference error.
    void ctor(ScriptRuntime::Ref<RichTextBase> owner);

    // Zeroes the seven record counts and every buffer's vertex count; the records stay,
    // and so does the number of materials.
    void Clear();
    void ResetMeshBuffers(bool updateMesh);
    void ResetAllMeshBuffers() { ResetMeshBuffers(true); }
    // Every buffer resized to no character, flat or volumetric.
    void ResetAllMeshInfo(bool volumetric);
    // Every buffer's positions zeroed.
    void ClearAllVertices();
    // Every allocated line record, counted or not, back to empty with open extents.
    void ResetLineRecords();
    // A copy of every buffer's vertices, texture coordinates and colours, which the caller
    // may change and restore from. The copy's arrays are made again only for a buffer
    // whose length changed.
    ArrayRef<RichMeshInfo> CopyMeshInfoVertexData();

    template<typename T>
    static void Resize(ArrayRef<T>& array, int32_t size)
    {
        RichTextInfoResize(array, size);
    }
    template<typename T>
    static void Resize(ArrayRef<T>& array, int32_t size, bool blockAllocated)
    {
        RichTextInfoResize(array, size, blockAllocated);
    }

    ScriptRuntime::Ref<RichTextBase> textComponent;
    int32_t characterCount;
    int32_t spriteCount;
    int32_t spaceCount;
    int32_t wordCount;
    int32_t linkCount;
    int32_t lineCount;
    int32_t pageCount;
    int32_t materialCount;
    ArrayRef<RichCharacterInfo> characterInfo;
    ArrayRef<RichWordInfo> wordInfo;
    ArrayRef<RichLinkInfo> linkInfo;
    ArrayRef<RichLineInfo> lineInfo;
    ArrayRef<RichPageInfo> pageInfo;
    ArrayRef<RichMeshInfo> meshInfo;
    ArrayRef<RichMeshInfo> meshInfoCopy;

private:
    void Allocate(int32_t wordCapacity);
};
} // namespace RichText
