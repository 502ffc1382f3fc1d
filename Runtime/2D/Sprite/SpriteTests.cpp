// The sprite asset: its bounds, its users' notifications, its ids, its binding to an
// atlas, its stored form and its render record's copy-on-write mesh and coordinates.

#include "Runtime/2D/Sprite/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/2D/Sprite/SpriteTestFixture.h"
#include "Runtime/2D/Sprite/SpriteTextureOutline.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteOutlineTracing.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// Several users write their numbers into the same two lists, so the order of the entries is the
// order in which the sprite called them. The lists are held by reference and must outlive the
// users.
struct CountingUser : SpriteUser
{
    void OnSpriteDestroyed() override { destroyed.push_back(name); }
    void OnSpriteChanged() override { changed.push_back(name); }
    int name = 0;
    std::vector<int>& destroyed;
    std::vector<int>& changed;
    CountingUser(int n, std::vector<int>& d, std::vector<int>& c) : name(n), destroyed(d), changed(c) {}
};

// Gives the mesh of a record the given positions (channel 0 only).
void SetPositions(SpriteRenderRecord& record, const std::vector<Vector2f>& positions)
{
    // The writable mesh belongs to the record alone, so a mesh that someone else still holds is
    // replaced by a copy before it is resized here. The call also takes a reference, which the
    // release at the end gives back.
    SharedMeshData* mesh = record.AcquireWritableMesh();
    mesh->m_VertexData.Resize(static_cast<uint32_t>(positions.size()), 1u << kShaderChannelVertex, 0, DefaultStreamsLayout, DefaultChannelsLayout);
    StrideIterator out = mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex);
    for (uint32_t i = 0; i < positions.size(); ++i)
    {
        out.As<float>(i)[0] = positions[i].x;
        out.As<float>(i)[1] = positions[i].y;
        out.As<float>(i)[2] = 0;
    }
    // Brings the mesh's drawing view in line with the vertex data just written, before the
    // reference is given back.
    mesh->RefreshView();
    mesh->Release();
}

// Gives the mesh of a record 16-bit indices.
void SetIndices(SpriteRenderRecord& record, const std::vector<uint16_t>& indices)
{
    // The index format is left as it is, so the mesh has to be in the 16-bit format already. No
    // sub-mesh is added either; a test that needs one adds it itself.
    SharedMeshData* mesh = record.AcquireWritableMesh();
    mesh->m_IndexBuffer.resize_initialized(indices.size() * 2, 0);
    std::memcpy(mesh->m_IndexBuffer.data(), indices.data(), indices.size() * 2);
    mesh->Release();
}

// Reads two floats from channel 4, so the mesh must have that channel in the float format by the
// time this is called.
Vector2f UVOf(const SpriteRenderRecord& record, uint32_t vertex)
{
    const StrideIterator uvs = record.GetMesh().m_VertexData.GetChannelIterator(kShaderChannelTexCoord0);
    return Vector2f(uvs.As<float>(vertex)[0], uvs.As<float>(vertex)[1]);
}

TEST_F(SpriteTest, ANewSpriteHasItsDefaultsAndBoundsFollowSizeOffsetFlipAndPivot)
{
    Sprite* fresh = Make<Sprite>();
    EXPECT_EQ(100.0f, fresh->GetPixelsPerUnit());
    EXPECT_EQ(0.0f, fresh->GetRect().width);
    EXPECT_EQ(0.0f, fresh->GetNormalizedPivot().x);
    EXPECT_TRUE(fresh->GetAtlasTags().empty());
    EXPECT_EQ(0u, fresh->GetSpriteID());

    struct Row
    {
        Vector2f offset, pivot;
        bool flipX, flipY, symmetric;
        Vector3f center, extent;
    };
    // The sprite is 100 x 50 pixels at 100 pixels per unit, so its half extents are 0.5 and 0.25.
    // An offset of (10, -20) moves the centre by its negative in units, to (-0.1, 0.2), and each
    // flip negates its own axis. In the symmetric rows the half extent is the larger distance from
    // the pivot to an edge: pivot x 0.25 gives 0.75 of the width of 1, and pivot (0, 1) gives the
    // full 1.0 and 0.5.
    const Row rows[] = {
        {{0, 0}, {0.5f, 0.5f}, false, false, false, {0, 0, 0}, {0.5f, 0.25f, 0.1f}},
        {{10, -20}, {0.5f, 0.5f}, false, false, false, {-0.1f, 0.2f, 0}, {0.5f, 0.25f, 0.1f}},
        {{10, -20}, {0.5f, 0.5f}, true, false, false, {0.1f, 0.2f, 0}, {0.5f, 0.25f, 0.1f}},
        {{10, -20}, {0.5f, 0.5f}, true, true, false, {0.1f, -0.2f, 0}, {0.5f, 0.25f, 0.1f}},
        // Pivot-symmetric: no shift, the box grows with the pivot's distance from the centre.
        {{10, -20}, {0.0f, 1.0f}, true, false, true, {0, 0, 0}, {1.0f, 0.5f, 0.1f}},
        {{0, 0}, {0.25f, 0.5f}, false, false, true, {0, 0, 0}, {0.75f, 0.25f, 0.1f}},
    };
    Sprite* sprite = MakeSprite(100, 50);
    for (const Row& row : rows)
    {
        // One sprite serves all rows, so its bounds have to follow the stored values as they are
        // at each call.
        sprite->GetStored().m_Offset = row.offset;
        sprite->GetStored().m_Pivot = row.pivot;
        const AABB box = sprite->GetBounds(row.flipX, row.flipY, row.symmetric);
        EXPECT_NEAR(row.center.x, box.m_Center.x, 1e-6f);
        EXPECT_NEAR(row.center.y, box.m_Center.y, 1e-6f);
        EXPECT_EQ(0.0f, box.m_Center.z);
        EXPECT_NEAR(row.extent.x, box.m_Extent.x, 1e-6f);
        EXPECT_NEAR(row.extent.y, box.m_Extent.y, 1e-6f);
        EXPECT_NEAR(row.extent.z, box.m_Extent.z, 1e-6f);
    }
}

