/*
 * Runs the mesh system against a device that logs draws and world matrices, and compares the logs
 * with the expected sub-meshes and transform types. The fixture builds an effect asset with four
 * expressions and a mesh of three sub-meshes; a test adds a system description, calls Build to
 * create the system, changes values through SetWord or SetTransform, and then draws. Because
 * values are read at each use, one built system serves several cases in a loop.
 */
#include "Modules/VFX/Public/VFXMeshSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/VFXSystemOwnerFixture.h"
#include "Modules/VFX/VFXTestMesh.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
// Forwards to the recording device and keeps two more logs. The first index byte of a range tells
// which sub-mesh was drawn, and the transform type tells whether the winding was flipped.
class MeshDrawDevice : public RecordingGfxDevice
{
public:
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        RecordingGfxDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        for (int i = 0; i < rangeCount; ++i)
            firstIndexBytes.push_back(ranges[i].firstIndexByte);
    }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) override
    {
        RecordingGfxDevice::SetWorldMatrixAndType(matrix, transformType);
        transformTypes.push_back(transformType);
    }
    std::vector<uint32_t> firstIndexBytes;
    std::vector<int> transformTypes;
};

// Expressions of the effect: 0 the mesh, 1 the transform, 2 the sub-mesh mask, 3 a float
// the outputs hand to their materials.
class VFXMeshSystemTest : public material_test::MaterialTest
{
protected:
    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterVisualEffectAssetClass();
        RegisterMeshClass();
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        ResetGraphicsCaps();
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
        m_Asset = NewObject<VisualEffectAsset>();
        dynamic_array<VFXExpression>& expressions = m_Asset->GetInfos().m_Expressions.m_Expressions;
        // The second argument is the word offset of the value: the mesh pointer takes words 0 and
        // 1, the matrix words 2 to 17, the mask word 18 and the float word 19. SetWord and
        // SetTransform write by these offsets, whereas the mappings in AddSystem and AddOutput use
        // the expression numbers 0 to 3.
        expressions.push_back(MakeVFXExpression(1, 0, 0, 0, 0, VFXValueType::kMesh));
        expressions.push_back(MakeVFXExpression(1, 2, 0, 0, 0, VFXValueType::kMatrix4x4f));
        expressions.push_back(MakeVFXExpression(1, 18, 0, 0, 0, VFXValueType::kUint));
        expressions.push_back(MakeVFXExpression(1, 19, 0, 0, 0, VFXValueType::kFloat));
        m_Mesh = MakeVFXTestMesh(3);
    }
    void TearDown() override
    {
        // The system refers to the owner and the owner was built on the asset, so they are
        // released in the reverse order of their creation.
        m_System.reset();
        m_Owner.reset();
        Object::DestroyPersistentAware(m_Asset);
        Object::DestroyPersistentAware(m_Mesh);
        MaterialTest::TearDown();
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
        FastPropertyName::CleanupRegistry();
    }

    // The returned reference points into the task array, so it holds only until another output is
    // added and the array may move.
    VFXTaskDesc& AddOutput(VFXSystemDesc& system, Shader* shader, int32_t sortPriority)
    {
        VFXTaskDesc& task = system.tasks.emplace_back();
        // The mesh system's Validate looks at the kind bits alone, so the low bits do not matter
        // to it.
        task.type = kVFXTaskOutputKind | 2;
        task.processor = shader;
        task.params.push_back(MakeVFXMapping("sortPriority", sortPriority));
        // Expression 3 is the float at word 19, which Build sets to 0.25.
        task.values.push_back(MakeVFXMapping("tint", 3));
        return task;
    }
    // A mesh system with two outputs; withMask maps the sub-mesh mask value.
    VFXSystemDesc& AddSystem(bool withMask)
    {
        VFXSystemDesc& system = m_Asset->GetSystems().emplace_back();
        system.type = kVFXSystemMesh;
        system.values.push_back(MakeVFXMapping("mesh", 0));
        system.values.push_back(MakeVFXMapping("transform", 1));
        if (withMask)
            system.values.push_back(MakeVFXMapping("subMeshMask", 2));
        AddOutput(system, MakeShader("first", {}), 3);
        AddOutput(system, MakeShader("second", {}), -1);
        return system;
    }
    // The values live in the owner, so they can be written only once it exists. The mesh, an
    // identity transform and a full mask are the defaults that tests start from. The result is
    // null when the description is refused; otherwise the fixture keeps ownership and the pointer
    // lasts until the next Build or TearDown.
    VFXMeshSystem* Build()
    {
        m_Owner = std::make_unique<VFXSystemOwnerFixture>(*m_Asset);
        m_Owner->GetValues().SetObject(0, m_Mesh->GetInstanceID());
        SetTransform(Matrix4x4f::identity);
        SetWord(18, 0xFFFFFFFFu);
        SetWord(19, VFXFloatBits(0.25f));
        m_System.reset(VFXSystem::Create(*m_Owner, 0));
        return static_cast<VFXMeshSystem*>(m_System.get());
    }
    void SetWord(int32_t valueIndex, uint32_t word) { *m_Owner->GetValues().GetWords(valueIndex, 1) = word; }
    void SetTransform(const Matrix4x4f& transform) { std::memcpy(m_Owner->GetValues().GetWords(2, 16), transform.GetPtr(), 64); }
    // The first index byte of every sub-mesh drawn through the system's render callback.
    std::vector<uint32_t> Draw(VFXMeshSystem& system)
    {
        m_Device.firstIndexBytes.clear();
        const VFXRenderCallback callback = system.GetRenderCallback(nullptr, 0);
        if (callback.draw != nullptr)
            callback.draw(callback.arguments, 1u << kShaderChannelVertex);
        return m_Device.firstIndexBytes;
    }

    MeshDrawDevice m_Device;
    VisualEffectAsset* m_Asset = nullptr;
    Mesh* m_Mesh = nullptr;
    std::unique_ptr<VFXSystemOwnerFixture> m_Owner;
    std::unique_ptr<VFXSystem> m_System;
};

