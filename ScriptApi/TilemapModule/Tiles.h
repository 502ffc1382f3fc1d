#pragma once
// Script-defined tiles ("NuvroEngine.TilemapModule.dll", namespace NuvroEngine.Tilemaps).
// The native tilemap asks a tile asset for a cell's data, animation and start-up by
// calling GetTileData, GetTileAnimationData and StartUp by name, and hands it the one
// shared ITilemap wrapper, which it points at the tilemap concerned before every call.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class GameObject;
class Sprite;
} // namespace NuvroEngine

namespace NuvroEngine::Tilemaps
{
// The script handle of the native tilemap.
class Tilemap : public Behaviour
{
public:
    // The engine refreshes the tile at the cell.
    void RefreshTile(Vector3Int position);
};

class ITilemap : public ScriptRuntime::Object
{
public:
    // A new shared instance, replacing the one before.
    static Ref<ITilemap> CreateInstance();
    // A null tilemap (before the engine set one) raises NullReferenceException.
    void RefreshTile(Vector3Int position);

    // The run's shared instance (null before CreateInstance).
    static Ref<ITilemap> instance();

    Ref<Tilemap> m_Tilemap;
};

struct TileData
{
    Ref<Sprite> m_Sprite;
    Color m_Color;
    Matrix4x4 m_Transform;
    Ref<GameObject> m_GameObject;
    int32_t m_Flags;
    int32_t m_ColliderType;
};

struct TileAnimationData
{
    Ref<ScriptRuntime::Array<Ref<Sprite>>> m_AnimatedSprites;
    float m_AnimationSpeed;
    float m_AnimationStartTime;
};

class TileBase : public ScriptableObject
{
public:
    void ctor() { ScriptableObject::ctor(); }

    virtual void RefreshTile(Vector3Int position, Ref<ITilemap> tilemap);
    // Leaves the record as the caller filled it.
    virtual void GetTileData(Vector3Int position, Ref<ITilemap> tilemap, TileData* tileData);
    // No animation.
    virtual bool GetTileAnimationData(Vector3Int position, Ref<ITilemap> tilemap, TileAnimationData* tileAnimationData);
    virtual bool StartUp(Vector3Int position, Ref<ITilemap> tilemap, Ref<GameObject> go);

    // The virtual calls on a zeroed record, for callers that take the record by value.
    TileData GetTileDataByValue(Vector3Int position, Ref<ITilemap> tilemap);
    TileAnimationData GetTileAnimationDataByValue(Vector3Int position, Ref<ITilemap> tilemap);
};

class Tile : public TileBase
{
public:
    // No sprite, white, identity, no game object, flags 1, collider type 1.
    void ctor();

    void GetTileData(Vector3Int position, Ref<ITilemap> tilemap, TileData* tileData) override;

    Ref<Sprite> sprite() const { return m_Sprite; }
    void set_sprite(Ref<Sprite> value) { m_Sprite = std::move(value); }
    Color color() const { return m_Color; }
    void set_color(Color value) { m_Color = value; }
    Matrix4x4 transform() const { return m_Transform; }
    void set_transform(Matrix4x4 value) { m_Transform = value; }
    Ref<GameObject> gameObject() const { return m_GameObject; }
    void set_gameObject(Ref<GameObject> value) { m_GameObject = std::move(value); }
    int32_t flags() const { return m_Flags; }
    void set_flags(int32_t value) { m_Flags = value; }
    int32_t colliderType() const { return m_ColliderType; }
    void set_colliderType(int32_t value) { m_ColliderType = value; }

    Ref<Sprite> m_Sprite;
    Color m_Color;
    Matrix4x4 m_Transform;
    Ref<GameObject> m_GameObject;
    int32_t m_Flags;
    int32_t m_ColliderType;
};
} // namespace NuvroEngine::Tilemaps