TEST_F(SpriteTest, PaddingIsTheRectangleLessTheTextureRectangleAndUVsWithoutATextureAreTheUnitSquare)
{
    Sprite* sprite = MakeSprite(100, 50);
    sprite->GetRenderRecord().textureRect = Rectf(0, 0, 100, 50);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), sprite->GetPadding());
    // Of the 100 x 50 rectangle the texture rectangle covers 80 x 45, set in by (5, 2). That
    // leaves 5 at the left, 2 at the bottom, 100 - 80 - 5 = 15 at the right and 50 - 45 - 2 = 3 at
    // the top. The position (30, 40) in the texture plays no part.
    sprite->GetRenderRecord().textureRect = Rectf(30, 40, 80, 45);
    sprite->GetRenderRecord().textureRectOffset = Vector2f(5, 2);
    EXPECT_EQ(Vector4f(5, 2, 15, 3), sprite->GetPadding());
    EXPECT_EQ(Vector4f(0, 0, 1, 1), sprite->GetOuterUVs());
    EXPECT_EQ(Vector4f(0, 0, 1, 1), sprite->GetInnerUVs());
}

TEST_F(SpriteTest, DestroyingTellsEachUserOnceInLinkOrderAndLeavesNoneLinked)
{
    std::vector<int> destroyed, changed;
    CountingUser a(1, destroyed, changed), b(2, destroyed, changed), c(3, destroyed, changed);
    Sprite* sprite = MakeSprite(10, 10);
    sprite->AddSpriteUser(a);
    sprite->AddSpriteUser(b);
    sprite->AddSpriteUser(c);
    sprite->AddSpriteUser(a); // linking again moves it last
    // The expected order 2, 3, 1 shows two things at once: user 1 went to the end when it was
    // linked again, and it is called once although it was linked twice.
    sprite->TellUsersOfChange();
    EXPECT_EQ((std::vector<int>{2, 3, 1}), changed);

    Object::DestroyPersistentAware(sprite);
    EXPECT_EQ((std::vector<int>{2, 3, 1}), destroyed);
}

TEST_F(SpriteTest, IdsComeFromTheSharedPoolAreKeptOverAReloadAndTheLastReturnedIsReusedFirst)
{
    Sprite* first = MakeSprite(1, 1);
    // The id is given when the sprite is loaded, so the tests call OnLoaded themselves. A second
    // call on the same sprite stands for a reload and must not take another id.
    first->OnLoaded(0);
    const uint32_t id = first->GetSpriteID();
    EXPECT_NE(0u, id);
    // An id is never 0 once the sprite is loaded, 0 being what a fresh sprite reports, and it fits
    // into 24 bits.
    EXPECT_LE(id, 0xFFFFFFu);
    first->OnLoaded(0);
    EXPECT_EQ(id, first->GetSpriteID());

    Sprite* second = MakeSprite(1, 1);
    second->OnLoaded(0);
    EXPECT_NE(id, second->GetSpriteID());
    EXPECT_EQ(second->GetSpriteID(), second->GetRuntimeID());
    // Destroying the sprite returns its id to the pool, and the next sprite to be loaded receives
    // that same id.
    Object::DestroyPersistentAware(first);
    Sprite* third = MakeSprite(1, 1);
    third->OnLoaded(0);
    EXPECT_EQ(id, third->GetSpriteID());
}

