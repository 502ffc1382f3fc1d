/*
 * Allocates, resets and copies the arrays that hold a text's layout, and turns its words and links
 * back into strings. A constructor sizes the arrays, and separate counts tell how many entries are
 * in use, so Clear can zero the counts and keep the storage. Words and links store only index
 * ranges and reach the characters through their text component, which must be set before a
 * non-empty range is read. The mesh buffers have their own resets and a reusable copy of their
 * vertex data. The registrations at the end give the script runtime the names of these fields and
 * methods.
 */
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"

namespace RichText
{
using ScriptRuntime::Ref;

// These two are starting values for running minimums and maximums: the first ordinary coordinate
// compared with them replaces them.
NuvroEngine::Vector2 RichTextInfo::largePositiveVector2{32767.0f, 32767.0f};
NuvroEngine::Vector2 RichTextInfo::largeNegativeVector2{-32767.0f, -32767.0f};

namespace
{
// Starting lengths, not limits: an array that gets too short is replaced by a longer one.
constexpr int32_t kCharacterCapacity = 8;
// Gives an empty array rather than a null one, so its length can be read before there is a link.
constexpr int32_t kLinkCapacity = 0;
constexpr int32_t kLineCapacity = 2;
constexpr int32_t kPageCapacity = 4;
// At least one is needed, because the constructor with an owner writes to the first buffer.
constexpr int32_t kMeshCapacity = 1;

// A buffer that was never sized has no vertex arrays; it copies as an empty one.
int32_t VertexLength(const RichMeshInfo& buffer)
{
    // This length stands for all four copied arrays, so uv0, uv2 and colors must be at least as
    // long as vertices.
    return buffer.vertices.Get() != nullptr ? buffer.vertices->Length() : 0;
}

// Only these four arrays are set. The mesh and vertexCount of the copy are left as they were.
void AllocateCopyArrays(RichMeshInfo& copy, int32_t length)
{
    copy.vertices = ScriptRuntime::NewArray<NuvroEngine::Vector3>(length);
    copy.uv0 = ScriptRuntime::NewArray<NuvroEngine::Vector2>(length);
    copy.uv2 = ScriptRuntime::NewArray<NuvroEngine::Vector2>(length);
    copy.colors = ScriptRuntime::NewArray<NuvroEngine::Color32>(length);
}

// Both arrays must hold at least count elements; the caller compares the lengths first.
template<typename T>
void CopyElements(const ScriptRuntime::Array<T>& source, ScriptRuntime::Array<T>& target, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        target[i] = source[i];
}
} // namespace

// Copies length units from source, beginning at startIndex, to the front of linkID. It doesn't set
// linkIdLength, which GetLinkIdText relies on, so the caller has to store that as well.
void RichLinkInfo::SetLinkIdText(Ref<ScriptRuntime::Array<char16_t>> source, int32_t startIndex, int32_t length)
{
    // A buffer that is long enough is reused and keeps its old tail: "top" written over "section"
    // leaves "toption". Only linkIdLength tells where the id ends, not the array's length.
    if (linkID.Get() == nullptr || linkID->Length() < length)
        linkID = ScriptRuntime::NewArray<char16_t>(length);
    for (int32_t i = 0; i < length; ++i)
        (*linkID)[i] = (*source)[startIndex + i];
}

// Reads linkID from its first unit; linkIdFirstCharacterIndex plays no part. A record without a
// text component gives the empty string even if it has a length.
Ref<System::String> RichLinkInfo::GetLinkIdText() const
{
    if (textComponent.Get() == nullptr || linkIdLength <= 0)
        return System::String::Empty();
    // Each unit is read through the array's checked index, so a length past the id text
    // raises the runtime's index error instead of reading beyond it.
    std::u16string text;
    text.reserve(static_cast<size_t>(linkIdLength));
    for (int32_t i = 0; i < linkIdLength; ++i)
        text.push_back((*linkID)[i]);
    return System::String::NewUtf16(text);
}

// Reads the characters that the component's layout holds at the time of the call, so a link record
// kept across a new layout may yield other text.
Ref<System::String> RichLinkInfo::GetLinkedText() const
{
    // Tested before the component is used, so an empty link needs none.
    if (linkTextLength <= 0)
        return System::String::Empty();
    const ScriptRuntime::Array<RichCharacterInfo>& characters = *textComponent->textInfo()->characterInfo;
    std::u16string text;
    text.reserve(static_cast<size_t>(linkTextLength));
    // The end is exclusive: first 4 and length 3 read characters 4, 5 and 6.
    for (int32_t i = linkTextFirstCharacterIndex; i < linkTextFirstCharacterIndex + linkTextLength; ++i)
        text.push_back(characters[i].character);
    return System::String::NewUtf16(text);
}

RichTextInfo::~RichTextInfo() = default;

// Replaces all six arrays and thereby drops their contents. The counts and meshInfoCopy aren't
// touched. The word capacity is a parameter because the two constructors want different ones.
void RichTextInfo::Allocate(int32_t wordCapacity)
{
    characterInfo = ScriptRuntime::NewArray<RichCharacterInfo>(kCharacterCapacity);
    wordInfo = ScriptRuntime::NewArray<RichWordInfo>(wordCapacity);
    linkInfo = ScriptRuntime::NewArray<RichLinkInfo>(kLinkCapacity);
    lineInfo = ScriptRuntime::NewArray<RichLineInfo>(kLineCapacity);
    pageInfo = ScriptRuntime::NewArray<RichPageInfo>(kPageCapacity);
    meshInfo = ScriptRuntime::NewArray<RichMeshInfo>(kMeshCapacity);
}

// The last index is inclusive, unlike the end of a link's range: 1 to 3 gives three units, and 0
// to 0 gives one. The result is empty only when the last index is below the first.
ScriptRuntime::Ref<System::String> RichWordInfo::GetText() const
{
    std::u16string units;
    for (int32_t i = firstCharacterIndex; i <= lastCharacterIndex; ++i)
        units += (*textComponent->textInfo()->characterInfo)[i].character;
    return System::String::NewUtf16(units);
}

// Leaves the text component and the first buffer's mesh unset; code that needs them must fill them
// in.
void RichTextInfo::ctor()
{
    Allocate(16);
}

// The owner must not be null, because its mesh is read here.
void RichTextInfo::ctor(Ref<RichTextBase> owner)
{
    textComponent = owner;
    // Has to come before the mesh is stored, since it creates the array that the mesh goes into.
    Allocate(4);
    (*meshInfo)[0].mesh = owner->mesh();
    // Matches the single mesh buffer just allocated.
    materialCount = 1;
}

// Old records stay in the arrays, so readers must stop at the counts and not at an array's length.
// materialCount isn't reset.
void RichTextInfo::Clear()
{
    characterCount = 0;
    spriteCount = 0;
    spaceCount = 0;
    wordCount = 0;
    linkCount = 0;
    lineCount = 0;
    pageCount = 0;
    // Only the number of used vertices goes to zero; the vertex arrays keep their length and
    // contents.
    for (RichMeshInfo& buffer : *meshInfo)
        buffer.vertexCount = 0;
}

void RichTextInfo::ResetMeshBuffers(bool updateMesh)
{
    // Walks the whole array whatever materialCount says, so buffers beyond that count are cleared
    // too. The two methods below do the same.
    for (RichMeshInfo& buffer : *meshInfo)
        buffer.ClearVertices(updateMesh);
}

void RichTextInfo::ResetAllMeshInfo(bool volumetric)
{
    // Resizes every buffer to 0, whereas Clear leaves the vertex arrays allocated.
    for (RichMeshInfo& buffer : *meshInfo)
        buffer.Resize(0, volumetric);
}

void RichTextInfo::ClearAllVertices()
{
    for (RichMeshInfo& buffer : *meshInfo)
        buffer.ClearTail(0);
}

// Prepares the line records for accumulating new values. The whole array is reset, not just the
// first lineCount entries. Character indices, visibleCharacterCount, length, lineHeight, baseline,
// marginLeft and alignment keep their old values, so they must be written before they are read.
void RichTextInfo::ResetLineRecords()
{
    if (lineInfo.Get() == nullptr)
        lineInfo = ScriptRuntime::NewArray<RichLineInfo>(kLineCapacity);
    // The reference matters: a loop over copies would leave the array unchanged.
    for (RichLineInfo& line : *lineInfo)
    {
        line.characterCount = 0;
        line.spaceCount = 0;
        line.wordCount = 0;
        line.noBreakSpaceCount = 0;
        line.width = 0.0f;
        line.maxAdvance = 0.0f;
        // The ascender starts low and the descender high, so that a maximum and a minimum take the
        // first real value: with a character from -2 to 8 they become 8 and -2. Either component
        // of the vector would do, as both are equal.
        line.ascender = largeNegativeVector2.x;
        line.descender = largePositiveVector2.x;
        // The box starts inside out, with its minimum above its maximum, and the first point added
        // closes it around that point. A line that gets no point keeps this state, and its extents
        // then measure -65534 across.
        line.lineExtents.min = largePositiveVector2;
        line.lineExtents.max = largeNegativeVector2;
    }
}

// Brings the cached copy up to date and returns that same array. While the number of buffers stays
// the same, the next call writes over what an earlier caller still holds.
RichTextInfo::ArrayRef<RichMeshInfo> RichTextInfo::CopyMeshInfoVertexData()
{
    const int32_t buffers = meshInfo->Length();
    // A change in the number of buffers discards the whole copy, including arrays that would still
    // fit.
    if (meshInfoCopy.Get() == nullptr || meshInfoCopy->Length() != buffers)
    {
        meshInfoCopy = ScriptRuntime::NewArray<RichMeshInfo>(buffers);
        // New records have no arrays yet, and the loop below reads the length of copy.vertices, so
        // even an empty buffer gets arrays of length 0.
        for (int32_t i = 0; i < buffers; ++i)
            AllocateCopyArrays((*meshInfoCopy)[i], VertexLength((*meshInfo)[i]));
    }
    for (int32_t i = 0; i < buffers; ++i)
    {
        const RichMeshInfo& source = (*meshInfo)[i];
        RichMeshInfo& copy = (*meshInfoCopy)[i];
        const int32_t length = VertexLength(source);
        // The four arrays are replaced together, which keeps their lengths equal when a source
        // buffer has grown or shrunk.
        if (copy.vertices->Length() != length)
            AllocateCopyArrays(copy, length);
        // A source that was never sized has null arrays, which must not be dereferenced below.
        if (length == 0)
            continue;
        // Copies the full length and not just vertexCount, so unused entries at the end come
        // along.
        CopyElements(*source.vertices, *copy.vertices, length);
        CopyElements(*source.uv0, *copy.uv0, length);
        CopyElements(*source.uv2, *copy.uv2, length);
        CopyElements(*source.colors, *copy.colors, length);
    }
    return meshInfoCopy;
}
} // namespace RichText

