#pragma once
// Test support: the object model with grids and tilemaps registered, a recorder of the
// tilemap messages that the tilemap's game object receives, and builders of a grid
// with a tilemap below it.

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Grid/Grid.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapMessages.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"

// One received message: which, the receiving game object, and its payload.
struct RecordedTilemapMessage
{
    enum Kind
    {
        kChanged,
        kTilePreChange,
        kTileChanged,
    };
    Kind kind;
    GameObject* receiver;
    int32_t mask;
    Vector3Int position;
};

class TilemapTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterGridLayoutClass();
        RegisterGridClass();
        RegisterTilemapClass();
    }
    // Every game object's transform records the messages its game object receives.
    void RegisterHandlers() override
    {
        MessageDispatchTable& table = GetMessageDispatchTable();
        table.RegisterHandler(Transform::GetTypeStatic(), GetTilemapChangedMessage(), &RecordChanged, nullptr);
        table.RegisterHandler(Transform::GetTypeStatic(), GetTilemapTilePreChangeMessage(), &RecordPreChange, nullptr);
        table.RegisterHandler(Transform::GetTypeStatic(), GetTilemapTileChangedMessage(), &RecordTileChanged, nullptr);
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        Messages().clear();
    }

    static std::vector<RecordedTilemapMessage>& Messages()
    {
        static std::vector<RecordedTilemapMessage> messages;
        return messages;
    }

    Grid* MakeGrid(GameObject* gameObject)
    {
        Grid* grid = Add<Grid>(gameObject);
        grid->ResetToDefaults();
        return grid;
    }
    Tilemap* MakeTilemap(GameObject* gameObject)
    {
        Tilemap* tilemap = Add<Tilemap>(gameObject);
        tilemap->ResetToDefaults();
        tilemap->Reset();
        return tilemap;
    }
    // An active grid with an active tilemap as its child, attached to it.
    Tilemap* MakeTilemapOnGrid(Grid** gridOut = nullptr)
    {
        GameObject* gridObject = MakeGameObject("Grid");
        Grid* grid = MakeGrid(gridObject);
        GameObject* tilemapObject = MakeGameObject("Tilemap", TransformOf(gridObject));
        Tilemap* tilemap = MakeTilemap(tilemapObject);
        tilemapObject->Activate();
        gridObject->Activate();
        tilemap->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        if (gridOut != nullptr)
            *gridOut = grid;
        Messages().clear();
        return tilemap;
    }

private:
    static void Record(RecordedTilemapMessage::Kind kind, Object* receiver, const void* data)
    {
        RecordedTilemapMessage message{kind, static_cast<Transform*>(receiver)->GetGameObject(), 0, Vector3Int()};
        if (kind == RecordedTilemapMessage::kChanged)
            message.mask = *static_cast<const int32_t*>(data);
        else
        {
            const TilemapTileChangeInfo* info = static_cast<const TilemapTileChangeInfo*>(data);
            message.mask = static_cast<int32_t>(info->mask);
            message.position = info->position;
        }
        Messages().push_back(message);
    }
    static void RecordChanged(Object* receiver, int32_t, const void* data) { Record(RecordedTilemapMessage::kChanged, receiver, data); }
    static void RecordPreChange(Object* receiver, int32_t, const void* data) { Record(RecordedTilemapMessage::kTilePreChange, receiver, data); }
    static void RecordTileChanged(Object* receiver, int32_t, const void* data) { Record(RecordedTilemapMessage::kTileChanged, receiver, data); }
};