TEST_F(SpriteTest, TwoSpritesOfOneAtlasEntryTakeItsFieldsButKeepTheirOwnMeshes)
{
    SpriteAtlas* atlas = Make<SpriteAtlas>();
    SpriteRenderDataKey key;
    // The entry is found by both parts of the key. The sprites below store the same two numbers, 7
    // in the first word of the GUID and 99 as the integer.
    key.guid[0] = 7;
    key.localIdentifier = 99;
    SpriteAtlasData data;
    data.textureRect = Rectf(8, 16, 32, 64);
    data.textureRectOffset = Vector2f(1, 2);
    data.uvTransform = Vector4f(100, 8, 100, 16);
    data.downscaleMultiplier = 0.5f;
    data.settingsRaw = kSpriteSettingsPacked;
    atlas->AddPackedSprite(0, key, data);

    Sprite* sprites[2] = {MakeSprite(32, 64), MakeSprite(32, 64)};
    for (Sprite* sprite : sprites)
    {
        sprite->GetStored().m_RenderDataKeyGUID.data[0] = 7;
        sprite->GetStored().m_RenderDataKeyID = 99;
        // Both flags are cleared first, so that finding them set afterwards proves that the
        // binding to the atlas did it. New texture fields make the old coordinates and the
        // uploaded copy stale.
        sprite->GetRenderRecord().uvDirty = 0;
        sprite->GetRenderRecord().uploadDirty = 0;
        sprite->SetSpriteAtlas(atlas);
        EXPECT_EQ(atlas, sprite->GetSpriteAtlas());
        EXPECT_EQ(Rectf(8, 16, 32, 64), sprite->GetRenderRecord().textureRect);
        EXPECT_EQ(0.5f, sprite->GetRenderRecord().downscaleMultiplier);
        EXPECT_EQ(kSpriteSettingsPacked, sprite->GetRenderRecord().settingsRaw);
        EXPECT_EQ(1, sprite->GetRenderRecord().uvDirty);
        EXPECT_EQ(1, sprite->GetRenderRecord().uploadDirty);
    }
    // The entry was added without any mesh of its own, and sharing its fields must not make the
    // sprites share one either.
    EXPECT_NE(sprites[0]->GetMeshData(), sprites[1]->GetMeshData());

    // A key differing only in the integer finds nothing: the sprite keeps its own data.
    Sprite* other = MakeSprite(32, 64);
    // The GUID matches and the integer is one off, so a lookup by the GUID alone would wrongly
    // find the entry here.
    other->GetStored().m_RenderDataKeyGUID.data[0] = 7;
    other->GetStored().m_RenderDataKeyID = 98;
    other->SetSpriteAtlas(atlas);
    EXPECT_EQ(Rectf(), other->GetRenderRecord().textureRect);
}

TEST_F(SpriteTest, MakingTheMeshUniqueLeavesAHoldersCopyIntact)
{
    SpriteRenderRecord record;
    SetPositions(record, {{1, 2}, {3, 4}});
    SharedMeshData* held = record.AcquireSharedMesh();
    // One reference belongs to the record and one to this test.
    EXPECT_EQ(2, held->RefCount());

    // This writes while the mesh is shared, so the record has to move to a copy first. It then
    // drops its reference to the old mesh, which leaves the test as the only holder, with both
    // vertices and their values unchanged.
    SetPositions(record, {{9, 9}});
    EXPECT_NE(held, &record.GetMesh());
    EXPECT_EQ(1, held->RefCount());
    EXPECT_EQ(2u, held->m_VertexData.GetVertexCount());
    EXPECT_EQ(3.0f, held->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(1)[0]);
    EXPECT_EQ(1u, record.GetMesh().m_VertexData.GetVertexCount());
    held->Release();
}

TEST_F(SpriteTest, TextureCoordinatesFollowTheMappingAndFinalCoordinatesSurviveUnforcedRequests)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->Resize(200, 100));
    SpriteRenderRecord record;
    record.texture = PPtr<Texture2D>(texture);
    record.uvTransform = Vector4f(100, 50, 100, 25); // 100 pixels per unit, pivot at (50, 25)
    record.textureRect = Rectf(0, 0, 100, 50);
    // The mesh has positions only, so the call below has to add the texture coordinate channel
    // before it can write to it.
    SetPositions(record, {{-0.5f, -0.25f}, {0.5f, 0.25f}});
    const Rectf rect(0, 0, 100, 50);
    const Vector2f pivot(0.5f, 0.5f);
    // A new record starts with uvDirty set, so an unforced call is enough here. The position is
    // scaled, moved by the pivot and divided by the texture's size. Vertex 0 gives -0.5 * 100 + 50
    // = 0. Vertex 1 gives 0.5 * 100 + 50 = 100 of 200 in x and 0.25 * 100 + 25 = 50 of 100 in y,
    // which is (0.5, 0.5).
    record.GenerateUVs(false, pivot, rect);
    EXPECT_EQ(0, record.uvDirty);
    EXPECT_EQ(1, record.uploadDirty);
    EXPECT_EQ(Vector2f(0, 0), UVOf(record, 0));
    EXPECT_EQ(Vector2f(0.5f, 0.5f), UVOf(record, 1));

    // Mirrored horizontally: u runs the other way over the same range.
    record.settingsRaw = 1u << kSpriteSettingsRotationShift;
    // Changing settingsRaw directly does not set uvDirty, and the first call cleared it, so this
    // call has to be forced.
    record.GenerateUVs(true, pivot, rect);
    EXPECT_EQ(Vector2f(0.5f, 0), UVOf(record, 0));
    EXPECT_EQ(Vector2f(0, 0.5f), UVOf(record, 1));

    // Final stored coordinates: unforced requests keep them, a forced one rewrites them.
    record.settingsRaw = kSpriteSettingsFinalUVs;
    // The coordinates are due and the final bit is set, so the bit alone has to hold the unforced
    // calls back. The rotation bits are now 0, so any rewrite would show as a changed u.
    record.uvDirty = 1;
    for (int i = 0; i < 3; ++i)
        record.GenerateUVs(false, pivot, rect);
    EXPECT_EQ(Vector2f(0.5f, 0), UVOf(record, 0));
    // The flag stays set, because the request was passed over and not carried out.
    EXPECT_EQ(1, record.uvDirty);
    // The forced call writes the unmirrored coordinates again and clears the final bit, since the
    // stored coordinates have been replaced by computed ones.
    record.GenerateUVs(true, pivot, rect);
    EXPECT_EQ(Vector2f(0, 0), UVOf(record, 0));
    EXPECT_EQ(0u, record.settingsRaw & kSpriteSettingsFinalUVs);
}

