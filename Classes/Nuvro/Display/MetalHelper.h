#pragma once
// The Metal display surfaces: the layer set-up and drawable proxies, the render target
// and its multisampled texture, depth and stencil textures, the engine surfaces that
// wrap them, and the frame: the drawable is acquired only when the engine really draws
// into the back buffer, then resolved into, presented and forgotten at the end. Building
// runs on the main thread, the frame steps on the thread that executes the device's
// commands.

#include <cstdint>
#include <memory>

#include "Classes/Nuvro/Display/DisplaySurface.h"

// Multisampling on, for every display surface.
void SetupRenderingMTL();
// 555 or 554 with wide colour available and wanted, else 81 or 80; the sRGB one with srgb.
uint32_t ChooseColorFormatMTL(const NuvroDisplaySurfaceMTL& surface);

void BuildSystemSurfaceMTL(NuvroDisplaySurfaceMTL* surface);
void ReleaseSystemSurfaceMTL(NuvroDisplaySurfaceMTL* surface);
void BuildTargetSurfaceMTL(NuvroDisplaySurfaceMTL* surface);
void ReleaseTargetSurfaceMTL(NuvroDisplaySurfaceMTL* surface);
void BuildDepthSurfaceMTL(NuvroDisplaySurfaceMTL* surface);
void ReleaseDepthSurfaceMTL(NuvroDisplaySurfaceMTL* surface);
void BuildEngineBuffersMTL(NuvroDisplaySurfaceMTL* surface);
void ReleaseEngineBuffersMTL(NuvroDisplaySurfaceMTL* surface);

void StartFrameRenderingMTL(NuvroDisplaySurfaceMTL* surface);
// The drawable's texture, acquiring the drawable on first use; null when the layer has
// none (the back buffer stays on the proxy) or for a null surface.
std::shared_ptr<MTLTexture> NextDrawableTextureMTL(NuvroDisplaySurfaceMTL* surface);
void ResolveFrameMTL(NuvroDisplaySurfaceMTL* surface);
void PresentDrawableMTL(NuvroDisplaySurfaceMTL* surface);
void PresentNonMainDisplayMTL(NuvroDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(NuvroDisplaySurfaceMTL* surface);
