/*
 * Writes float curves into material properties through a renderer and checks where each value
 * lands. The fixture registers a small renderer class, and its helper parses an attribute such as
 * "[1]._Color.b" into a BoundCurve aimed at the current renderer. The test then follows the first
 * write, which gives the renderer its own copy of the material, and later writes, which reuse that
 * copy. Curves of a plain kind go through the same function but need just an address.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/CurveSetBinding.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

using namespace kolvex;

namespace
{
class CurveTestRenderer : public Renderer
{
public:
    CurveTestRenderer(MemLabelId label, int creationMode) : Renderer(kRendererMesh, label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

class MaterialCurveWriteTest : public material_test::MaterialTest
{
protected:
    // Renderer is registered ahead of the test class, which names it as its base.
    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterRendererClass();
        RegisterObjectClass({&CurveTestRenderer::s_Type, Renderer::GetTypeStatic(), "CurveTestRenderer", "", "Core", 100041, sizeof(CurveTestRenderer),
                             &ProduceObjectOfType<CurveTestRenderer>});
    }
    // The renderer goes before the base fixture is torn down; the pointer is null when a test made
    // none.
    void TearDown() override
    {
        if (m_Renderer != nullptr)
            Object::DestroyPersistentAware(m_Renderer);
        MaterialTest::TearDown();
    }
    // Fills the bound curve by hand, without the registry. It copies m_Renderer as the target, so
    // the renderer must be created first. A failed parse is reported but does not stop the test.
    BoundCurve MaterialCurve(const char* attribute)
    {
        MaterialBinding material;
        EXPECT_TRUE(ParseMaterialBinding(attribute, material)) << attribute;
        BoundCurve bound;
        bound.kind = MaterialKindWord(material);
        bound.materialIndex = material.materialIndex;
        bound.target = m_Renderer;
        return bound;
    }
    Renderer* m_Renderer = nullptr;
};
} // namespace

TEST_F(MaterialCurveWriteTest, WritesGoToTheRenderersOwnCopyOfTheIndexedMaterial)
{
    Shader* shader = MakeShader("Test/Curves", {{"_Glossiness", material_test::kFloat, 0.5f}, {"_Color", material_test::kColor, 0.25f},
                                                {"_MainTex", material_test::kTexture, 0.0f}});
    Material* plain = Material::CreateMaterial(shader, 0);
    Material* shared = Material::CreateMaterial(shader, 0);
    shared->SetName("Shared");
    m_Renderer = NewObject<CurveTestRenderer>();
    m_Renderer->SetMaterialCount(2);
    // The instance ID comes first and the slot second.
    m_Renderer->SetMaterialID(plain->GetInstanceID(), 0);
    m_Renderer->SetMaterialID(shared->GetInstanceID(), 1);

    ASSERT_TRUE(WriteMaterialCurve(MaterialCurve("[1]._Glossiness"), 0.75f));
    // Slot 1 now holds a different ID, which is resolved to reach the copy.
    Material* copy = PPtr<Material>(m_Renderer->GetMaterialID(1)).Get();
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(shared, copy) << "the shared material is not written";
    EXPECT_EQ(std::string("Shared (Instance)"), copy->GetName());
    EXPECT_EQ(0.75f, copy->GetFloat(GetPropertyNameID("_Glossiness")));
    EXPECT_EQ(0.5f, shared->GetFloat(GetPropertyNameID("_Glossiness")));
    EXPECT_EQ(plain->GetInstanceID(), m_Renderer->GetMaterialID(0)) << "other slots keep their material";

    ASSERT_TRUE(WriteMaterialCurve(MaterialCurve("[1]._Color.b"), 0.125f));
    // Scale and offset share one vector, scale in x and y and offset in z and w, so the offset's y
    // is read back from w.
    ASSERT_TRUE(WriteMaterialCurve(MaterialCurve("[1]._MainTex.o.y"), 3.0f));
    EXPECT_EQ(copy->GetInstanceID(), m_Renderer->GetMaterialID(1)) << "one copy serves every write";
    EXPECT_EQ(0.125f, copy->GetColor(GetPropertyNameID("_Color")).b);
    EXPECT_EQ(3.0f, copy->GetTextureScaleAndOffset(GetPropertyNameID("_MainTex")).w);

    // Two materials give the slots 0 and 1, so 2 is the first index out of range.
    EXPECT_FALSE(WriteMaterialCurve(MaterialCurve("[2]._Glossiness"), 1.0f)) << "an index beyond the renderer's materials";
    BoundCurve unknown = MaterialCurve("_Glossiness");
    // Overwrites a kind that parsed properly, so the target and index stay valid and the kind
    // alone is refused.
    unknown.kind = 17;
    EXPECT_FALSE(WriteMaterialCurve(unknown, 1.0f)) << "an unknown kind";

    // Plain kinds are written as values and always succeed.
    float field = 0;
    // No target is set, as a plain kind is written straight to its address.
    BoundCurve plainField;
    plainField.kind = kBindFloat;
    plainField.address = &field;
    EXPECT_TRUE(WriteMaterialCurve(plainField, 2.0f));
    EXPECT_EQ(2.0f, field);
}
