#pragma once
// The layout state a pass saves at every break opportunity and returns to when a line
// must break earlier. The record owns copies of the tag stacks' items: a save copies the
// live items into arrays the record keeps (made once, grown only when a live stack grew),
// so a restore brings back the colours, sizes and fonts of the save point even when the
// live slots were written again after it.

#include <algorithm>
#include <cstdint>

#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/RichText/Containers/RichTagStack.h"
#include "ScriptApi/RichText/Fonts/RichColorGradient.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Materials/MaterialReference.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"

namespace RichText
{
// The items of a stack that can still be read: those below its index, and the base item in
// slot 0, which the stack answers with when it is empty. Every slot above is written before
// it is read again.
template<typename T>
int32_t ReadableTagItems(const RichTagStack<T>& stack, int32_t length)
{
    return std::min(length, std::max(stack.index, 1));
}

// Copies a stack into a saved one whose item array is the saved record's own.
template<typename T>
void CopyTagStackInto(const RichTagStack<T>& live, RichTagStack<T>& saved)
{
    const int32_t length = live.items.Get() != nullptr ? live.items->Length() : 0;
    if (length > 0 && (saved.items.Get() == nullptr || saved.items->Length() < length))
        saved.items = ScriptRuntime::NewArray<T>(length);
    const int32_t readable = ReadableTagItems(live, length);
    for (int32_t i = 0; i < readable; ++i)
        (*saved.items)[i] = (*live.items)[i];
    saved.index = live.index;
    saved.capacity = live.capacity;
    saved.defaultItem = live.defaultItem;
}

// Copies a saved stack back into the live one, keeping the live stack's own array (a
// live stack only grows, so it always has room for the saved items).
template<typename T>
void RestoreTagStackFrom(const RichTagStack<T>& saved, RichTagStack<T>& live)
{
    const int32_t length = live.items.Get() != nullptr ? live.items->Length() : 0;
    const int32_t kept = saved.items.Get() != nullptr ? ReadableTagItems(saved, std::min(saved.items->Length(), length)) : 0;
    for (int32_t i = 0; i < kept; ++i)
        (*live.items)[i] = (*saved.items)[i];
    live.index = std::min(saved.index, length);
    live.defaultItem = saved.defaultItem;
}

struct WordWrapState
{
    int32_t previousWordBreak;
    int32_t totalCharacterCount;
    int32_t visibleCharacterCount;
    int32_t visibleSpriteCount;
    int32_t visibleLinkCount;
    int32_t firstCharacterIndex;
    int32_t firstVisibleCharacterIndex;
    int32_t lastCharacterIndex;
    int32_t lastVisibleCharIndex;
    int32_t lineNumber;
    int32_t wordCount;
    float maxCapHeight;
    float maxAscender;
    float maxDescender;
    float maxLineAscender;
    float maxLineDescender;
    float startOfLineAscender;
    float firstLineAscender;
    float lowestDescender;
    RichExtents meshExtents;
    float preferredWidth;
    float preferredHeight;
    float xAdvance;
    float lineOffset;
    float baselineOffset;
    float fontScale;
    float fontScaleMultiplier;
    float currentFontSize;
    int32_t fontStyle;
    int32_t fontWeight;
    int32_t styleCounters[7];
    int32_t lineAlignment;
    NuvroEngine::Color32 vertexColor;
    NuvroEngine::Color32 underlineColor;
    NuvroEngine::Color32 strikethroughColor;
    NuvroEngine::Color32 highlightColor;
    NuvroEngine::Vector4 highlightPadding;
    bool isNonBreakingSpace;
    bool tagNoParsing;
    int32_t linkCount;
    RichTagStack<NuvroEngine::Color32> colorStack;
    RichTagStack<NuvroEngine::Color32> underlineColorStack;
    RichTagStack<NuvroEngine::Color32> strikethroughColorStack;
    RichTagStack<NuvroEngine::Color32> highlightColorStack;
    RichTagStack<ScriptRuntime::Ref<RichColorGradient>> colorGradientStack;
    RichTagStack<float> sizeStack;
    RichTagStack<float> indentStack;
    RichTagStack<int32_t> fontWeightStack;
    RichTagStack<int32_t> styleStack;
    RichTagStack<float> baselineOffsetStack;
    RichTagStack<int32_t> actionStack;
    RichTagStack<MaterialReference> materialReferenceStack;
    RichTagStack<int32_t> alignmentStack;
    ScriptRuntime::Ref<RichFontAsset> currentFontAsset;
    ScriptRuntime::Ref<RichSpriteAsset> currentSpriteAsset;
    ScriptRuntime::Ref<NuvroEngine::Material> currentMaterial;
    int32_t currentMaterialIndex;
    int32_t spriteAnimationId;
    // The current line's record, when the text info held that line at the save.
    RichLineInfo lineInfo;
    bool hasLineInfo;
    // The component's tag stack version when the stacks were last copied in; 0 for none.
    uint64_t tagStacksVersion = 0;

    void VisitReferences(ScriptRuntime::ReferenceVisitor& visitor)
    {
        colorStack.VisitReferences(visitor);
        underlineColorStack.VisitReferences(visitor);
        strikethroughColorStack.VisitReferences(visitor);
        highlightColorStack.VisitReferences(visitor);
        colorGradientStack.VisitReferences(visitor);
        sizeStack.VisitReferences(visitor);
        indentStack.VisitReferences(visitor);
        fontWeightStack.VisitReferences(visitor);
        styleStack.VisitReferences(visitor);
        baselineOffsetStack.VisitReferences(visitor);
        actionStack.VisitReferences(visitor);
        materialReferenceStack.VisitReferences(visitor);
        alignmentStack.VisitReferences(visitor);
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&currentFontAsset));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&currentSpriteAsset));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&currentMaterial));
    }
};
} // namespace RichText