using RichText::Ref;
using RichText::RichCharacterInfo;
using RichText::RichLineInfo;
using RichText::RichLinkInfo;
using RichText::RichPageInfo;
using RichText::RichTextBase;
using RichText::RichTextInfo;
using RichText::RichVertex;
using RichText::RichWordInfo;

// Each entry pairs a script-side name with a member pointer. The compiler can't check the string
// against the member, so a renamed field needs both changed by hand.
NUVRO_SCRIPT_STRUCT(RichText::RichVertex, "Nuvro.RichText.dll", "RichText", "RichVertex")
{
    c.Field("position", &RichVertex::position);
    c.Field("uv", &RichVertex::uv);
    c.Field("uv2", &RichVertex::uv2);
    c.Field("color", &RichVertex::color);
}

NUVRO_SCRIPT_STRUCT(RichText::RichCharacterInfo, "Nuvro.RichText.dll", "RichText", "RichCharacterInfo")
{
    c.Field("character", &RichCharacterInfo::character);
    c.Field("index", &RichCharacterInfo::index);
    c.Field("stringLength", &RichCharacterInfo::stringLength);
    c.Field("elementType", &RichCharacterInfo::elementType);
    c.Field("textElement", &RichCharacterInfo::textElement);
    c.Field("fontAsset", &RichCharacterInfo::fontAsset);
    c.Field("spriteAsset", &RichCharacterInfo::spriteAsset);
    c.Field("spriteIndex", &RichCharacterInfo::spriteIndex);
    c.Field("material", &RichCharacterInfo::material);
    c.Field("materialReferenceIndex", &RichCharacterInfo::materialReferenceIndex);
    c.Field("isUsingAlternateTypeface", &RichCharacterInfo::isUsingAlternateTypeface);
    c.Field("pointSize", &RichCharacterInfo::pointSize);
    c.Field("lineNumber", &RichCharacterInfo::lineNumber);
    c.Field("pageNumber", &RichCharacterInfo::pageNumber);
    c.Field("vertexIndex", &RichCharacterInfo::vertexIndex);
    c.Field("vertexBottomLeft", &RichCharacterInfo::vertexBottomLeft);
    c.Field("vertexTopLeft", &RichCharacterInfo::vertexTopLeft);
    c.Field("vertexTopRight", &RichCharacterInfo::vertexTopRight);
    c.Field("vertexBottomRight", &RichCharacterInfo::vertexBottomRight);
    c.Field("topLeft", &RichCharacterInfo::topLeft);
    c.Field("bottomLeft", &RichCharacterInfo::bottomLeft);
    c.Field("topRight", &RichCharacterInfo::topRight);
    c.Field("bottomRight", &RichCharacterInfo::bottomRight);
    c.Field("origin", &RichCharacterInfo::origin);
    c.Field("ascender", &RichCharacterInfo::ascender);
    c.Field("baseLine", &RichCharacterInfo::baseLine);
    c.Field("descender", &RichCharacterInfo::descender);
    c.Field("xAdvance", &RichCharacterInfo::xAdvance);
    c.Field("aspectRatio", &RichCharacterInfo::aspectRatio);
    c.Field("scale", &RichCharacterInfo::scale);
    c.Field("color", &RichCharacterInfo::color);
    c.Field("underlineColor", &RichCharacterInfo::underlineColor);
    c.Field("strikethroughColor", &RichCharacterInfo::strikethroughColor);
    c.Field("highlightColor", &RichCharacterInfo::highlightColor);
    c.Field("style", &RichCharacterInfo::style);
    c.Field("isVisible", &RichCharacterInfo::isVisible);
}

