#pragma once
// The map from a device render surface to the render texture that owns it, filled when
// a texture creates its surfaces and emptied when it destroys them.

struct RenderSurfaceBase;
class RenderTexture;

// A null surface is ignored; a known surface takes the new texture.
void RegisterRenderSurface(const RenderSurfaceBase* surface, RenderTexture* texture);
void UnregisterRenderSurface(const RenderSurfaceBase* surface);
RenderTexture* FindRenderTextureBySurface(const RenderSurfaceBase* surface);
void ClearRenderSurfaceRegistry();