// Stored vertex data may give a channel another format: a half-float texture coordinate
// is neither written as two floats (which would overrun it into the next channel) nor read
// as floats by the script view.
TEST_F(SpriteTest, ChannelsThatAreNotFloatsAreNeitherOverwrittenNorReadAsFloats)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->Resize(200, 100));
    Sprite* sprite = MakeSprite(100, 50);
    SpriteRenderRecord& record = sprite->GetRenderRecord();
    record.texture = PPtr<Texture2D>(texture);
    VertexChannelsLayout formats = DefaultChannelsLayout;
    // Two half floats take 4 bytes where two floats would take 8. A write of full floats would
    // therefore run on into the channel laid out behind this one.
    formats.Set(kShaderChannelTexCoord0, kVertexFormatFloat16, 2);
    SharedMeshData* mesh = record.AcquireWritableMesh();
    VertexData& data = mesh->m_VertexData;
    data.Resize(2, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1), 0, DefaultStreamsLayout, formats);
    // Makes sure that the layout kept the half-float format; with plain floats the checks below
    // would prove nothing.
    ASSERT_EQ(kVertexFormatFloat16, data.GetChannel(kShaderChannelTexCoord0).format);
    for (uint32_t v = 0; v < 2; ++v)
    {
        const float position[3] = {0.5f, 0.25f, 0};
        std::memcpy(data.GetChannelIterator(kShaderChannelVertex).As<uint8_t>(v), position, sizeof(position));
        // Each channel is filled with a byte pattern of its own, 4 bytes of 0x11 and 8 bytes of
        // 0x22, so that a single overwritten byte shows and also tells which channel was hit.
        std::memset(data.GetChannelIterator(kShaderChannelTexCoord0).As<uint8_t>(v), 0x11, 4);
        std::memset(data.GetChannelIterator(kShaderChannelTexCoord1).As<uint8_t>(v), 0x22, 8);
    }
    // The reference to the vertex data is still used below. It stays valid because the record
    // holds the mesh and nobody else does, so the next write goes into this same mesh and not into
    // a copy.
    mesh->Release();
    // Forced, so that the only thing left to stop the write is the format of the channel.
    record.GenerateUVs(true, Vector2f(0.5f, 0.5f), Rectf(0, 0, 100, 50));
    for (uint32_t v = 0; v < 2; ++v)
    {
        const uint8_t* half = data.GetChannelIterator(kShaderChannelTexCoord0).As<uint8_t>(v);
        const uint8_t* next = data.GetChannelIterator(kShaderChannelTexCoord1).As<uint8_t>(v);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(0x11, half[b]) << v;
        for (int b = 0; b < 8; ++b)
            EXPECT_EQ(0x22, next[b]) << v << " the next channel is untouched";
    }
    const SpriteRenderData& view = sprite->GetRenderData();
    // The view still delivers the two positions, which are floats, and leaves the coordinates out
    // altogether instead of giving wrong numbers.
    ASSERT_NE(nullptr, view.vertices);
    EXPECT_EQ(2u, view.vertices->positions.size());
    EXPECT_TRUE(view.vertices->uvs.empty());
}

// The outline of a polygon sprite is the boundary of its mesh; any other sprite's comes
// from the tracer over its texture, in pixels, and is scaled into units.
struct TracedCall
{
    int calls = 0;
    Rectf rect;
    Vector2f offset;
    int first = 0, second = 0, extrude = 0;
    float pixelsPerUnit = 0, detail = 0;
};
// The tracer is installed as a plain function pointer and gets no context to write to, so what it
// was called with is kept in a static object. Each case resets it before the call, which also sets
// the count of calls back to 0.
TracedCall& LastTrace()
{
    static TracedCall s_Call;
    return s_Call;
}
// Stands in for the tracer: it records its arguments and adds one fixed outline in pixels. At 100
// pixels per unit the points (100, 50) and (-50, 0) must come back from the sprite as (1, 0.5) and
// (-0.5, 0).
void TraceForTest(const Texture2D&, const Rectf& rect, const Vector2f& offset, int first, int second, int extrude, float pixelsPerUnit, float detail,
                  SpriteTracedOutlines& outlines)
{
    TracedCall& call = LastTrace();
    ++call.calls;
    call.rect = rect;
    call.offset = offset;
    call.first = first;
    call.second = second;
    call.extrude = extrude;
    call.pixelsPerUnit = pixelsPerUnit;
    call.detail = detail;
    dynamic_array<Vector2f> outline(kMemDynamicArray);
    outline.push_back(Vector2f(100, 50));
    outline.push_back(Vector2f(-50, 0));
    outlines.push_back(std::move(outline));
}

