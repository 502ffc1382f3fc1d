/*
 * Implements the sprite object: stored data, render data (m_RD) and the queries that derive
 * bounds, padding, texture coordinates and outlines from them. Loading reads both parts together,
 * then OnLoaded lets an atlas replace the texture-related part of m_RD and takes a sprite ID.
 * PrepareRenderData generates texture coordinates before any upload. Sprite users are told when
 * the atlas is set and once when the sprite goes away. IDs come from one locked pool shared by all
 * sprites.
 */
#include "Runtime/2D/Sprite/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Runtime/2D/Sprite/SpriteMeshOutline.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/2D/SpriteOutlineTracing.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/MeshSpriteClothRecords.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord Sprite::s_Type;

namespace
{
// Ids of live sprites; returned ids are handed out again, the last returned first.
struct SpriteIDPool
{
    std::mutex lock;
    std::vector<uint32_t> returned;
    // Starts at 1 because 0 marks a sprite without an ID.
    uint32_t next = 1;
};

// The pool is created on first use, so it does not depend on the order in which static objects are
// initialised.
SpriteIDPool& SpriteIDGenerator()
{
    static SpriteIDPool pool;
    return pool;
}

// Scales pixel coordinates by the downscale factor and the texel size. With a factor of 0.5 and a
// texel size of 1/256, x = 64 becomes 64 x 0.5 / 256 = 0.125.
Vector4f UVsOfRectangle(const Texture2D& texture, float downscale, float x0, float y0, float x1, float y1)
{
    float texelX = 0;
    float texelY = 0;
    texture.GetTexelSize(texelX, texelY);
    const float su = downscale * texelX;
    const float sv = downscale * texelY;
    return Vector4f(x0 * su, y0 * sv, x1 * su, y1 * sv);
}
} // namespace

uint32_t AcquireSpriteID()
{
    SpriteIDPool& pool = SpriteIDGenerator();
    std::lock_guard<std::mutex> guard(pool.lock);
    if (!pool.returned.empty())
    {
        const uint32_t id = pool.returned.back();
        pool.returned.pop_back();
        return id;
    }
    // Ids are 24-bit; past the last one the pool starts again at 1.
    const uint32_t id = pool.next;
    pool.next = pool.next >= 0xFFFFFFu ? 1 : pool.next + 1;
    return id;
}

// Zero is ignored, so a sprite that never took an ID can call this, and the pool never hands out
// 0. Each ID must be returned only once, or two sprites would later receive the same one.
void ReturnSpriteID(uint32_t id)
{
    if (id == 0)
        return;
    SpriteIDPool& pool = SpriteIDGenerator();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.returned.push_back(id);
}

Sprite::Sprite(MemLabelId label, int creationMode) : NamedObject(label, creationMode)
{
    // Outlines and bounds divide by this value, so a sprite that has not been read yet still needs
    // one that is not zero.
    m_Stored.m_PixelsToUnits = 100.0f;
}

Sprite::~Sprite()
{
    // Destroyed without its clean-up (a failed load): users still learn of it once.
    if (!m_Users.empty())
        CleanupBeforeDestroy();
}

void Sprite::OnLoaded(int loadMode)
{
    // A load mode with bit 4 set skips the search by tags; an atlas already named in the stored
    // data is applied in either case.
    BindToAtlas((loadMode & 4) == 0);
    // An object loaded again keeps the ID it has.
    if (m_SpriteID == 0)
        m_SpriteID = AcquireSpriteID();
}

void Sprite::CleanupBeforeDestroy()
{
    // The list is moved out before the calls, so a user that unlinks itself from inside the
    // callback changes m_Users and not the list being walked.
    const std::vector<SpriteUser*> told = std::move(m_Users);
    m_Users.clear();
    for (SpriteUser* user : told)
        user->OnSpriteDestroyed();
    m_RD.MarkBuffersDirty();
    ReleaseSpriteID();
}

void Sprite::ReleaseSpriteID()
{
    ReturnSpriteID(m_SpriteID);
    // Zeroing the ID makes a second release harmless, since returning 0 does nothing.
    m_SpriteID = 0;
}

void Sprite::WriteToStream(StreamWriteTransfer& transfer)
{
    Super::WriteToStream(transfer);
    m_Stored.TransferWrite(transfer, m_RD);
}

void Sprite::ReadFromStream(StreamReadTransfer& transfer)
{
    Super::ReadFromStream(transfer);
    m_Stored.TransferFastRead(transfer, m_RD);
}

