#pragma once
// The texture sheets of particle systems draw frames from a list of sprites: what they
// read of a sprite (its texture rectangle, pivot and texture) is answered here. So is the
// sprite a particle shape emits from: a sprite itself, or the one a sprite renderer shows.

#include <cstdint>

class Object;
class RenderableSprite;
struct ParticleSheetSprite;

// False when the instance ID names no sprite.
bool ResolveParticleSheetSprite(int32_t instanceID, ParticleSheetSprite& out);
// Makes the particle texture sheets read their sprites through ResolveParticleSheetSprite.
void InstallParticleSheetSprites();
// The sprite `source` is or shows, with that sprite's instance ID; null for any other object
// and for a sprite renderer without a sprite.
RenderableSprite* ResolveShapeSprite(Object& source, int32_t& spriteInstanceID);
// Makes the particle shapes find their sprites through ResolveShapeSprite.
void InstallShapeSprites();
