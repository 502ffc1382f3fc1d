#pragma once
// The shelves' two tint caches: boxes of one colour share one material instead of each
// making its own copy. Renderer materials are kept by their colour, text materials by the
// label that first took a face and outline colour; colours match on red, green and blue
// (alpha ignored). The caches live as long as the shelves (one aisle scene) and are walked
// linearly: a shop holds only a few distinct box colours.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Material;
class Renderer;
} // namespace NuvroEngine

namespace RichText
{
class RichTextBase;
} // namespace RichText

namespace Game::Figures::Shop
{
class BoxTintCache : public ScriptRuntime::Object
{
public:
    // The colour property the box shaders tint.
    static constexpr const char* kColourProperty = "_Color";
    // The suffix the engine appends to a material copied for one renderer.
    static constexpr const char* kInstanceSuffix = " (Instance)";

    void ctor();

    // Gives the renderer the cached material of the colour, or its own copy tinted and
    // cached.
    void TintRenderer(const ScriptRuntime::Ref<NuvroEngine::Renderer>& renderer, NuvroEngine::Color colour);
    ScriptRuntime::Ref<NuvroEngine::Material> FindTintedMaterial(NuvroEngine::Color colour);
    // Gives the label the font material of a cached label of the same colours, or colours
    // the label, gives it its own material copy and caches it.
    void TintText(const ScriptRuntime::Ref<RichText::RichTextBase>& label, NuvroEngine::Color32 face, NuvroEngine::Color32 outline);
    ScriptRuntime::Ref<RichText::RichTextBase> FindTintedText(NuvroEngine::Color32 face, NuvroEngine::Color32 outline);

    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Material>>> tintedRenderers;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<RichText::RichTextBase>>> tintedTexts;
};
} // namespace Game::Figures::Shop