TEST_F(SpriteTest, APolygonSpritesOutlineIsItsMeshBoundaryAndOthersAreTracedInUnits)
{
    Sprite* polygon = MakeSprite(100, 50);
    polygon->GetStored().m_IsPolygon = true;
    // Two triangles of one quad: the shared diagonal is inside.
    SetPositions(polygon->GetRenderRecord(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The edge between vertices 0 and 2 belongs to both triangles and drops out. The four edges
    // used by a single triangle remain and join into one loop, 0, 1, 2, 3.
    SetIndices(polygon->GetRenderRecord(), {0, 1, 2, 0, 2, 3});
    SpriteTracedOutlines outlines;
    // No tracer is installed at this point, so the outline can only come from the mesh.
    polygon->GenerateOutline(0, 0, outlines, -1, 0.0f);
    ASSERT_EQ(1u, outlines.size());
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}), std::vector<Vector2f>(outlines[0].begin(), outlines[0].end()));

    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->Resize(128, 64));
    Sprite* traced = MakeSprite(100, 50);
    traced->GetRenderRecord().texture = PPtr<Texture2D>(texture);
    traced->GetStored().m_Offset = Vector2f(3, 4);
    traced->GetStored().m_Extrude = 7;
    outlines.clear();
    traced->GenerateOutline(5, 1, outlines, 2, 0.0f); // nothing traces without a tracer
    EXPECT_TRUE(outlines.empty());
    // The services are global to the process, so they are put back to their defaults at the end of
    // the test; other tests rely on finding no tracer.
    GetSpriteOutlineTracingServices().traceTextureOutline = &TraceForTest;
    // An extrusion of 0 or more given by the caller is passed on, as the 2 here. With -1 the
    // sprite's own stored m_Extrude of 7 is used in its place.
    const struct
    {
        int extrude;
        int passed;
    } cases[] = {{2, 2}, {-1, 7}};
    for (const auto& c : cases)
    {
        LastTrace() = TracedCall();
        // The list is not cleared between the two cases, yet one outline is expected after each.
        // The call therefore has to replace what the list holds and not add to it.
        traced->GenerateOutline(5, 1, outlines, c.extrude, 0.25f);
        EXPECT_EQ(1, LastTrace().calls);
        EXPECT_EQ(c.passed, LastTrace().extrude) << c.extrude;
        EXPECT_EQ(5, LastTrace().first);
        EXPECT_EQ(1, LastTrace().second);
        EXPECT_EQ(0.25f, LastTrace().detail);
        EXPECT_EQ(100.0f, LastTrace().pixelsPerUnit);
        EXPECT_EQ(Vector2f(3, 4), LastTrace().offset);
        // The texture rectangle of the record was never set, so a width of 100 can only come from
        // the sprite's own rectangle.
        EXPECT_EQ(100.0f, LastTrace().rect.width);
        ASSERT_EQ(1u, outlines.size());
        EXPECT_EQ(Vector2f(1, 0.5f), outlines[0][0]);
        EXPECT_EQ(Vector2f(-0.5f, 0), outlines[0][1]);
    }
    GetSpriteOutlineTracingServices() = SpriteOutlineTracingServices();
}

