/*
 * Joins the UI and text modules to the player's frame by storing function pointers in the shared
 * hook table and giving the canvases a display query made of two display-list functions.
 * Uninstalling resets the same fields one by one, so a hook added to one function needs its
 * counterpart in the other.
 */
#include "Classes/PlayerCanvases.h"

#include "Classes/PlayerFonts.h"

#include "Modules/TextRendering/TextGenerationCache.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchDrawing.h"
#include "Modules/UI/CanvasBatchIntermediateRenderer.h"
#include "Modules/UI/CanvasManager.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "Application/Player/PlayerRendering.h"

void InstallPlayerCanvasRendering()
{
    InstallPlayerFonts();
    PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    hooks.updateCanvases = &UI::PlaceCameraCanvasesInFrame;
    hooks.finishCanvasUpdate = &UI::UpdateCanvasesInFrame;
    hooks.canvasOverlay = &UI::DrawCanvasOverlaysInFrame;
    hooks.emitCanvasGeometry = &UI::EmitCanvasGeometryInFrame;
    hooks.textCleanupCachedData = &TextRendering::CleanupTextGenerationCache;
    UI::CanvasDisplayQuery displays;
    displays.displayCount = &GetDisplayListSlotCount;
    displays.renderingSize = &GetDisplayListRenderingSize;
    UI::SetCanvasDisplayQuery(displays);
}

void UninstallPlayerCanvasRendering()
{
    UninstallPlayerFonts();
    PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    hooks.updateCanvases = nullptr;
    hooks.finishCanvasUpdate = nullptr;
    hooks.canvasOverlay = nullptr;
    hooks.emitCanvasGeometry = nullptr;
    hooks.textCleanupCachedData = nullptr;
    // A default-constructed query replaces the whole earlier one, so neither display-list function
    // stays set.
    UI::SetCanvasDisplayQuery(UI::CanvasDisplayQuery());
}
