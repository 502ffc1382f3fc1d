#pragma once
// The texture sheets of particle systems draw frames from a list of sprites: what they
// read of a sprite (its texture rectangle, pivot and texture) is answered here.

#include <cstdint>

struct ParticleSheetSprite;

// False when the instance ID names no sprite.
bool ResolveParticleSheetSprite(int32_t instanceID, ParticleSheetSprite& out);
// Makes the particle texture sheets read their sprites through ResolveParticleSheetSprite.
void InstallParticleSheetSprites();