TEST_F(VFXMeshSystemTest, EveryOutputIsARenderItemWithItsOwnMaterialAndPriority)
{
    AddSystem(false);
    VFXMeshSystem* system = Build();
    ASSERT_NE(nullptr, system);
    dynamic_array<VFXRenderItem> items(kMemTempAlloc);
    system->CollectRenderItems(items);
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(3, items[0].sortPriority);
    EXPECT_EQ(-1, items[1].sortPriority);
    ASSERT_NE(nullptr, items[0].material);
    ASSERT_NE(nullptr, items[1].material);
    EXPECT_STREQ("first", items[0].material->GetShader()->GetName());
    EXPECT_STREQ("second", items[1].material->GetShader()->GetName());
    EXPECT_EQ(1u, items[1].taskIndex);

    // Without a mask value every sub-mesh is drawn, for each output alike.
    EXPECT_EQ((std::vector<uint32_t>{0, 6, 12}), Draw(*system));
    // Drawing again must give the same three sub-meshes, which start 6 bytes apart in the index
    // buffer.
    EXPECT_EQ((std::vector<uint32_t>{0, 6, 12}), Draw(*system));
}

TEST_F(VFXMeshSystemTest, TheMaskSelectsSubMeshesAndNoMeshOrAnEmptyMaskDrawsNothing)
{
    AddSystem(true);
    VFXMeshSystem* system = Build();
    ASSERT_NE(nullptr, system);
    // Mask 0b10 picks sub-mesh 1 at byte 6, and 0b101 picks sub-meshes 0 and 2 at bytes 0 and 12.
    // 0xFFFFFFF8 has bits from 3 upwards only, beyond the three sub-meshes, so a callback exists
    // but draws nothing.
    const struct
    {
        uint32_t mask;
        std::vector<uint32_t> drawn;
    } cases[] = {{0b10, {6}}, {0b101, {0, 12}}, {0xFFFFFFF8u, {}}, {0, {}}};
    for (const auto& c : cases)
    {
        SetWord(18, c.mask);
        EXPECT_EQ(c.drawn, Draw(*system)) << c.mask;
    }
    // The mask is still 0 from the last case of the loop.
    EXPECT_EQ(nullptr, system->GetRenderCallback(nullptr, 0).draw) << "a mask of 0";

    // The full mask is put back so that the missing mesh is the sole reason for the empty
    // callback.
    SetWord(18, 0xFFFFFFFFu);
    m_Owner->GetValues().SetObject(0, 0);
    EXPECT_EQ(nullptr, system->GetRenderCallback(nullptr, 0).draw) << "no mesh";
    VFXBounds bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    system->EncapsulateBounds(bounds);
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.min) << "bounds untouched without a mesh";
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.max);
}

