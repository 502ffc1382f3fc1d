/*
 * Lays out short texts in a fixed-metrics test font and checks the vertices, sub-meshes, renderer
 * links and stored bytes that come out. The fixture installs a recording graphics device and a
 * shared font, and its helper builds an active game object around a text mesh. Tests then set
 * fields, call SetText to trigger the rebuild, and read the generated mesh back. Setting a field
 * rebuilds nothing by itself, so the order of assignments and SetText matters throughout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Modules/TextRendering/TextGenerationCache.h"
#include "Modules/TextRendering/TextLayoutTestFixture.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/StreamTransfer.h"

using namespace TextRendering;

namespace
{
class TextMeshTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterMeshClass();
        RegisterMeshRendererClass();
        RegisterFontClass();
        RegisterTextMeshClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        ResetGraphicsCaps();
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
        m_Font = NewObject<Font>();
        FillFixedTestFont(*m_Font);
        // With a pixel scale of 1 and a character size of 1, one layout unit is one font pixel, so
        // expected positions can be read straight from glyph sizes.
        m_Font->m_PixelScale = 1.0f;
    }
    void TearDown() override
    {
        // Stopping returns early when the test never started the module, and then clears nothing,
        // so the cache is cleared separately below.
        StopTextRenderingModule();
        ClearTextGenerationCache();
        // The text meshes refer to m_Font, so their game objects go before the font does. The
        // device is taken away after both.
        DestroyCreatedGameObjects();
        Object::DestroyPersistentAware(m_Font);
        GameObjectTest::TearDown();
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
    }
    // An active game object with a renderer and a text mesh in the fixed font.
    TextMesh* MakeTextMesh(bool withRenderer = true)
    {
        GameObject* gameObject = MakeGameObject("text");
        // Without a renderer, m_Renderer keeps pointing at the one from an earlier call.
        if (withRenderer)
            m_Renderer = Add<MeshRenderer>(gameObject);
        TextMesh* textMesh = Add<TextMesh>(gameObject);
        textMesh->ResetToDefaults();
        // Assigned after the reset, so that the reset cannot replace the test font.
        textMesh->m_Font = m_Font;
        gameObject->Activate();
        return textMesh;
    }
    static Vector3f Position(const Mesh& mesh, uint32_t vertex)
    {
        return *mesh.GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex).As<Vector3f>(vertex);
    }

    RecordingGfxDevice m_Device;
    Font* m_Font = nullptr;
    MeshRenderer* m_Renderer = nullptr;
};
} // namespace

TEST_F(TextMeshTest, TheAnchorPointIsTheLocalOriginAndTheSizeScalesEveryVertex)
{
    // The block's anchor point lands on the local origin. Anchor 4 is the centre of the 20 x 10
    // block, so the first corner is (0 - 10, 5 - 0) = (-10, 5). Character size 2 doubles that to
    // (-20, 10), while the z offset of 3 is added unscaled. Alignment 3 gives the same positions
    // as 0 for this single line.
    struct Case
    {
        int16_t anchor, alignment;
        float characterSize, offsetZ;
        Vector3f topLeft, bottomRight;  // of the first glyph, "a" of "ab" (a 20 x 10 block)
    };
    for (const Case& c : {Case{0, 0, 1.0f, 0.0f, Vector3f(0, 0, 0), Vector3f(10, -10, 0)},
                          Case{4, 1, 1.0f, 0.0f, Vector3f(-10, 5, 0), Vector3f(0, -5, 0)},
                          Case{4, 1, 2.0f, 3.0f, Vector3f(-20, 10, 3), Vector3f(0, -10, 3)},
                          Case{8, 2, 1.0f, 0.0f, Vector3f(-20, 10, 0), Vector3f(-10, 0, 0)},
                          Case{0, 3, 1.0f, 0.0f, Vector3f(0, 0, 0), Vector3f(10, -10, 0)}})
    {
        // A new object per case also repoints m_Renderer, so the last check compares with this
        // case's renderer.
        TextMesh* textMesh = MakeTextMesh();
        textMesh->m_Anchor = c.anchor;
        textMesh->m_Alignment = c.alignment;
        textMesh->m_CharacterSize = c.characterSize;
        textMesh->m_OffsetZ = c.offsetZ;
        // Comes after the fields, because this call rebuilds the mesh and picks them all up.
        textMesh->SetText("ab");
        Mesh* mesh = textMesh->GetGeneratedMesh();
        ASSERT_NE(nullptr, mesh);
        // Two glyphs with four vertices each. Within a quad, vertex 0 is the top left corner and
        // vertex 2 the bottom right.
        ASSERT_EQ(8u, mesh->GetVertexData().GetVertexCount());
        EXPECT_EQ(c.topLeft, Position(*mesh, 0)) << c.anchor << " " << c.alignment << " " << c.characterSize;
        EXPECT_EQ(c.bottomRight, Position(*mesh, 2)) << c.anchor << " " << c.alignment << " " << c.characterSize;
        EXPECT_EQ(mesh->GetInstanceID(), m_Renderer->GetMeshID());
    }
}

TEST_F(TextMeshTest, EachMaterialGetsASubMeshOfTwoTrianglesPerQuad)
{
    TextMesh* textMesh = MakeTextMesh();
    textMesh->SetText("ab<quad material=1 x=0>");
    Mesh* mesh = textMesh->GetGeneratedMesh();
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(2u, mesh->GetSubMeshCount());
    EXPECT_EQ(0u, mesh->GetSubMesh(0).firstByte);
    EXPECT_EQ(12u, mesh->GetSubMesh(0).indexCount);
    // The two glyph quads before it take 12 indices of 2 bytes, hence byte 24, and 2 x 4 vertices,
    // hence first vertex 8.
    EXPECT_EQ(24u, mesh->GetSubMesh(1).firstByte);
    EXPECT_EQ(6u, mesh->GetSubMesh(1).indexCount);
    EXPECT_EQ(8u, mesh->GetSubMesh(1).firstVertex);
    EXPECT_EQ(4u, mesh->GetSubMesh(1).vertexCount);
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh->GetSubMeshIndexPointer(1));
    ASSERT_NE(nullptr, indices);
    // Indices count from the start of the whole mesh, not from the sub-mesh's firstVertex: the
    // third quad owns vertices 8 to 11.
    EXPECT_EQ((std::vector<uint16_t>{9, 10, 8, 10, 11, 8}), std::vector<uint16_t>(indices, indices + 6));
}

TEST_F(TextMeshTest, OnlyANewTextRebuilds)
{
    TextMesh* textMesh = MakeTextMesh();
    textMesh->SetText("ab");
    Mesh* mesh = textMesh->GetGeneratedMesh();
    textMesh->m_CharacterSize = 2.0f;
    // The same text returns without a rebuild, so the new character size stays unseen and vertex 2
    // keeps its old place.
    textMesh->SetText("ab");
    EXPECT_EQ(Vector3f(10, -10, 0), Position(*mesh, 2));
    textMesh->SetText("ba");
    // The rebuild refilled the same Mesh object, so the pointer taken earlier still serves. The
    // size of 2 set before now shows: (10, -10) became (20, -20).
    EXPECT_EQ(Vector3f(20, -20, 0), Position(*mesh, 2));

    // A font atlas rebuild rebuilds every text mesh.
    StartTextRenderingModule();
    textMesh->m_CharacterSize = 1.0f;
    // Reaches the text mesh through the regenerate hook that the module start installed. No
    // SetText is needed for the new size to show.
    NotifyFontTexturesRebuilt();
    EXPECT_EQ(Vector3f(10, -10, 0), Position(*mesh, 2));
}

TEST_F(TextMeshTest, ALongTextIsCutAndTooManyVerticesEmptyTheMesh)
{
    TextMesh* textMesh = MakeTextMesh();
    LogCapture log;
    textMesh->SetText(core::string(std::string(16400, 'a').c_str()));
    EXPECT_EQ(1, log.Count("String too long for TextMesh (length 16400). Cutting off characters."));
    // The cut keeps 16383 letters of one quad each, which makes 65532 vertices, just inside the
    // limit of 65536.
    EXPECT_EQ(4u * 16383u, textMesh->GetGeneratedMesh()->GetVertexData().GetVertexCount());

    // Since the cut text stops short of the vertex limit, an entry made by hand goes past it:
    // 16385 quads x 4 = 65540 vertices.
    TextGenerationCacheEntry entry;
    entry.vertices.resize(65540);
    entry.quadsPerMaterial = {16385};
    Mesh* mesh = textMesh->GetGeneratedMesh();
    FillTextMeshGeometry(*mesh, entry, 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(1, log.Count("Text mesh generation is limited to 64K vertices!"));
    // The mesh held 65532 vertices before this call, so zero shows that old geometry is dropped
    // rather than kept.
    EXPECT_EQ(0u, mesh->GetVertexData().GetVertexCount());
    EXPECT_EQ(0u, mesh->GetSubMeshCount());

    // 65536 vertices still fit.
    entry.vertices.resize(65536);
    // 16384 quads x 4 = 65536 vertices, whose highest index, 65535, is the largest a 16-bit index
    // can hold.
    entry.quadsPerMaterial = {16384};
    FillTextMeshGeometry(*mesh, entry, 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(65536u, mesh->GetVertexData().GetVertexCount());
}

TEST_F(TextMeshTest, TheRendererGetsTheMeshAndAMissingFirstMaterialTheFontsDefault)
{
    // No material with this ID is created, because the test compares IDs alone.
    m_Font->m_DefaultMaterial = PPtr<Material>(4242);
    TextMesh* textMesh = MakeTextMesh();
    m_Renderer->SetMaterialCount(1);
    // No text has been set on this object. Applying to the renderer is enough for a generated mesh
    // to exist.
    textMesh->ApplyToRenderer();
    ASSERT_NE(nullptr, textMesh->GetGeneratedMesh());
    EXPECT_EQ(textMesh->GetGeneratedMesh()->GetInstanceID(), m_Renderer->GetMeshID());
    EXPECT_EQ(4242, m_Renderer->GetMaterialID(0));

    // Without material slots none is added; a renderer added later is told by the message.
    TextMesh* bare = MakeTextMesh(false);
    // The object was activated without a renderer, so the mesh can reach this one only through the
    // message sent next.
    MeshRenderer* late = Add<MeshRenderer>(bare->GetGameObject());
    bare->GetGameObject()->SendMessageToComponents(GetDidAddComponentMessage(), late);
    ASSERT_NE(nullptr, bare->GetGeneratedMesh());
    EXPECT_EQ(bare->GetGeneratedMesh()->GetInstanceID(), late->GetMeshID());
    EXPECT_EQ(0u, late->GetMaterialCount());

    // The generated mesh goes with its text mesh.
    const int32_t meshID = textMesh->GetGeneratedMesh()->GetInstanceID();
    // The mesh's ID was read beforehand, because the text mesh and mesh pointers dangle after this
    // call.
    DestroyGameObject(textMesh->GetGameObject());
    EXPECT_EQ(nullptr, Object::IDToPointer(meshID));
}

TEST_F(TextMeshTest, TheStoredFormKeepsEveryFieldWithTheTextPadded)
{
    TextMesh* source = MakeTextMesh();
    source->SetText("hello");
    // Every value set on the source differs from the member's initial value in the class, so a
    // field that the reader skips shows up in the copy.
    source->m_OffsetZ = 2.5f;
    source->m_CharacterSize = 3.0f;
    source->m_LineSpacing = 1.5f;
    source->m_Anchor = 7;
    source->m_Alignment = 2;
    source->m_TabSize = 8.0f;
    source->m_FontSize = 14;
    source->m_FontStyle = 3;
    source->m_RichText = false;
    source->m_Color = ColorRGBA32(1, 2, 3, 4);
    StreamWriteTransfer writer;
    source->WriteToStream(writer);
    const std::vector<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    // A little-endian 32-bit length of 5, the five letters, then three zero bytes that bring 4 + 5
    // up to 12, a multiple of four.
    const uint8_t text[] = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(text), std::end(text));
    ASSERT_NE(bytes.end(), at);
    float offsetZ = 0.0f;
    // The z offset follows the padding directly. It is copied out bytewise because a position in a
    // byte vector need not be aligned for a float.
    std::memcpy(&offsetZ, &*(at + sizeof(text)), 4);
    EXPECT_EQ(2.5f, offsetZ);

    TextMesh* copy = NewObject<TextMesh>();
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_EQ(core::string("hello"), copy->GetText());
    EXPECT_EQ(2.5f, copy->m_OffsetZ);
    EXPECT_EQ(3.0f, copy->m_CharacterSize);
    EXPECT_EQ(1.5f, copy->m_LineSpacing);
    EXPECT_EQ(7, copy->m_Anchor);
    EXPECT_EQ(2, copy->m_Alignment);
    EXPECT_EQ(8.0f, copy->m_TabSize);
    EXPECT_EQ(14, copy->m_FontSize);
    EXPECT_EQ(3, copy->m_FontStyle);
    EXPECT_FALSE(copy->m_RichText);
    EXPECT_EQ(m_Font->GetInstanceID(), copy->m_Font.GetInstanceID());
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), copy->m_Color);
    // The copy belongs to no game object, so the fixture's teardown would not destroy it.
    Object::DestroyPersistentAware(copy);
}