NUVRO_SCRIPT_STRUCT(RichText::RichWordInfo, "Nuvro.RichText.dll", "RichText", "RichWordInfo")
{
    c.Field("textComponent", &RichWordInfo::textComponent);
    c.Field("firstCharacterIndex", &RichWordInfo::firstCharacterIndex);
    c.Field("lastCharacterIndex", &RichWordInfo::lastCharacterIndex);
    c.Field("characterCount", &RichWordInfo::characterCount);
}

NUVRO_SCRIPT_STRUCT(RichText::RichLinkInfo, "Nuvro.RichText.dll", "RichText", "RichLinkInfo")
{
    c.Field("textComponent", &RichLinkInfo::textComponent);
    c.Field("hashCode", &RichLinkInfo::hashCode);
    c.Field("linkIdFirstCharacterIndex", &RichLinkInfo::linkIdFirstCharacterIndex);
    c.Field("linkIdLength", &RichLinkInfo::linkIdLength);
    c.Field("linkTextFirstCharacterIndex", &RichLinkInfo::linkTextFirstCharacterIndex);
    c.Field("linkTextLength", &RichLinkInfo::linkTextLength);
    c.Field("linkID", &RichLinkInfo::linkID);
    // This one modifies the record and may give it a new linkID array, so call it on the stored
    // link; a copy of the record would keep the new array to itself.
    c.Method("SetLinkIdText", &RichLinkInfo::SetLinkIdText);
    c.Method("GetLinkIdText", &RichLinkInfo::GetLinkIdText);
    c.Method("GetLinkedText", &RichLinkInfo::GetLinkedText);
}

