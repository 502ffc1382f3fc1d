// The shelves' tint caches: one material per box colour (alpha ignored) and one text
// material per face and outline pair.

#include "Game/Figures/Shop/BoxTintCache.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/RecordingRichText.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"

// Declared but not defined: the SetColor fake needs the type for its signature and handles it only
// through a pointer.
struct ColorRGBAf;

namespace
{
using namespace Game::Figures::Shop;
using NuvroEngine::Color;
using NuvroEngine::Color32;
using ScriptRuntime::Ref;

// A label whose own material is a copy of its shared one, made on first access, and which
// writes its face and outline colours into that copy, as a drawing label does.
class CopyingLabel : public RichText::RecordingRichText
{
public:
    void PushFaceColor(Color32 value) override { PushColour(RichText::RichShaderUtilities::faceColorId, value); }
    void PushOutlineColor(Color32 value) override { PushColour(RichText::RichShaderUtilities::outlineColorId, value); }
    // The property id is taken by reference so that it is read after GetShaderPropertyIDs has run.
    // Passed by value, it would be copied at the call, before that.
    void PushColour(int32_t& property, Color32 value)
    {
        RichText::RichShaderUtilities::GetShaderPropertyIDs();
        fontMaterial()->SetColor(property, Color32::op_Implicit(value));
    }
    Ref<NuvroEngine::Material> GetMaterial(Ref<NuvroEngine::Material> source) override
    {
        // Handing the present copy back in returns it unchanged, so copies are not made of copies.
        // Another source, or a label without a copy, leads to a new one that replaces the old.
        if (ownMaterial.Get() == nullptr || ownMaterial.Get() != source.Get())
        {
            ownMaterial = InstantiateMaterial(source);
            ApplySharedMaterial(ownMaterial);
        }
        return ownMaterial;
    }
    Ref<NuvroEngine::Material> ownMaterial;
};

// Fakes the engine calls behind renderers and materials with maps, so that the tests can see which
// material each renderer ends up with. The parts and labels built by the helpers start on the one
// m_Source, so a different material on them afterwards comes from tinting.
class BoxTintCacheTest : public RichText::RichAssetTest
{
protected:
    using Object = ScriptRuntime::Object;

    void SetUp() override
    {
        RichText::RichAssetTest::SetUp();
        // Reset here and again in TearDown, so that static shelves state neither enters a test nor
        // outlives it.
        BlindBoxShelves::ResetStatics();
        // A renderer keeps the shared material it is given and makes its own copy of it on
        // first access, named as the engine names copies; names and colours live in the
        // world's tables.
        m_Fakes.Add<void(Object*, Object*)>("NuvroEngine.Object::SetName(NuvroEngine.Object,System.String)",
                                            [this](Object* object, Object* name) { World().names[object] = static_cast<System::String*>(name)->ToUtf8(); });
        m_Fakes.Add<void(Object*, Object*)>("NuvroEngine.Renderer::SetMaterial(NuvroEngine.Material)",
                                            [this](Object* renderer, Object* material) { m_Shared[renderer] = material; });
        m_Fakes.Add<Object*(Object*)>("NuvroEngine.Renderer::GetSharedMaterial()", [this](Object* renderer) { return m_Shared[renderer]; });
        m_Fakes.Add<Object*(Object*)>("NuvroEngine.Renderer::GetMaterial()", [this](Object* renderer) -> Object* {
            // The map entry starts empty and is filled on first access; later calls for the same
            // renderer return the same copy.
            Ref<NuvroEngine::Material>& own = m_Own[renderer];
            if (own.Get() == nullptr)
            {
                // The copy is named after whatever the renderer shares at this moment, "BoxPaint"
                // giving "BoxPaint (Instance)", so a shared material must be set before the first
                // access.
                own = World().Make<NuvroEngine::Material>(World().names[m_Shared[renderer]] + " (Instance)");
                // From here on the renderer's shared material reads as its own copy and no longer
                // as the source.
                m_Shared[renderer] = own.Get();
            }
            return own.Get();
        });
        m_Fakes.Add<void(Object*, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                               [this](Object* material, int32_t id, const ColorRGBAf* engineColour) {
                                                                   // Four floats in the order of the script colour.
                                                                   const float* value = reinterpret_cast<const float*>(engineColour);
                                                                   // Keyed by material and property id together, so one
                                                                   // material can hold a face and an outline colour
                                                                   // side by side.
                                                                   World().colors[{material, id}] = Color{value[0], value[1], value[2], value[3]};
                                                               });
        // Labels outside a scene: marking them for redraw stops at once.
        m_Fakes.Add<bool(Object*)>("NuvroEngine.Behaviour::get_isActiveAndEnabled()", [](Object*) { return false; });
        m_Source = World().Make<NuvroEngine::Material>("BoxPaint");
    }
    void TearDown() override
    {
        BlindBoxShelves::ResetStatics();
        // The fixture lets go of its references before the base class tears down. m_Shared holds
        // plain pointers and has nothing to release.
        m_Source = nullptr;
        m_Own.clear();
        m_Parts.clear();
        RichText::RichAssetTest::TearDown();
    }
    Ref<NuvroEngine::MeshRenderer> BoxPart(const char* name)
    {
        Ref<NuvroEngine::MeshRenderer> renderer = World().Make<NuvroEngine::MeshRenderer>(name);
        renderer->set_sharedMaterial(m_Source.Get());
        m_Parts.push_back(renderer);
        return renderer;
    }
    // The label starts on the shared source and has no copy yet; its first GetMaterial call makes
    // one.
    Ref<CopyingLabel> Label(const char* name)
    {
        Ref<CopyingLabel> label = World().Make<CopyingLabel>(name);
        label->set_fontSharedMaterial(m_Source);
        return label;
    }

