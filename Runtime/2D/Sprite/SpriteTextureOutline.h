#pragma once
// The tracer that gives a sprite that is no polygon its outlines: the graphics outline
// generator run over the sprite's rectangle of its texture, points relative to the pivot
// in texels (the sprite scales them into units).

void InstallSpriteTextureOutlineTracer();