TEST_F(SpriteTest, TheInstalledTracerOutlinesTheOpaqueTexelsAroundThePivotInUnits)
{
    // An 8 x 8 texture whose left half (x 0..3) is opaque; the sprite covers all of it at
    // 8 texels per unit.
    Texture2D* texture = Make<Texture2D>();
    texture->ResetToDefaults();
    ASSERT_TRUE(texture->InitializeStorage(8, 8, kTexFormatRGBA32, 0, 1, 1));
    std::vector<ColorRGBA32> pixels(64, ColorRGBA32(0, 0, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[size_t(y) * 8 + size_t(x)] = ColorRGBA32(255, 255, 255, 255);
    // Row y starts at y * 8 in the array, and the columns 0 to 3 of every row are opaque.
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    Sprite* sprite = MakeSprite(8, 8);
    sprite->GetStored().m_PixelsToUnits = 8;
    sprite->GetRenderRecord().texture = PPtr<Texture2D>(texture);
    InstallSpriteTextureOutlineTracer();
    const struct
    {
        // The texel range is taken relative to the centre at 4, plus the offset, and divided by 8
        // texels per unit. Without an offset this gives (0 - 4) / 8 = -0.5 and (6 - 4) / 8 = 0.25.
        // An offset of 2 moves both ends by -0.25, to -0.75 and 0.
        Vector2f offset;
        float minX, maxX;
    } cases[] = {
        // Extrusion 1 grows the half by a texel column and the outline stands one texel
        // off the opaque side: x 0..6 in texels (clipped at the texture's edges), relative
        // to the centre (offset 0) or to a pivot two texels right of it.
        {Vector2f(0, 0), -0.5f, 0.25f},
        {Vector2f(2, 0), -0.75f, 0.0f},
    };
    for (const auto& c : cases)
    {
        sprite->GetStored().m_Offset = c.offset;
        SpriteTracedOutlines outlines;
        sprite->GenerateOutline(200, 1, outlines, 1, 0.25f);
        ASSERT_EQ(1u, outlines.size()) << c.offset.x;
        // Only the extent of the outline is compared, so the test does not depend on the first
        // point or on the direction of the loop. All expected values are multiples of an eighth or
        // a quarter, which floats hold exactly, so plain equality is enough.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Vector2f& point : outlines[0])
        {
            minX = std::min(minX, point.x);
            maxX = std::max(maxX, point.x);
            minY = std::min(minY, point.y);
            maxY = std::max(maxY, point.y);
        }
        EXPECT_EQ(c.minX, minX) << c.offset.x;
        EXPECT_EQ(c.maxX, maxX) << c.offset.x;
        // In y the opaque half fills the whole texture, so the outline reaches from 0 to 8 texels.
        // That is -0.5 to 0.5 in both cases, because the offset has no y part.
        EXPECT_EQ(-0.5f, minY) << c.offset.x;
        EXPECT_EQ(0.5f, maxY) << c.offset.x;
    }

    // A fully clear texture traces nothing.
    std::vector<ColorRGBA32> clear(64, ColorRGBA32(255, 255, 255, 200));
    texture->SetPixels32(0, clear.data(), int(clear.size()));
    SpriteTracedOutlines outlines;
    sprite->GenerateOutline(200, 1, outlines, 1, 0.25f);
    EXPECT_TRUE(outlines.empty());
    GetSpriteOutlineTracingServices() = SpriteOutlineTracingServices();
}

TEST_F(SpriteTest, TheTypeTreeNamesTheStoredFieldsInStreamOrderAndReadsThemBack)
{
    Texture2D* texture = Make<Texture2D>();
    SpriteAtlas* atlas = Make<SpriteAtlas>();
    Sprite* source = MakeSprite(64, 32);
    // Nearly every field gets a value unlike its default, so that a field which is skipped or read
    // from the wrong place shows up in the copy.
    SpriteSerializedData& stored = source->GetStored();
    stored.m_Offset = Vector2f(1.5f, -2);
    stored.m_Border = Vector4f(1, 2, 3, 4);
    stored.m_PixelsToUnits = 32;
    stored.m_Pivot = Vector2f(0.25f, 0.75f);
    stored.m_Extrude = 3;
    stored.m_IsPolygon = true;
    stored.m_RenderDataKeyGUID.data[2] = 0x1234;
    // A negative id also checks that the sign survives in the 64-bit field.
    stored.m_RenderDataKeyID = -77;
    stored.m_AtlasTags.push_back(core::string("Heroes"));
    stored.m_AtlasTags.push_back(core::string("UI"));
    stored.m_SpriteAtlas = atlas->GetInstanceID();
    dynamic_array<Vector2f> outline(kMemDynamicArray);
    outline.push_back(Vector2f(-1, -1));
    outline.push_back(Vector2f(1, -1));
    outline.push_back(Vector2f(0, 1));
    stored.m_PhysicsShape.push_back(outline);
    SpriteBone bone;
    bone.name = core::string("hip");
    bone.length = 2.5f;
    bone.parentId = -1;
    stored.m_Bones.push_back(bone);
    source->GetRenderRecord().texture = PPtr<Texture2D>(texture);
    source->GetRenderRecord().textureRect = Rectf(2, 4, 60, 28);
    source->GetRenderRecord().downscaleMultiplier = 0.5f;
    SetPositions(source->GetRenderRecord(), {{0, 0}, {1, 0}, {0, 1}});
    SetIndices(source->GetRenderRecord(), {0, 1, 2});

    // The tree is built from the same object that is written below, so it describes exactly the
    // bytes the copy is read from.
    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().FirstChild(); !field.IsNull(); field = field.NextSibling())
        names.push_back(field.GetName());
    const std::vector<std::string> expected = {"m_Rect", "m_Offset", "m_Border", "m_PixelsToUnits", "m_Pivot", "m_Extrude", "m_IsPolygon",
                                               "m_RenderDataKey", "m_AtlasTags", "m_SpriteAtlas", "m_RD", "m_PhysicsShape", "m_Bones"};
    // Guards the subtraction in the next comparison, which would step before the start of the list
    // if there were fewer names.
    ASSERT_GE(names.size(), expected.size());
    // Only the end of the list is compared. The fields of the base classes come before the
    // sprite's own and may differ without breaking this test.
    EXPECT_EQ(expected, std::vector<std::string>(names.end() - expected.size(), names.end()));
    const struct
    {
        const char* path;
        const char* type;
    } types[] = {{"m_Extrude", "unsigned int"}, {"m_IsPolygon", "bool"}, {"m_RenderDataKey", "pair"}, {"m_RenderDataKey.second", "SInt64"},
                 {"m_AtlasTags", "vector"}, {"m_SpriteAtlas", "PPtr<SpriteAtlas>"}, {"m_RD", "SpriteRenderData"}, {"m_RD.texture", "PPtr<Texture2D>"},
                 {"m_PhysicsShape", "vector"}, {"m_Bones", "vector"}};
    for (const auto& t : types)
    {
        // A dot in the path steps into a field, so m_RD.texture is the texture inside the render
        // data.
        const TypeTreeIterator node = tree.Root().FindChildByPath(t.path);
        ASSERT_TRUE(node.IsValid()) << t.path;
        EXPECT_STREQ(t.type, node.GetTypeName()) << t.path;
    }

    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);
    Sprite* copy = Make<Sprite>();
    // The checked read finds the fields through the tree by name, which tests the names and types
    // above together with the bytes.
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes));
    const SpriteSerializedData& read = copy->GetStored();
    EXPECT_EQ(Rectf(0, 0, 64, 32), read.m_Rect);
    EXPECT_EQ(Vector2f(1.5f, -2), read.m_Offset);
    EXPECT_EQ(Vector4f(1, 2, 3, 4), read.m_Border);
    EXPECT_EQ(32.0f, read.m_PixelsToUnits);
    EXPECT_EQ(Vector2f(0.25f, 0.75f), read.m_Pivot);
    EXPECT_EQ(3u, read.m_Extrude);
    EXPECT_TRUE(read.m_IsPolygon);
    EXPECT_EQ(0x1234u, read.m_RenderDataKeyGUID.data[2]);
    EXPECT_EQ(-77, read.m_RenderDataKeyID);
    ASSERT_EQ(2u, read.m_AtlasTags.size());
    EXPECT_EQ(core::string("UI"), read.m_AtlasTags[1]);
    // References are stored as references, so the copy must point to the same atlas, and below to
    // the same texture, and not to duplicates of them.
    EXPECT_EQ(atlas->GetInstanceID(), read.m_SpriteAtlas);
    ASSERT_EQ(1u, read.m_PhysicsShape.size());
    ASSERT_EQ(3u, read.m_PhysicsShape[0].size());
    EXPECT_EQ(Vector2f(0, 1), read.m_PhysicsShape[0][2]);
    ASSERT_EQ(1u, read.m_Bones.size());
    EXPECT_EQ(core::string("hip"), read.m_Bones[0].name);
    EXPECT_EQ(2.5f, read.m_Bones[0].length);
    EXPECT_EQ(texture->GetInstanceID(), copy->GetRenderRecord().texture.GetInstanceID());
    EXPECT_EQ(Rectf(2, 4, 60, 28), copy->GetRenderRecord().textureRect);
    EXPECT_EQ(0.5f, copy->GetRenderRecord().downscaleMultiplier);
    EXPECT_EQ(3u, copy->GetRenderRecord().GetMesh().m_VertexData.GetVertexCount());
    // Three indices of two bytes each. The mesh has no sub-mesh, so there is no range that could
    // fall outside the index data, and the indices are kept.
    EXPECT_EQ(6u, copy->GetRenderRecord().GetMesh().m_IndexBuffer.size());
}