// The names, order and alignment describe the stream, so a change here has to go together with the
// transfers in SpriteSerializedData.
void Sprite::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Super::BuildTypeTree(transfer);
    // The fields in stream order, aligned where the stream pads.
    TypeTreeFields fields(transfer);
    SpriteSerializedData& stored = m_Stored;
    fields.Value("m_Rect", stored.m_Rect);
    fields.Value("m_Offset", stored.m_Offset);
    fields.Value("m_Border", stored.m_Border);
    fields.Basic("m_PixelsToUnits", stored.m_PixelsToUnits, 0, "float");
    fields.Value("m_Pivot", stored.m_Pivot);
    fields.Basic("m_Extrude", stored.m_Extrude, 0, "unsigned int");
    fields.Basic("m_IsPolygon", stored.m_IsPolygon, 0, "bool");
    fields.Align();
    fields.Record("m_RenderDataKey", "pair", &stored.m_RenderDataKeyGUID, [&] {
        fields.Value("first", stored.m_RenderDataKeyGUID);
        fields.Basic("second", stored.m_RenderDataKeyID, 0, "SInt64");
    });
    fields.Array("m_AtlasTags", stored.m_AtlasTags, [&](core::string& tag) { fields.String("data", tag); });
    fields.Align();
    // The atlas is stored as a bare instance ID; wrapping it in a temporary PPtr lets it be
    // described as a reference.
    PPtr<Object> atlas(stored.m_SpriteAtlas);
    fields.Reference("m_SpriteAtlas", atlas, "SpriteAtlas");
    fields.Align();
    m_RD.TransferTypeTree(transfer, "m_RD");
    fields.Align();
    fields.Array("m_PhysicsShape", stored.m_PhysicsShape, [&](dynamic_array<Vector2f>& outline) {
        fields.Array("data", outline, [&](Vector2f& point) { fields.Value("data", point); });
    });
    fields.Align();
    TransferArrayTypeTree_SpriteBone(transfer, "m_Bones", 0);
    fields.Align();
}

void Sprite::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Super::ReadWithTypeTree(transfer);
    m_Stored.TransferCheckedRead(transfer, m_RD);
}

void Sprite::RemapReferences(RemapTransfer& transfer)
{
    Super::RemapReferences(transfer);
    RemapFields fields(transfer);
    PPtr<Object> atlas(m_Stored.m_SpriteAtlas);
    fields.Reference("m_SpriteAtlas", atlas, "SpriteAtlas");
    // The remapping changes the temporary reference, so the result must be written back. The two
    // textures are references already and are remapped in place.
    m_Stored.m_SpriteAtlas = atlas.GetInstanceID();
    fields.Reference("texture", m_RD.texture, "Texture2D");
    fields.Reference("alphaTexture", m_RD.alphaTexture, "Texture2D");
}

SpriteRenderDataKey Sprite::GetRenderDataKey() const
{
    SpriteRenderDataKey key;
    for (int i = 0; i < 4; ++i)
        key.guid[i] = m_Stored.m_RenderDataKeyGUID.data[i];
    key.localIdentifier = m_Stored.m_RenderDataKeyID;
    return key;
}

// The ID is resolved on every call, so no pointer is kept; the result is null when the object
// found is not a sprite atlas.
SpriteAtlas* Sprite::GetSpriteAtlas() const { return dynamic_cast<SpriteAtlas*>(Object::IDToPointer(m_Stored.m_SpriteAtlas)); }

// Searches only if the stored atlas does not resolve and the sprite has atlas tags. A search that
// finds nothing sets the stored ID to 0. Without an atlas, or with one that has no entry for this
// sprite's key, m_RD keeps its own texture data.
void Sprite::BindToAtlas(bool search)
{
    if (search && GetSpriteAtlas() == nullptr && !m_Stored.m_AtlasTags.empty())
        if (SpriteAtlasManager* manager = GetSpriteAtlasManagerInstance())
        {
            SpriteAtlas* found = manager->FindAtlasForSprite(*this);
            m_Stored.m_SpriteAtlas = found != nullptr ? found->GetInstanceID() : 0;
        }
    const SpriteAtlas* atlas = GetSpriteAtlas();
    if (atlas == nullptr)
        return;
    const SpriteAtlasData* data = atlas->GetRenderDataForSprite(GetRenderDataKey());
    if (data == nullptr)
        return;
    m_RD.texture = data->texture;
    m_RD.alphaTexture = data->alphaTexture;
    m_RD.textureRect = data->textureRect;
    m_RD.textureRectOffset = data->textureRectOffset;
    m_RD.atlasRectOffset = data->atlasRectOffset;
    m_RD.uvTransform = data->uvTransform;
    m_RD.downscaleMultiplier = data->downscaleMultiplier;
    m_RD.settingsRaw = data->settingsRaw;
    // Comes last because the settings have just been overwritten by the atlas entry; the mesh in
    // m_RD is not replaced.
    m_RD.SetRuntimeStateFlags();
}