NUVRO_SCRIPT_STRUCT(RichText::RichLineInfo, "Nuvro.RichText.dll", "RichText", "RichLineInfo")
{
    c.Field("noBreakSpaceCount", &RichLineInfo::noBreakSpaceCount);
    c.Field("characterCount", &RichLineInfo::characterCount);
    c.Field("visibleCharacterCount", &RichLineInfo::visibleCharacterCount);
    c.Field("spaceCount", &RichLineInfo::spaceCount);
    c.Field("wordCount", &RichLineInfo::wordCount);
    c.Field("firstCharacterIndex", &RichLineInfo::firstCharacterIndex);
    c.Field("firstVisibleCharacterIndex", &RichLineInfo::firstVisibleCharacterIndex);
    c.Field("lastCharacterIndex", &RichLineInfo::lastCharacterIndex);
    c.Field("lastVisibleCharacterIndex", &RichLineInfo::lastVisibleCharacterIndex);
    c.Field("length", &RichLineInfo::length);
    c.Field("lineHeight", &RichLineInfo::lineHeight);
    c.Field("ascender", &RichLineInfo::ascender);
    c.Field("baseline", &RichLineInfo::baseline);
    c.Field("descender", &RichLineInfo::descender);
    c.Field("maxAdvance", &RichLineInfo::maxAdvance);
    c.Field("width", &RichLineInfo::width);
    c.Field("marginLeft", &RichLineInfo::marginLeft);
    c.Field("alignment", &RichLineInfo::alignment);
    c.Field("lineExtents", &RichLineInfo::lineExtents);
}