TEST_F(SpriteTest, TheStoredPhysicsShapeIsGivenOnlyWhenTheSpriteHasOne)
{
    Sprite* sprite = MakeSprite(100, 50);
    // A sprite without a shape answers with null and not with an empty list, so a caller has to
    // test the pointer before using it. The same holds again after the stored shape is cleared
    // below.
    EXPECT_EQ(nullptr, sprite->GetPhysicsShapePaths());
    dynamic_array<Vector2f> path(kMemDynamicArray);
    path.push_back(Vector2f(-0.5f, -0.25f));
    path.push_back(Vector2f(0.5f, -0.25f));
    path.push_back(Vector2f(0, 0.25f));
    sprite->GetStored().m_PhysicsShape.push_back(path);
    const std::vector<dynamic_array<Vector2f>>* paths = sprite->GetPhysicsShapePaths();
    ASSERT_NE(nullptr, paths);
    ASSERT_EQ(1u, paths->size());
    EXPECT_EQ(Vector2f(0, 0.25f), (*paths)[0][2]);
    sprite->GetStored().m_PhysicsShape.clear();
    EXPECT_EQ(nullptr, sprite->GetPhysicsShapePaths());
}

TEST_F(SpriteTest, TheStoredFormRoundTripsAndACloneReadSetsBothRenderFlags)
{
    Sprite* sprite = MakeSprite(100, 50);
    sprite->SetName("hero");
    sprite->GetStored().m_Border = Vector4f(1, 2, 3, 4);
    sprite->GetStored().m_AtlasTags.push_back(core::string("ui"));
    sprite->GetRenderRecord().textureRect = Rectf(1, 2, 3, 4);
    // 0x105 sets bits 0, 2 and 8: packed, a rotation value of 1, and usable without its texture.
    // The final bit is not among them.
    sprite->GetRenderRecord().settingsRaw = 0x105;
    SetPositions(sprite->GetRenderRecord(), {{1, 2}, {3, 4}, {5, 6}});

    StreamWriteTransfer writer;
    sprite->WriteToStream(writer);
    // The same bytes are read with three sets of options. Only 0x4000 on its own sets the render
    // flags; when bit 0 is added, as in 0x4001, they stay as they were.
    for (int options : {0, 0x4000, 0x4001})
    {
        Sprite* back = Make<Sprite>();
        // A new record starts with both flags set, so they have to be cleared before the read to
        // see whether the read sets them.
        back->GetRenderRecord().uvDirty = 0;
        back->GetRenderRecord().uploadDirty = 0;
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), options);
        back->ReadFromStream(reader);
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_STREQ("hero", back->GetName());
        EXPECT_EQ(Vector4f(1, 2, 3, 4), back->GetBorder());
        ASSERT_EQ(1u, back->GetAtlasTags().size());
        EXPECT_EQ(Rectf(1, 2, 3, 4), back->GetRenderRecord().textureRect);
        EXPECT_EQ(0x105u, back->GetRenderRecord().settingsRaw);
        // Checks the vertex count of the mesh's view as well, which the read has to bring up to
        // date along with the stored data.
        EXPECT_EQ(3u, back->GetMeshData()->vertexCount);
        EXPECT_EQ(5.0f, back->GetRenderData().vertices->positions[2].x);
        const uint8_t expected = options == 0x4000 ? 1 : 0;
        EXPECT_EQ(expected, back->GetRenderRecord().uvDirty) << options;
        EXPECT_EQ(expected, back->GetRenderRecord().uploadDirty) << options;
    }
}
TEST_F(SpriteTest, StoredSubMeshesOutsideTheIndexDataLeaveTheSpriteWithoutIndices)
{
    // Stored data is outside input: a sub-mesh reaching past the index data must never
    // reach a draw. Six 16-bit indices hold 12 bytes.
    const struct
    {
        uint32_t firstByte;
        uint32_t indexCount;
        bool kept;
    } cases[] = {{0, 6, true}, {6, 3, true}, {0, 7, false}, {8, 3, false}, {1, 3, false}};
    // Each index takes 2 bytes. The ranges 0 + 12 and 6 + 6 end exactly at byte 12 and are kept.
    // Seven indices from 0, or three from byte 8, would end at 14 and are refused. The last case
    // ends at 7, inside the data, but starts at an odd byte, where no 16-bit index begins.
    for (const auto& c : cases)
    {
        Sprite* sprite = MakeSprite(100, 50);
        SetPositions(sprite->GetRenderRecord(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // The sub-mesh is written directly into the source mesh, bad ranges included, so that the
        // check has to happen while the copy is read.
        SharedMeshData* mesh = sprite->GetRenderRecord().AcquireWritableMesh();
        mesh->m_IndexFormat = kMeshIndexFormat16;
        mesh->m_IndexBuffer.resize_initialized(12, 0);
        mesh->subMeshes.clear();
        SharedMeshSubMesh& subMesh = mesh->subMeshes.emplace_back();
        subMesh.firstByte = c.firstByte;
        subMesh.indexCount = c.indexCount;
        mesh->RefreshView();
        mesh->Release();

        StreamWriteTransfer writer;
        sprite->WriteToStream(writer);
        Sprite* back = Make<Sprite>();
        // Has to exist before the read, because the message is logged during it.
        LogCapture log;
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
        back->ReadFromStream(reader);
        const SharedMeshData& read = back->GetRenderRecord().GetMesh();
        // It is all or nothing: one bad sub-mesh empties both the index data and the list of
        // sub-meshes, since neither may be left referring to the other.
        EXPECT_EQ(c.kept ? 12u : 0u, read.m_IndexBuffer.size()) << c.firstByte << "+" << c.indexCount;
        EXPECT_EQ(c.kept ? 1u : 0u, read.subMeshes.size()) << c.firstByte << "+" << c.indexCount;
        // A refused mesh is reported once, and a good one must not be reported at all.
        EXPECT_EQ(c.kept ? 0 : 1, log.Count("A sprite's render data has sub-meshes outside its index data; its indices are dropped"));
    }
}
} // namespace

TEST_F(SpriteTest, ReloadingEveryTextureRefreshesEverySprite)
{
    Sprite* sprites[2] = {MakeSprite(32, 64), MakeSprite(16, 16)};
    for (Sprite* sprite : sprites)
    {
        // Cleared so that the flags found after the reload must come from it. Neither sprite has a
        // texture, so the refresh has to reach sprites regardless of what they draw.
        sprite->GetRenderRecord().uvDirty = 0;
        sprite->GetRenderRecord().uploadDirty = 0;
    }
    // The callback is the only link between the textures and the sprites. It is static, so it is
    // taken out again right after the reload and cannot fire in later tests.
    Texture::SetAllTexturesReloadedCallback(&RefreshAllSprites);
    Texture::ReloadAllTextures(false, false, false);
    Texture::SetAllTexturesReloadedCallback(nullptr);
    for (Sprite* sprite : sprites)
    {
        EXPECT_EQ(sprite->GetRenderRecord().uvDirty, 1);
        EXPECT_EQ(sprite->GetRenderRecord().uploadDirty, 1);
    }
}