void Sprite::SetSpriteAtlas(SpriteAtlas* atlas)
{
    // Null clears the stored ID, but the bind that follows searches again, so a sprite with atlas
    // tags can end up with an atlas the manager finds.
    m_Stored.m_SpriteAtlas = atlas != nullptr ? atlas->GetInstanceID() : 0;
    BindToAtlas(true);
    TellUsersOfChange();
}

bool Sprite::PrepareRenderData(bool upload)
{
    // A missing texture is accepted only if the settings say the sprite is usable without one;
    // otherwise nothing is generated or uploaded.
    if (m_RD.GetTexture() == nullptr && (m_RD.settingsRaw & kSpriteSettingsUsableWithoutTexture) == 0)
        return false;
    m_RD.GenerateUVs(false, m_Stored.m_Pivot, m_Stored.m_Rect);
    if (upload)
        m_RD.UploadBuffers();
    return true;
}

// Polygon sprites take their outline from the mesh and ignore the tracing arguments. The others
// are traced from the texture, and outlines stays empty if there is no texture or no tracing
// service.
void Sprite::GenerateOutline(int first, int second, std::vector<dynamic_array<Vector2f>>& outlines, int extrude, float detail) const
{
    outlines.clear();
    if (m_Stored.m_IsPolygon)
    {
        ComputeMeshOutline(m_RD.GetMesh(), outlines);
        return;
    }
    const Texture2D* texture = m_RD.GetTexture();
    const SpriteOutlineTracingServices& tracing = GetSpriteOutlineTracingServices();
    if (texture == nullptr || tracing.traceTextureOutline == nullptr)
        return;
    const float ppu = m_Stored.m_PixelsToUnits;
    // A negative extrude stands for the sprite's own stored value.
    tracing.traceTextureOutline(*texture, m_Stored.m_Rect, m_Stored.m_Offset, first, second, extrude < 0 ? static_cast<int>(m_Stored.m_Extrude) : extrude, ppu,
                                detail, outlines);
    // Traced points are in pixels and become units: at 100 pixels per unit, 50 turns into 0.5.
    for (dynamic_array<Vector2f>& outline : outlines)
        for (Vector2f& point : outline)
            point = Vector2f(point.x / ppu, point.y / ppu);
}

// Returns null when there is no shape. Otherwise the pointer leads to a member that the next call
// refills, so callers should not keep references into it.
const std::vector<dynamic_array<Vector2f>>* Sprite::GetPhysicsShapePaths() const
{
    if (m_Stored.m_PhysicsShape.empty())
        return nullptr;
    // A copy in the form the geometry code reads, refreshed on each request (shapes are
    // built rarely, on the main thread).
    m_PhysicsShapeView.assign(m_Stored.m_PhysicsShape.begin(), m_Stored.m_PhysicsShape.end());
    return &m_PhysicsShapeView;
}

AABB Sprite::GetBounds(bool flipX, bool flipY, bool pivotSymmetric) const
{
    const float ppu = m_Stored.m_PixelsToUnits;
    // The symmetric form is centred on the pivot and reaches the farther edge, so it also holds
    // the flipped sprite. For a 200 pixel wide sprite at 100 pixels per unit with pivot x 0, kx is
    // 1 and the half width is 2, covering -2 to 2; the plain form has a half width of 1.
    const float kx = pivotSymmetric ? std::fabs(m_Stored.m_Pivot.x - 0.5f) + 0.5f : 0.5f;
    const float ky = pivotSymmetric ? std::fabs(m_Stored.m_Pivot.y - 0.5f) + 0.5f : 0.5f;
    Vector3f center(0, 0, 0);
    if (!pivotSymmetric)
        center = Vector3f(-m_Stored.m_Offset.x / ppu, -m_Stored.m_Offset.y / ppu, 0);
    if (flipX)
        center.x = -center.x;
    if (flipY)
        center.y = -center.y;
    return AABB(center, Vector3f(m_Stored.m_Rect.width / ppu * kx, m_Stored.m_Rect.height / ppu * ky, 0.1f));
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& rect = m_Stored.m_Rect;
    const Rectf& inner = m_RD.textureRect;
    const Vector2f& offset = m_RD.textureRectOffset;
    // The order is left, bottom, right, top. A rectangle 100 wide holding an 80 wide texture part
    // at offset 5 has 5 on the left and 100 - (5 + 80) = 15 on the right.
    return Vector4f(offset.x, offset.y, rect.width - (offset.x + inner.width), rect.height - (offset.y + inner.height));
}

Vector4f Sprite::GetOuterUVs() const
{
    const Texture2D* texture = m_RD.GetTexture();
    if (texture == nullptr)
        return Vector4f(0, 0, 1, 1);
    const Rectf& r = m_RD.textureRect;
    return UVsOfRectangle(*texture, m_RD.downscaleMultiplier, r.x, r.y, r.x + r.width, r.y + r.height);
}

