/*
 * Checks the blend-shape binding against renderers and meshes built by the skinned mesh fixture.
 * RigWithChannels gives a rig chosen channel names, and Resolve runs GenerateBinding and then
 * GetBoundValue, the second step needing the hash from the first. The first test follows names
 * across a mesh swap and then writes a weight through a record; the second turns serialized weight
 * paths back into curve attributes.
 */
#include "Runtime/Graphics/Mesh/BlendshapePropertyBinding.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshTestSupport.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
class BlendshapePropertyBindingTest : public SkinnedMeshRendererTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base fixture's classes go in first; MeshRenderer is added because the second test
        // needs a renderer that is not skinned.
        SkinnedMeshRendererTest::RegisterMoreTestClasses();
        RegisterMeshRendererClass();
    }
    // A rig whose blend-shape channels carry these names (and their hashes), in order.
    Mesh* RigWithChannels(std::initializer_list<const char*> names)
    {
        Mesh* rig = MakeRig();
        std::vector<MeshBlendShapeChannel>& channels = rig->GetBlendShapes().channels;
        // A copy, not a reference: clear() below destroys the original. It is the template for
        // each new channel, so the rig must come with at least one.
        const MeshBlendShapeChannel first = channels[0];
        channels.clear();
        for (const char* name : names)
        {
            MeshBlendShapeChannel channel = first;
            channel.name = name;
            channel.nameHash = CRC32::ComputeText(name);
            channels.push_back(channel);
        }
        return rig;
    }
    // Takes both binding steps with a fresh record, so nothing from an earlier resolution can
    // carry over to the next mesh.
    int32_t Resolve(Object* target, const char* attribute)
    {
        KolvexAnimation::BoundCurveRecord record;
        if (!m_Binding.GenerateBinding(attribute, false, record))
            return -2;
        int32_t index = -1;
        return m_Binding.GetBoundValue(target, record, index) == GetCoreValueType("float") ? index : -1;
    }

    BlendshapePropertyBinding m_Binding;
};
} // namespace

TEST_F(BlendshapePropertyBindingTest, AChannelIsFoundByNameInTheRenderersCurrentMesh)
{
    // The unnamed third channel is what the bare prefix resolves to; the second rig has no such
    // channel and so leaves it unbound.
    Mesh* first = RigWithChannels({"Smile", "Blink", ""});
    Mesh* swapped = RigWithChannels({"Blink", "Frown", "Smile"});
    SkinnedMeshRenderer* renderer = MakeFigure(first).renderer;
    const struct
    {
        const char* attribute;
        int32_t before, after; // -1 unbound, -2 refused by name
    } cases[] = {
        {"blendShape.Smile", 0, 2},
        {"blendShape.Blink", 1, 0},
        {"blendShape.Frown", -1, 1},
        {"blendShape.", 2, -1},
        {"blendshape.Smile", -2, -2},
        {"Smile", -2, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.before, Resolve(renderer, c.attribute)) << c.attribute;
    renderer->SetMesh(swapped);
    for (const auto& c : cases)
        EXPECT_EQ(c.after, Resolve(renderer, c.attribute)) << c.attribute << " after the swap";

    KolvexAnimation::BoundCurveRecord refused;
    EXPECT_FALSE(m_Binding.GenerateBinding("blendShape.Smile", true, refused)) << "object-reference curves";

    KolvexAnimation::BoundCurveRecord record;
    ASSERT_TRUE(m_Binding.GenerateBinding("blendShape.Frown", false, record));
    int32_t index = -1;
    ASSERT_NE(nullptr, m_Binding.GetBoundValue(renderer, record, index));
    // GenerateBinding fills in only the hash, so the index and the target are set by hand before
    // the record can read or write a weight.
    record.propertyIndex = index;
    record.target = renderer;
    m_Binding.SetFloatValue(record, 40.0f);
    EXPECT_EQ(40.0f, renderer->GetBlendShapeWeight(1));
    EXPECT_EQ(40.0f, m_Binding.GetFloatValue(record));
    EXPECT_EQ("m_BlendShapeWeights.Array.data[1]", m_Binding.GetSerializedPropertyName(record));
}

TEST_F(BlendshapePropertyBindingTest, AWeightPathMapsToTheChannelNameOnSkinnedRenderersOnly)
{
    SkinnedMeshRenderer* skinned = MakeFigure(RigWithChannels({"A", "B", "Third"})).renderer;
    GameObject* plain = MakeGameObject("plain");
    MeshRenderer* meshRenderer = Add<MeshRenderer>(plain);
    // With three channels, index 2 is the last valid one and 3 is one past the end; the plain
    // renderer fails on its class although its path is well formed.
    const struct
    {
        Object* target;
        const char* path;
        const char* attribute;
    } cases[] = {
        {skinned, "m_BlendShapeWeights.Array.data[2]", "blendShape.Third"},
        {skinned, "m_BlendShapeWeights.Array.data[0]", "blendShape.A"},
        {skinned, "m_BlendShapeWeights.Array.data[3]", ""},
        {skinned, "m_BlendShapeWeights.Array.data[-1]", "blendShape."},
        {skinned, "m_Materials.Array.data[0]", ""},
        {meshRenderer, "m_BlendShapeWeights.Array.data[2]", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.attribute, BlendshapePropertyBinding::GetCurveAttributeForPropertyPath(c.target, c.path)) << c.path;
}
