#pragma once
// Sprite: the engine's 2D image asset. A rectangle of a texture with a pivot, a 9-slice
// border, a pixels-to-units scale and the mesh that draws it (its render record). A
// sprite may be packed into an atlas and then draws with the atlas's texture and
// rectangle. Renderers and masks link themselves to the sprite as its users and are told,
// in the order they linked, when it changes or goes away.
//
// Stored form after the named-object part: see SpriteSerializedData.h; the render record
// is the "m_RD" field.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/2D/Sprite/SpriteRenderRecord.h"
#include "Runtime/2D/SpriteAtlas/AtlasSprite.h"
#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/SerializedValues/SpriteSerializedData.h"

class Sprite : public NamedObject, public RenderableSprite, public AtlasSprite
{
public:
    typedef NamedObject Super;
    Sprite(MemLabelId label, int creationMode);
    ~Sprite() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    // The stored fields, for set-up by the asset tools and tests; call OnLoaded after.
    SpriteSerializedData& GetStored() { return m_Stored; }
    const SpriteSerializedData& GetStored() const { return m_Stored; }
    SpriteRenderRecord& GetRenderRecord() { return m_RD; }
    const SpriteRenderRecord& GetRenderRecord() const { return m_RD; }
    uint32_t GetSpriteID() const { return m_SpriteID; }

    // The box of the sprite in local space; the pivot-symmetric form holds the sprite
    // under any flip. Z spans -0.1 .. 0.1.
    AABB GetBounds(bool flipX, bool flipY, bool pivotSymmetric) const;
    SpriteAtlas* GetSpriteAtlas() const;
    // Binds to the atlas that holds this sprite (asking the atlas manager when search is
    // set and no atlas is known) and takes the atlas's texture and rectangle.
    void BindToAtlas(bool search);
    bool IsRenderDataReady() const { return m_RD.uvDirty == 0 && m_RD.uploadDirty == 0; }
    // Texture coordinates and upload brought up to date; false without a texture unless
    // the sprite is usable without one.
    bool PrepareRenderData(bool upload);
    // The sprite's outlines in units: a polygon sprite's is the boundary of its mesh; any
    // other sprite's are traced from its texture's alpha inside its rectangle (the two
    // integer and the float parameter go to the tracer; a negative extrude takes the
    // sprite's own). Empty without a texture or a tracer.
    void GenerateOutline(int first, int second, std::vector<dynamic_array<Vector2f>>& outlines, int extrude, float detail) const;
    // The custom physics shape the sprite stores (in units), or null when it stores none.
    const std::vector<dynamic_array<Vector2f>>* GetPhysicsShapePaths() const;

    // Sprite access.
    const Rectf& GetRect() const override { return m_Stored.m_Rect; }
    Vector2f GetNormalizedPivot() const override { return m_Stored.m_Pivot; }
    Vector4f GetBorder() const override { return m_Stored.m_Border; }
    float GetPixelsPerUnit() const override { return m_Stored.m_PixelsToUnits; }
    const SpriteRenderData& GetRenderData() const override;
    Vector4f GetInnerUVs() const override;
    Vector4f GetOuterUVs() const override;
    Vector4f GetPadding() const override;
    AABB GetBounds() const override { return GetBounds(false, false, false); }

    // Renderers' access.
    void AddSpriteUser(SpriteUser& user) override;
    void RemoveSpriteUser(SpriteUser& user) override;
    bool IsMeshCurrent() const override { return IsRenderDataReady(); }
    bool PrepareMesh() override { return PrepareRenderData(true); }
    SharedMeshData* GetMeshData() const override { return &m_RD.GetMesh(); }
    void* GetGpuMesh() const override { return m_RD.GetBuffers(); }
    uint32_t GetRuntimeID() const override { return m_SpriteID; }
    const std::vector<SpriteUser*>& GetUsers() const { return m_Users; }
    void TellUsersOfChange();

    // Atlas manager's access.
    const dynamic_array<core::string>& GetAtlasTags() const override { return m_Stored.m_AtlasTags; }
    SpriteRenderDataKey GetRenderDataKey() const override;
    const char* GetSpriteName() const override { return GetName(); }
    void SetSpriteAtlas(SpriteAtlas* atlas) override;

private:
    void ReleaseSpriteID();

    SpriteSerializedData m_Stored;
    SpriteRenderRecord m_RD;
    std::vector<SpriteUser*> m_Users;
    uint32_t m_SpriteID = 0;
    mutable SpriteRenderData m_AccessView;
    mutable std::vector<dynamic_array<Vector2f>> m_PhysicsShapeView;
};

// The process-wide pool of sprite ids: the most recently returned id first, else a new
// one (the first is 1).
uint32_t AcquireSpriteID();
void ReturnSpriteID(uint32_t id);

void RegisterSpriteClass();
// Every live sprite builds its texture coordinates and uploads its mesh again, as after
// loading; the texture code calls it once all textures were reloaded.
void RefreshAllSprites();