NUVRO_SCRIPT_STRUCT(RichText::RichPageInfo, "Nuvro.RichText.dll", "RichText", "RichPageInfo")
{
    c.Field("firstCharacterIndex", &RichPageInfo::firstCharacterIndex);
    c.Field("lastCharacterIndex", &RichPageInfo::lastCharacterIndex);
    c.Field("ascender", &RichPageInfo::ascender);
    c.Field("descender", &RichPageInfo::descender);
}

NUVRO_SCRIPT_CLASS(RichText::RichTextInfo, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichTextInfo")
{
    // Registered by address, so scripts share these two values with ResetLineRecords.
    c.StaticField("largePositiveVector2", &RichTextInfo::largePositiveVector2);
    c.StaticField("largeNegativeVector2", &RichTextInfo::largeNegativeVector2);
    c.Field("textComponent", &RichTextInfo::textComponent);
    c.Field("characterCount", &RichTextInfo::characterCount);
    c.Field("spriteCount", &RichTextInfo::spriteCount);
    c.Field("spaceCount", &RichTextInfo::spaceCount);
    c.Field("wordCount", &RichTextInfo::wordCount);
    c.Field("linkCount", &RichTextInfo::linkCount);
    c.Field("lineCount", &RichTextInfo::lineCount);
    c.Field("pageCount", &RichTextInfo::pageCount);
    c.Field("materialCount", &RichTextInfo::materialCount);
    c.Field("characterInfo", &RichTextInfo::characterInfo);
    c.Field("wordInfo", &RichTextInfo::wordInfo);
    c.Field("linkInfo", &RichTextInfo::linkInfo);
    c.Field("lineInfo", &RichTextInfo::lineInfo);
    c.Field("pageInfo", &RichTextInfo::pageInfo);
    c.Field("meshInfo", &RichTextInfo::meshInfo);
    c.Field("meshInfoCopy", &RichTextInfo::meshInfoCopy);
    // The cast picks the overload that takes an owner; the bare name would be ambiguous.
    c.Method(".ctor", static_cast<void (RichTextInfo::*)(Ref<RichTextBase>)>(&RichTextInfo::ctor));
    c.Method("Clear", &RichTextInfo::Clear);
    c.Method("ResetMeshBuffers", &RichTextInfo::ResetMeshBuffers);
    c.Method("ResetAllMeshBuffers", &RichTextInfo::ResetAllMeshBuffers);
    c.Method("ResetAllMeshInfo", &RichTextInfo::ResetAllMeshInfo);
    c.Method("ClearAllVertices", &RichTextInfo::ClearAllVertices);
    c.Method("ResetLineRecords", &RichTextInfo::ResetLineRecords);
    c.Method("CopyMeshInfoVertexData", &RichTextInfo::CopyMeshInfoVertexData);
}