    ScriptRuntime::FakeInternalCalls m_Fakes;
    // Plain pointers for lookup only; m_Own and m_Parts below hold the references.
    std::map<const Object*, Object*> m_Shared;
    std::map<const Object*, Ref<NuvroEngine::Material>> m_Own;
    std::vector<Ref<NuvroEngine::MeshRenderer>> m_Parts;
    Ref<NuvroEngine::Material> m_Source;
};

TEST_F(BoxTintCacheTest, BoxesOfOneColourShareOneMaterialWhateverTheirAlpha)
{
    Ref<BoxTintCache> cache = ScriptRuntime::New<BoxTintCache>();
    Ref<NuvroEngine::MeshRenderer> first = BoxPart("first");
    Ref<NuvroEngine::MeshRenderer> second = BoxPart("second");
    Ref<NuvroEngine::MeshRenderer> other = BoxPart("other");

    // The cache is empty, so this call takes the miss path: copy, tint, rename, add.
    cache->TintRenderer(first, Color{1.0f, 0.5f, 0.0f, 1.0f});
    Ref<NuvroEngine::Material> tinted = first->sharedMaterial();
    ASSERT_NE(nullptr, tinted.Get());
    EXPECT_NE(m_Source.Get(), tinted.Get()) << "the renderer's own copy";
    EXPECT_EQ("BoxPaint", tinted->name()->ToUtf8()) << "the copy suffix is dropped";
    // Reads the tint back through the same property name the cache searches by; a colour written
    // elsewhere would make every later lookup miss.
    const Color stored = tinted->GetColor(System::String::New(BoxTintCache::kColourProperty));
    EXPECT_FLOAT_EQ(0.5f, stored.g);

    // Only alpha differs, 0.2 against 1.0, so the lookup hits and the second renderer gets the
    // first one's material without making a copy.
    cache->TintRenderer(second, Color{1.0f, 0.5f, 0.0f, 0.2f});
    EXPECT_EQ(tinted.Get(), second->sharedMaterial().Get()) << "alpha is ignored";
    cache->TintRenderer(first, Color{1.0f, 0.5f, 0.0f, 1.0f});
    EXPECT_EQ(tinted.Get(), first->sharedMaterial().Get());
    EXPECT_EQ(1, cache->tintedRenderers->Count()) << "the same renderer and colour again make no second material";

    // Only red differs, 0 against 1, while green and blue are equal. One differing channel must be
    // enough for a second material.
    cache->TintRenderer(other, Color{0.0f, 0.5f, 0.0f, 1.0f});
    EXPECT_NE(tinted.Get(), other->sharedMaterial().Get());
    EXPECT_EQ(2, cache->tintedRenderers->Count());
    // Neither cached colour is pure blue, so the lookup comes back empty; searching adds no entry.
    EXPECT_EQ(nullptr, cache->FindTintedMaterial(Color{0.0f, 0.0f, 1.0f, 1.0f}).Get());
}

TEST_F(BoxTintCacheTest, TextsShareAMaterialOnlyWithTheSameFaceAndOutline)
{
    // Goes through the shelves instead of a bare cache; the count at the end reads the list of the
    // shelves' own tintCache.
    Ref<BlindBoxShelves> shelves = World().Make<BlindBoxShelves>("shelves");
    const Color32 face{200, 40, 10, 255};
    const Color32 outline{0, 0, 0, 255};
    Ref<CopyingLabel> first = Label("first");
    Ref<CopyingLabel> same = Label("same");
    Ref<CopyingLabel> otherOutline = Label("other outline");

    shelves->TintText(first, face, outline);
    // Read after tinting, when the label's shared material is its renamed copy, hence different
    // from m_Source but with the same name.
    Ref<NuvroEngine::Material> tinted = first->fontSharedMaterial();
    EXPECT_NE(m_Source.Get(), tinted.Get());
    EXPECT_EQ("BoxPaint", tinted->name()->ToUtf8());
    EXPECT_EQ(200, first->faceColor().r);

    // Both alphas differ from the first label's, 16 and 128 against 255, while red, green and blue
    // match in face and outline, so this is a hit.
    shelves->TintText(same, Color32{200, 40, 10, 16}, Color32{0, 0, 0, 128});
    EXPECT_EQ(tinted.Get(), same->fontSharedMaterial().Get()) << "alpha is ignored";
    // The lookup returns the first label and not the second, because a label served from the cache
    // is not added to it.
    EXPECT_EQ(first.Get(), shelves->FindTintedText(face, outline).Get());

    // The face matches the cached label but the white outline does not, and both must match. This
    // label is therefore added: three labels tinted, two entries.
    shelves->TintText(otherOutline, face, Color32{255, 255, 255, 255});
    EXPECT_NE(tinted.Get(), otherOutline->fontSharedMaterial().Get()) << "another outline takes its own material";
    EXPECT_EQ(2, shelves->tintCache->tintedTexts->Count());
}
} // namespace

NUVRO_SCRIPT_CLASS(CopyingLabel, RichText::RecordingRichText, "Tests.dll", "Game.Figures.Shop.Tests", "CopyingLabel")
{
    // Flagged as not serialized: the copy is run-time state that GetMaterial makes again when it
    // is absent.
    c.Field("ownMaterial", &CopyingLabel::ownMaterial, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
}
