#pragma once
// What scripts reach of the sprite atlas manager: the registration of an atlas a script
// loaded for a requested tag (the manager files it under its tag, binds the sprites that
// waited for it and announces it to scripts) and whether a sprite is packed in an atlas.
// The sprite subsystem installs its manager when it starts; until then registrations
// are dropped and no sprite binds to any atlas.

#include <cstdint>

class ISpriteAtlasManager
{
public:
    virtual ~ISpriteAtlasManager() = default;
    // Instance ID 0 (a null atlas) is ignored.
    virtual void Register(int32_t atlasInstanceID) = 0;
    virtual bool CanBindTo(int32_t atlasInstanceID, int32_t spriteInstanceID) = 0;
};

inline ISpriteAtlasManager*& SpriteAtlasManagerSlot()
{
    static ISpriteAtlasManager* manager = nullptr;
    return manager;
}

inline void SetSpriteAtlasManager(ISpriteAtlasManager* manager) { SpriteAtlasManagerSlot() = manager; }
inline ISpriteAtlasManager* GetSpriteAtlasManager() { return SpriteAtlasManagerSlot(); }
