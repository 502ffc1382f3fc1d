/*
 * Lets boxes and labels of equal colours share one material, so that only the first of each colour
 * makes a copy. Both tint methods search their list first and hand out what they find; on a miss
 * they colour the object's own material, strip the copy suffix from its name and append to the
 * list. The lists only grow here, and ctor must have created them before the first lookup.
 */
#include "Game/Figures/Shop/BoxTintCache.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures::Shop
{
using ScriptRuntime::Ref;

namespace
{
// Exact float comparison without tolerance: greens of 0.5 and 0.501 count as two colours and get
// two materials.
bool SameColour(NuvroEngine::Color lhs, NuvroEngine::Color rhs)
{
    return lhs.r == rhs.r && lhs.g == rhs.g && lhs.b == rhs.b;
}

bool SameColour(NuvroEngine::Color32 lhs, NuvroEngine::Color32 rhs)
{
    return lhs.r == rhs.r && lhs.g == rhs.g && lhs.b == rhs.b;
}

// The material's name without the copy suffix, so shared copies read as their source.
void DropInstanceSuffix(const Ref<NuvroEngine::Material>& material)
{
    std::string name = System::String::Utf8Of(material->name());
    const std::string suffix = BoxTintCache::kInstanceSuffix;
    // Removes the suffix wherever it stands and as often as it occurs: "Paint (Instance)
    // (Instance)" becomes "Paint". Each pass shortens the name, so the loop ends.
    for (size_t at = name.find(suffix); at != std::string::npos; at = name.find(suffix))
        name.erase(at, suffix.size());
    material->set_name(System::String::New(name));
}

Ref<System::String> ColourProperty()
{
    return System::String::New(BoxTintCache::kColourProperty);
}
} // namespace

void BoxTintCache::ctor()
{
    tintedRenderers = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::Material>>>();
    tintedTexts = ScriptRuntime::New<System::Collections::Generic::List<Ref<RichText::RichTextBase>>>();
}

Ref<NuvroEngine::Material> BoxTintCache::FindTintedMaterial(NuvroEngine::Color colour)
{
    Ref<System::String> property = ColourProperty();
    for (const Ref<NuvroEngine::Material>& material : *tintedRenderers.Get())
    {
        // Compares the colour the material has now, not the one it was cached with.
        if (material.Get() != nullptr && SameColour(material->GetColor(property), colour))
            return material;
    }
    return {};
}

void BoxTintCache::TintRenderer(const Ref<NuvroEngine::Renderer>& renderer, NuvroEngine::Color colour)
{
    if (Ref<NuvroEngine::Material> cached = FindTintedMaterial(colour); cached.Get() != nullptr)
    {
        renderer->set_sharedMaterial(cached.Get());
        return;
    }
    // material() gives this renderer its own copy, so the tint below does not reach other users of
    // the source material.
    Ref<NuvroEngine::Material> own = renderer->material();
    own->SetColor(ColourProperty(), colour);
    DropInstanceSuffix(own);
    tintedRenderers->Add(own);
    renderer->set_sharedMaterial(own.Get());
}

Ref<RichText::RichTextBase> BoxTintCache::FindTintedText(NuvroEngine::Color32 face, NuvroEngine::Color32 outline)
{
    for (const Ref<RichText::RichTextBase>& label : *tintedTexts.Get())
    {
        if (label.Get() != nullptr && SameColour(label->faceColor(), face) && SameColour(label->outlineColor(), outline))
            return label;
    }
    return {};
}

void BoxTintCache::TintText(const Ref<RichText::RichTextBase>& label, NuvroEngine::Color32 face, NuvroEngine::Color32 outline)
{
    if (Ref<RichText::RichTextBase> cached = FindTintedText(face, outline); cached.Get() != nullptr)
    {
        label->set_fontSharedMaterial(cached->fontMaterial());
        return;
    }
    // The colours go onto the label before it is cached, because FindTintedText compares the
    // label's own face and outline.
    label->set_faceColor(face);
    label->set_outlineColor(outline);
    // A label that draws nothing yet has no material of its own; it is cached all the same
    // so that labels of its colours find it.
    if (Ref<NuvroEngine::Material> own = label->fontMaterial(); own.Get() != nullptr)
    {
        DropInstanceSuffix(own);
        label->set_fontSharedMaterial(own);
    }
    tintedTexts->Add(label);
}
} // namespace Game::Figures::Shop

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::BoxTintCache, ScriptRuntime::Object, "Game.Shop.dll", "Game.Figures.Shop", "BoxTintCache")
{
    using Game::Figures::Shop::BoxTintCache;
    c.Field("tintedRenderers", &BoxTintCache::tintedRenderers);
    c.Field("tintedTexts", &BoxTintCache::tintedTexts);
    c.Method("ctor", &BoxTintCache::ctor);
}
