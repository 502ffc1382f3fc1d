/*
 * Exercises the three renderer bindings directly, on binding objects local to each test, without
 * registering them with the animation system. Bind stands in for that system: it runs
 * GenerateBinding and GetBoundValue and fills the record which the value accessors then use. The
 * fixture adds a renderer class that can be instantiated to the material test classes and destroys
 * the renderers it made after each test. Most checks run through tables, whose rows may depend on
 * the rows before them when they write to the same renderer.
 */
#include "Runtime/Graphics/AnimationBindings/RendererAnimationBindings.h"

#include <cmath>
#include <limits>

#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Has a type record of its own, registered below with Renderer as its base. TargetRenderer accepts
// its objects through that link.
class BindingTestRenderer : public Renderer
{
public:
    BindingTestRenderer(MemLabelId label, int creationMode) : Renderer(kRendererMesh, label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

class RendererBindingTest : public material_test::MaterialTest
{
protected:
    void RegisterTestClasses() override
    {
        // Base classes come first: the last registration names Renderer's type as its parent.
        MaterialTest::RegisterTestClasses();
        RegisterRendererClass();
        RegisterObjectClass({&BindingTestRenderer::s_Type, Renderer::GetTypeStatic(), "BindingTestRenderer", "", "Core", 100031, sizeof(BindingTestRenderer),
                             &ProduceObjectOfType<BindingTestRenderer>});
    }
    void TearDown() override
    {
        // The renderers go before the base fixture is torn down, since they refer to materials
        // made through it.
        for (Renderer* renderer : m_Renderers)
            Object::DestroyPersistentAware(renderer);
        MaterialTest::TearDown();
    }
    // A renderer with one slot per material.
    Renderer* MakeRenderer(std::initializer_list<Material*> materials)
    {
        Renderer* renderer = NewObject<BindingTestRenderer>();
        renderer->SetMaterialCount(uint32_t(materials.size()));
        uint32_t slot = 0;
        // A null entry leaves its slot empty, stored as instance ID 0.
        for (Material* material : materials)
            renderer->SetMaterialID(material != nullptr ? material->GetInstanceID() : 0, slot++);
        m_Renderers.push_back(renderer);
        return renderer;
    }
    // Binds the attribute the way the animation system does: generate, then resolve.
    static bool Bind(const KolvexAnimation::IGenericBinding& binding, const char* attribute, bool objectReference, Renderer* target,
                     KolvexAnimation::BoundCurveRecord& record)
    {
        // The record is reset before anything can fail, so a failed Bind also wipes an earlier
        // binding held in the same record.
        record = KolvexAnimation::BoundCurveRecord();
        if (!binding.GenerateBinding(attribute, objectReference, record))
            return false;
        int32_t index = -1;
        if (binding.GetBoundValue(target, record, index) == nullptr)
            return false;
        // The accessors read the resolved index, not attributeHash. Without this line they would
        // work on the record's default index.
        record.propertyIndex = index;
        record.target = target;
        return true;
    }

    std::vector<Renderer*> m_Renderers;
};

// The odd rows follow the parser: "[ +7]" skips the blank and the sign, "[3x]" stops at the x, and
// "[]" has no digits and gives 0. "[-1]" is refused by value, "[1" for want of a bracket, and the
// last two for the curve type and the prefix.
TEST_F(RendererBindingTest, MaterialSlotAttributes)
{
    RendererAnimationBinding binding;
    const struct
    {
        const char* attribute;
        bool objectReference;
        bool binds;
        int32_t slot;
    } cases[] = {
        {"m_Materials.Array.data[2]", true, true, 2},   {"m_Materials.Array.data[]", true, true, 0},
        {"m_Materials.Array.data[-1]", true, false, 0}, {"m_Materials.Array.data[ +7]", true, true, 7},
        {"m_Materials.Array.data[3x]", true, true, 3},  {"m_Materials.Array.data[1", true, false, 0},
        {"m_Materials.Array.data[1]", false, false, 0}, {"m_Materials.data[1]", true, false, 0},
    };
    for (const auto& c : cases)
    {
        KolvexAnimation::BoundCurveRecord record;
        // A null target is enough, as this binding resolves the slot without looking at the
        // renderer.
        EXPECT_EQ(c.binds, Bind(binding, c.attribute, c.objectReference, nullptr, record)) << c.attribute;
        if (c.binds)
        {
            EXPECT_EQ(c.slot, record.propertyIndex) << c.attribute;
        }
    }
    KolvexAnimation::BoundCurveRecord record;
    int32_t index = 0;
    ASSERT_TRUE(binding.GenerateBinding("m_Materials.Array.data[0]", true, record));
    EXPECT_EQ(Material::GetTypeStatic(), binding.GetBoundValue(nullptr, record, index));
}

TEST_F(RendererBindingTest, MaterialSlotsOutsideTheRendererSetNothingAndReadZero)
{
    Shader* shader = MakeShader("Test/Slots", {});
    Material* first = Material::CreateMaterial(shader, 0);
    Material* second = Material::CreateMaterial(shader, 0);
    Material* replacement = Material::CreateMaterial(shader, 0);
    Renderer* renderer = MakeRenderer({first, second});
    RendererAnimationBinding binding;
    KolvexAnimation::BoundCurveRecord outside, inside;
    // With two materials, slot 2 is the first one outside. It still binds, because the range is
    // checked at access.
    ASSERT_TRUE(Bind(binding, "m_Materials.Array.data[2]", true, renderer, outside));
    ASSERT_TRUE(Bind(binding, "m_Materials.Array.data[1]", true, renderer, inside));

    // The write must be dropped rather than add a slot, so the count is checked as well as the
    // value read back.
    binding.SetObjectReferenceValue(outside, replacement->GetInstanceID());
    EXPECT_EQ(0, binding.GetObjectReferenceValue(outside));
    EXPECT_EQ(2u, renderer->GetMaterialCount());
    EXPECT_EQ(second->GetInstanceID(), binding.GetObjectReferenceValue(inside));
    binding.SetObjectReferenceValue(inside, replacement->GetInstanceID());
    EXPECT_EQ(replacement->GetInstanceID(), renderer->GetMaterialID(1));
    EXPECT_EQ(first->GetInstanceID(), renderer->GetMaterialID(0));
    EXPECT_EQ(0.0f, binding.GetFloatValue(inside));
}

// The letter alone decides between colour and vector; no shader is involved. A name without a
// letter is a float with component 0. Refused are a suffix longer than one letter, an unknown
// letter, an empty suffix, a reference curve and a wrong prefix.
TEST_F(RendererBindingTest, MaterialPropertyAttributesGiveKindAndComponent)
{
    RendererMaterialAnimationBinding binding;
    const struct
    {
        const char* attribute;
        bool objectReference;
        bool binds;
        const char* name;
        uint32_t kind;
        int component;
    } cases[] = {
        {"material._Color.a", false, true, "_Color", kMaterialBindingColor, 3},
        {"material._Color.r", false, true, "_Color", kMaterialBindingColor, 0},
        {"material._Offset.z", false, true, "_Offset", kMaterialBindingVector, 2},
        {"material._Offset.x", false, true, "_Offset", kMaterialBindingVector, 0},
        {"material._Glossiness", false, true, "_Glossiness", kMaterialBindingFloat, 0},
        {"material._Color.alpha", false, false, "", 0, 0},
        {"material._Color.q", false, false, "", 0, 0},
        {"material._Color.", false, false, "", 0, 0},
        {"material._Glossiness", true, false, "", 0, 0},
        {"materials._Glossiness", false, false, "", 0, 0},
    };
    for (const auto& c : cases)
    {
        KolvexAnimation::BoundCurveRecord record;
        // An assertion rather than an expectation, since the checks below would read a record that
        // was never filled.
        ASSERT_EQ(c.binds, Bind(binding, c.attribute, c.objectReference, nullptr, record)) << c.attribute;
        if (!c.binds)
            continue;
        // The generated key is the name's CRC key; the bound value names the property.
        EXPECT_EQ(ComputePropertyNameCRC(c.name), MaterialPropertyBindingWord::Key(record.attributeHash)) << c.attribute;
        // Back to unsigned before decoding: the float kind sets the top bit, so the stored index
        // is negative for "_Glossiness".
        const uint32_t word = uint32_t(record.propertyIndex);
        EXPECT_EQ(uint32_t(ID(c.name)), MaterialPropertyBindingWord::Key(word)) << c.attribute;
        EXPECT_EQ(c.kind, MaterialPropertyBindingWord::Kind(word)) << c.attribute;
        EXPECT_EQ(c.component, MaterialPropertyBindingWord::Component(word)) << c.attribute;
    }
}

TEST_F(RendererBindingTest, PropertyValuesGoToTheRendererAndReadFromItFirst)
{
    Shader* shader = MakeShader("Test/Animated", {{"_Glossiness", material_test::kFloat, 0.5f}, {"_Color", material_test::kColor, 0.25f}});
    // The first slot holds a material without the properties, so the reads below must pass over it
    // to the second one.
    Material* plain = Material::CreateMaterial(MakeShader("Test/Plain", {}), 0);
    Material* material = Material::CreateMaterial(shader, 0);
    Renderer* renderer = MakeRenderer({plain, material});
    RendererMaterialAnimationBinding binding;
    KolvexAnimation::BoundCurveRecord gloss, alpha, green, missing;
    ASSERT_TRUE(Bind(binding, "material._Glossiness", false, renderer, gloss));
    ASSERT_TRUE(Bind(binding, "material._Color.a", false, renderer, alpha));
    ASSERT_TRUE(Bind(binding, "material._Color.g", false, renderer, green));
    // Binds although no material has the property, because generating the binding registers the
    // name. The failure shows only as a read of 0.
    ASSERT_TRUE(Bind(binding, "material._Nothing.x", false, renderer, missing));

    // Before any write: the first material that has the property answers.
    EXPECT_EQ(0.5f, binding.GetFloatValue(gloss));
    EXPECT_EQ(0.25f, binding.GetFloatValue(green));
    EXPECT_EQ(0.0f, binding.GetFloatValue(missing));
    // Reading must not create a property sheet; only a write does.
    EXPECT_EQ(nullptr, renderer->GetPropertySheet());

    binding.SetFloatValue(gloss, 0.8f);
    binding.SetFloatValue(alpha, 0.6f);
    // From here the sheet answers before the materials, so the written 0.8 hides the shader's 0.5.
    EXPECT_EQ(0.8f, binding.GetFloatValue(gloss));
    EXPECT_EQ(0.6f, binding.GetFloatValue(alpha));
    // The colour entered the sheet from zero, with only its alpha written.
    EXPECT_EQ(0.0f, binding.GetFloatValue(green));
    EXPECT_EQ(0.5f, material->GetFloat(ID("_Glossiness"))) << "the shared material is untouched";
    ASSERT_NE(nullptr, renderer->GetPropertySheet());
    // Shows that the write also recomputed the sheet's hash.
    EXPECT_NE(0u, renderer->GetPropertySheet()->GetHash());
}

// Stands in for the global illumination module and keeps each call's renderer and colour at the
// same position in two lists. The renderer pointers are not owned.
class RecordingGlobalIllumination : public IEnlighten
{
public:
    void UpdateRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& color) override
    {
        renderers.push_back(&renderer);
        colors.push_back(color);
    }
    std::vector<Renderer*> renderers;
    std::vector<ColorRGBAf> colors;
};

// Writing the blue component of "_EmissionColor" hands the colour now in the renderer's
// sheet to global illumination, for renderers that take part in it.
TEST_F(RendererBindingTest, AnAnimatedEmissionColourReachesGlobalIlluminationOnItsBlueComponent)
{
    Shader* shader = MakeShader("Test/Emissive", {{"_EmissionColor", material_test::kColor, 0.0f}, {"_Color", material_test::kColor, 0.0f}});
    Material* material = Material::CreateMaterial(shader, 0);
    Renderer* lit = MakeRenderer({material});
    // Index 3 lies within the range that takes part. 0xFFFE, given to the other renderer, is the
    // first value above the limit of 0xFFFD.
    lit->SetLightmapIndex(3, 0);
    Renderer* outside = MakeRenderer({material});
    outside->SetLightmapIndex(0xFFFE, 0);
    RendererMaterialAnimationBinding binding;
    RecordingGlobalIllumination gi;
    SetIEnlighten(&gi);
    const struct
    {
        Renderer* renderer;
        const char* attribute;
        float value;
        // The total number of calls so far, not the calls of this row, so the order of the rows
        // matters. The last two rows keep it at 1: one writes the blue of another property, the
        // other a renderer outside global illumination.
        size_t callsAfter;
    } cases[] = {
        {lit, "material._EmissionColor.r", 0.5f, 0},
        {lit, "material._EmissionColor.g", 0.25f, 0},
        {lit, "material._EmissionColor.b", 0.75f, 1},
        {lit, "material._Color.b", 0.75f, 1},
        {outside, "material._EmissionColor.b", 0.75f, 1},
    };
    for (const auto& c : cases)
    {
        KolvexAnimation::BoundCurveRecord record;
        ASSERT_TRUE(Bind(binding, c.attribute, false, c.renderer, record)) << c.attribute;
        binding.SetFloatValue(record, c.value);
        EXPECT_EQ(c.callsAfter, gi.renderers.size()) << c.attribute;
    }
    ASSERT_EQ(1u, gi.renderers.size());
    EXPECT_EQ(lit, gi.renderers[0]);
    // Red and green were written by earlier rows and arrive with the blue write, which shows that
    // the colour is taken from the sheet and not from the single value.
    EXPECT_NEAR(0.5f, gi.colors[0].r, 1e-5f);
    EXPECT_NEAR(0.25f, gi.colors[0].g, 1e-5f);
    EXPECT_NEAR(0.75f, gi.colors[0].b, 1e-5f);

    // Without the global illumination module the write only reaches the sheet.
    SetIEnlighten(nullptr);
    KolvexAnimation::BoundCurveRecord blue;
    ASSERT_TRUE(Bind(binding, "material._EmissionColor.b", false, lit, blue));
    binding.SetFloatValue(blue, 0.125f);
    EXPECT_EQ(0.125f, binding.GetFloatValue(blue));
}

TEST_F(RendererBindingTest, SortingOrderRoundsHalfUpAndReceiveShadowsNeedsMoreThanAThousandth)
{
    // No materials are needed, as both properties belong to the renderer itself.
    Renderer* renderer = MakeRenderer({});
    RendererPropertyBinding binding;
    KolvexAnimation::BoundCurveRecord order, shadows;
    ASSERT_TRUE(Bind(binding, "m_SortingOrder", false, renderer, order));
    ASSERT_TRUE(Bind(binding, "m_ReceiveShadows", false, renderer, shadows));
    EXPECT_FALSE(Bind(binding, "m_SortingOrder", true, renderer, order));
    // Bound again because the refused attempt above reset the record.
    ASSERT_TRUE(Bind(binding, "m_SortingOrder", false, renderer, order));

    // Adding a half and rounding down takes 2.5 to 3 but -2.5 to -2. 40000 wraps to 40000 - 65536
    // = -25536, and 1e20 saturates to 2147483647, whose low 16 bits are all ones and read as -1.
    const struct
    {
        float value;
        int16_t order;
    } orders[] = {{2.5f, 3}, {-2.5f, -2}, {2.49f, 2}, {40000.0f, int16_t(-25536)}, {std::numeric_limits<float>::quiet_NaN(), 0}, {1e20f, -1}};
    for (const auto& c : orders)
    {
        binding.SetFloatValue(order, c.value);
        EXPECT_EQ(c.order, renderer->GetSortingOrder()) << c.value;
        // Reads back the stored order, not the curve's value: after writing 2.49 the getter gives
        // 2.
        EXPECT_EQ(float(c.order), binding.GetFloatValue(order));
    }
    // The threshold itself counts as off, and the sign plays no part, so -0.002 turns shadows on.
    // The getter then gives exactly 1 or 0, whatever was written.
    const struct
    {
        float value;
        bool receives;
    } flags[] = {{1.0f, true}, {0.0005f, false}, {-0.002f, true}, {0.001f, false}};
    for (const auto& c : flags)
    {
        binding.SetFloatValue(shadows, c.value);
        EXPECT_EQ(c.receives, renderer->GetReceiveShadows()) << c.value;
        EXPECT_EQ(c.receives ? 1.0f : 0.0f, binding.GetFloatValue(shadows));
    }
}
} // namespace
