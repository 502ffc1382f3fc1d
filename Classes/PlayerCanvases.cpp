#include "Classes/PlayerCanvases.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "Runtime/Misc/Player/PlayerRendering.h"

void InstallPlayerCanvasRendering()
{
    PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    hooks.updateCanvases = &UI::PlaceCameraCanvasesInFrame;
    hooks.finishCanvasUpdate = &UI::UpdateCanvasesInFrame;
    UI::CanvasDisplayQuery displays;
    displays.displayCount = &GetDisplayListSlotCount;
    displays.renderingSize = &GetDisplayListRenderingSize;
    UI::SetCanvasDisplayQuery(displays);
}

void UninstallPlayerCanvasRendering()
{
    PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    hooks.updateCanvases = nullptr;
    hooks.finishCanvasUpdate = nullptr;
    UI::SetCanvasDisplayQuery(UI::CanvasDisplayQuery());
}