Vector4f Sprite::GetInnerUVs() const
{
    const Texture2D* texture = m_RD.GetTexture();
    if (texture == nullptr)
        return Vector4f(0, 0, 1, 1);
    const Rectf& r = m_RD.textureRect;
    const Vector4f& border = m_Stored.m_Border;
    const Vector4f padding = GetPadding();
    // Borders are measured from the full rectangle but r is the trimmed one, so the trimmed
    // padding is taken off each border. With r.x 30, width 80, borders of 20 and padding 5 and 15,
    // x0 = 30 + 20 - 5 = 45 and x1 = 110 - (20 - 15) = 105.
    const float x0 = r.x + border.x - m_RD.textureRectOffset.x;
    const float y0 = r.y + border.y - m_RD.textureRectOffset.y;
    const float x1 = r.x + r.width - (border.z - padding.z);
    const float y1 = r.y + r.height - (border.w - padding.w);
    return UVsOfRectangle(*texture, m_RD.downscaleMultiplier, x0, y0, x1, y1);
}

const SpriteRenderData& Sprite::GetRenderData() const
{
    // The script-facing view: references, rectangle, settings and a copy of the mesh's
    // positions, 16-bit indices and texture coordinates.
    m_AccessView.textureInstanceID = m_RD.texture.GetInstanceID();
    m_AccessView.alphaTextureInstanceID = m_RD.alphaTexture.GetInstanceID();
    m_AccessView.textureRect = m_RD.textureRect;
    m_AccessView.settings = m_RD.settingsRaw;
    // Each call makes a new vertex block, so a holder of an earlier block keeps its data, while
    // the returned view itself is overwritten by the next call.
    std::shared_ptr<SpriteVertexData> vertices = std::make_shared<SpriteVertexData>();
    const SharedMeshData& mesh = m_RD.GetMesh();
    const VertexData& data = mesh.m_VertexData;
    const uint32_t count = data.GetVertexCount();
    // Stored vertex data may lay a channel out in another format or at any offset: only
    // float channels of two or more components are read, byte-wise.
    if (StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 2))
        for (uint32_t i = 0; i < count; ++i)
        {
            float xy[2];
            std::memcpy(xy, positions.As<uint8_t>(i), sizeof(xy));
            vertices->positions.emplace_back(xy[0], xy[1]);
        }
    // Without a suitable channel the list stays empty, so positions and uvs need not have the same
    // length.
    if (StrideIterator uvs = data.GetChannelIterator(kShaderChannelTexCoord0, kVertexFormatFloat, 2))
        for (uint32_t i = 0; i < count; ++i)
        {
            float uv[2];
            std::memcpy(uv, uvs.As<uint8_t>(i), sizeof(uv));
            vertices->uvs.emplace_back(uv[0], uv[1]);
        }
    const uint32_t indexCount = mesh.GetIndexCount();
    for (uint32_t i = 0; i < indexCount; ++i)
    {
        uint32_t index = 0;
        if (mesh.m_IndexFormat == kMeshIndexFormat32)
            std::memcpy(&index, mesh.m_IndexBuffer.data() + i * 4, 4);
        else
        {
            uint16_t small = 0;
            std::memcpy(&small, mesh.m_IndexBuffer.data() + i * 2, 2);
            index = small;
        }
        vertices->indices.push_back(static_cast<uint16_t>(index));
    }
    m_AccessView.vertices = std::move(vertices);
    return m_AccessView;
}

void Sprite::AddSpriteUser(SpriteUser& user)
{
    // Linking again moves the user to the end: users are told in the order they linked.
    RemoveSpriteUser(user);
    m_Users.push_back(&user);
}

// Removing a user that is not linked does nothing, which is what lets AddSpriteUser call this
// first.
void Sprite::RemoveSpriteUser(SpriteUser& user) { m_Users.erase(std::remove(m_Users.begin(), m_Users.end(), &user), m_Users.end()); }

void Sprite::TellUsersOfChange()
{
    // Walks a copy, so callbacks may link or unlink users without disturbing the loop; a user
    // linked during the walk hears only of the next change.
    const std::vector<SpriteUser*> told = m_Users;
    for (SpriteUser* user : told)
        user->OnSpriteChanged();
}

// Recomputes the runtime flags from each sprite's current render data. Users are not told, and no
// atlas is looked up again.
void RefreshAllSprites()
{
    dynamic_array<Object*> sprites(kMemTempAlloc);
    Object::FindAllDerivedObjects(Sprite::GetTypeStatic(), sprites, true);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->GetRenderRecord().SetRuntimeStateFlags();
}

void RegisterSpriteClass()
{
    // The base type given here matches the C++ base class, whose transfers run first in each of
    // the sprite's own.
    RegisterObjectClass({&Sprite::s_Type, NamedObject::GetTypeStatic(), "Sprite", "", "Core", 213, sizeof(Sprite), &ProduceObjectOfType<Sprite>});
}