TEST_F(VFXMeshSystemTest, ANegativeDeterminantFlipsTheWindingAndBoundsFollowTheTransform)
{
    AddSystem(false);
    VFXMeshSystem* system = Build();
    ASSERT_NE(nullptr, system);
    Matrix4x4f deviceWorld = Matrix4x4f::identity;
    deviceWorld.SetTranslate(Vector3f(5, 0, 0));
    // The type follows the sign of the product of the scales: 1 and 1 for the first and third
    // case, -1 and -8 for the second and fourth.
    const struct
    {
        Vector3f scale;
        int type;
    } cases[] = {{{1, 1, 1}, 2}, {{-1, 1, 1}, 4}, {{-1, -1, 1}, 2}, {{2, 2, -2}, 4}};
    for (const auto& c : cases)
    {
        // DrawMesh leaves its product behind as the device's world matrix, so the matrix is set
        // again for each case; otherwise the scales would pile up.
        m_Device.SetWorldMatrix(deviceWorld);
        Matrix4x4f transform = Matrix4x4f::identity;
        transform.SetScale(c.scale);
        SetTransform(transform);
        m_Device.transformTypes.clear();
        Draw(*system);
        ASSERT_EQ(1u, m_Device.transformTypes.size());
        EXPECT_EQ(c.type, m_Device.transformTypes[0]) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_EQ(5.0f, m_Device.GetWorldMatrix().GetPosition().x) << "the device's world matrix applies first";
    }

    Matrix4x4f transform = Matrix4x4f::identity;
    transform.SetTranslate(Vector3f(0, 10, 0));
    // This scales x by -2 and leaves the translation of 10 along y, so the largest x of the mesh
    // becomes the smallest of the box. The upper y of 12 is 10 plus the mesh's 2, and the lower y
    // stays 0 because the box starts at the origin and can only grow.
    transform.Get(0, 0) = -2.0f;
    SetTransform(transform);
    VFXBounds bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    system->EncapsulateBounds(bounds);
    EXPECT_EQ(Vector3f(-2, 0, 0), bounds.min);
    EXPECT_EQ(Vector3f(2, 12, 4), bounds.max);
}

TEST_F(VFXMeshSystemTest, MaterialsTakeTheTaskValuesOnlyOnFramesThatAreNotCulled)
{
    AddSystem(false);
    VFXMeshSystem* system = Build();
    ASSERT_NE(nullptr, system);
    VFXCommandList update;
    VFXCommandList render;
    VFXFrameData frame = m_Owner->Frame(0.1f);
    frame.culled = true;
    system->Update(frame, update, render);
    EXPECT_EQ(0u, update.GetCommandCount());

    frame.culled = false;
    system->Update(frame, update, render);
    ASSERT_EQ(2u, update.GetCommandCount());
    // Both set-ups go to the update list under step 100; nothing reaches the render list.
    EXPECT_EQ(100u, update.GetEntry(0).key);
    EXPECT_EQ(0u, render.GetCommandCount());
    update.Sort();
    // The materials get their values when the list executes, not when Update records it. The float
    // was stored as its bit pattern in word 19 and must come back as 0.25.
    update.Execute();
    for (Material* material : system->GetMaterials())
        EXPECT_EQ(0.25f, material->GetFloat(GetPropertyNameID("tint")));
}

TEST_F(VFXMeshSystemTest, DescriptionsThatCannotDrawMakeNoSystem)
{
    Shader* shader = MakeShader("output", {});
    // Each case spoils one thing in a description that would otherwise be accepted, so a null
    // result comes from that edit. The transform is the second entry of the values, hence position
    // 1 in the first two edits.
    const struct
    {
        const char* what;
        void (*edit)(VFXSystemDesc&, Shader*);
    } cases[] = {
        {"no transform", [](VFXSystemDesc& s, Shader*) { s.values.erase(s.values.begin() + 1); }},
        {"unmapped transform", [](VFXSystemDesc& s, Shader*) { s.values[1].index = -1; }},
        {"no tasks", [](VFXSystemDesc& s, Shader*) { s.tasks.clear(); }},
        {"a task that is not an output", [](VFXSystemDesc& s, Shader*) { s.tasks[1].type = 0x20000000; }},
        {"an output without a shader", [](VFXSystemDesc& s, Shader*) { s.tasks[0].processor = nullptr; }},
    };
    for (const auto& c : cases)
    {
        // Build creates system 0, so the description of the previous case has to go first.
        m_Asset->GetSystems().clear();
        c.edit(AddSystem(false), shader);
        EXPECT_EQ(nullptr, Build()) << c.what;
    }
}
} // namespace
