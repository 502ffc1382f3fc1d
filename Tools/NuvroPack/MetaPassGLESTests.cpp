// The default bundle's lit shader ("Standard") drawn by the realtime GI's meta pass on a
// real OpenGL ES 3 device (Mesa's software rasteriser without a display), after the
// player's start-up over the bundle the build writes: a flat-coloured object whose
// realtime lightmap UVs cover the left half of its system's atlas reads back in its
// colour there, and the rest of the atlas stays empty. Skips without an EGL device.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GI/Enlighten/GIMetaPassRendering.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Tools/NuvroPack/BundleGraphicsTestFixture.h"

namespace
{
class MetaPassGLESTest : public BundleGraphicsTest
{
protected:
    void ReleaseBeforeEngineCleanup() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                Object::DestroyPersistentAware(object);
    }
    template<typename T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // A quad whose realtime lightmap UVs (texture coordinate 2) span x in [0, 0.5] and y
    // in [0, 1]; its own UVs span the whole main texture.
    Mesh* MakeLeftHalfQuad()
    {
        Mesh* mesh = Keep(NewObject<Mesh>());
        const uint32_t channels = 1u << kShaderChannelVertex | 1u << kShaderChannelTexCoord0 | 1u << kShaderChannelTexCoord2;
        mesh->ResizeVertices(4, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        VertexData& vertices = mesh->GetSharedMeshData().m_VertexData;
        const StrideIterator positions = vertices.GetChannelIterator(kShaderChannelVertex);
        const StrideIterator uvs = vertices.GetChannelIterator(kShaderChannelTexCoord0);
        const StrideIterator lightmapUVs = vertices.GetChannelIterator(kShaderChannelTexCoord2);
        const Vector2f corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (uint32_t v = 0; v < 4; ++v)
        {
            *positions.As<Vector3f>(v) = Vector3f(corners[v].x, corners[v].y, 0);
            *uvs.As<Vector2f>(v) = corners[v];
            *lightmapUVs.As<Vector2f>(v) = Vector2f(corners[v].x * 0.5f, corners[v].y);
        }
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        SubMesh subMesh;
        subMesh.indexCount = 6;
        subMesh.vertexCount = 4;
        mesh->SetIndexData(kMeshIndexFormat16, indices, 6, &subMesh, 1);
        mesh->RecalculateBounds();
        mesh->UploadMeshData(false);
        return mesh;
    }

    std::vector<int32_t> m_Objects;
};
} // namespace

TEST_F(MetaPassGLESTest, AFlatColouredObjectsAlbedoReadsBackAsItsColourWhereItsChartsLie)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    ASSERT_NE(mapper, nullptr);
    Shader* standard = mapper->FindShader("Standard");
    ASSERT_NE(standard, nullptr) << "the bundle has no built-in lit shader";
    Material* material = Keep(Material::CreateMaterial(standard, 0));
    ASSERT_GE(FindMetaPass(material), 0) << "the lit shader has a meta pass";
    material->SetColor(GetPropertyNameID("_Color"), ColorRGBAf(0.8f, 0.4f, 0.2f, 1.0f));
    MeshRenderer* renderer = Keep(NewObject<MeshRenderer>());
    renderer->SetMesh(MakeLeftHalfQuad()->GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterialID(material->GetInstanceID(), 0);
    MetaPassObject object;
    object.rendererInstanceID = renderer->GetInstanceID();

    constexpr int kSize = 8;
    std::vector<uint8_t> albedo(size_t(kSize) * kSize * 4, 0xCD);
    ASSERT_TRUE(RenderGIAlbedo(kSize, kSize, &object, 1, albedo.data(), 0, 0, kMetaPassOutputAlbedo, false, nullptr, 1.0f));
    int wrong = 0;
    std::string first;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* texel = albedo.data() + (size_t(y) * kSize + size_t(x)) * 4;
            const bool covered = x < kSize / 2;
            const int want[4] = {covered ? 204 : 0, covered ? 102 : 0, covered ? 51 : 0, covered ? 255 : 0};
            bool same = true;
            for (int c = 0; c < 4; ++c)
                same = same && std::abs(int(texel[c]) - want[c]) <= 2;
            if (!same && wrong++ == 0)
                first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(texel[0]) + " " + std::to_string(texel[1]) + " " +
                        std::to_string(texel[2]) + " " + std::to_string(texel[3]);
        }
    EXPECT_EQ(wrong, 0) << "first wrong texel " << first;

    // Dilated once and halved for the kit: the covered half keeps its colour.
    std::vector<uint8_t> halved(size_t(kSize / 2) * (kSize / 2) * 4, 0xCD);
    ASSERT_TRUE(RenderGIAlbedo(kSize, kSize, &object, 1, halved.data(), 1, 1, kMetaPassOutputAlbedo, true, nullptr, 1.0f));
    for (int y = 0; y < kSize / 2; ++y)
    {
        const uint8_t* texel = halved.data() + size_t(y) * (kSize / 2) * 4;
        EXPECT_NEAR(texel[0], 204, 2) << y;
        EXPECT_NEAR(texel[3], 255, 2) << y;
        EXPECT_EQ(texel[(kSize / 2 - 1) * 4 + 3], 0) << "the far column stays empty, row " << y;
    }
}
