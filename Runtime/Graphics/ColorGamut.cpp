/*
 * Walks the player settings' gamut list in order and keeps the first entry the device can show.
 * The list, the answer and the frame it was computed in share one static cache, so repeated calls
 * within a frame cost only a comparison. The list is a copy, so a change to the settings needs
 * RebuildColorGamutList to be seen.
 */
#include "Runtime/Graphics/ColorGamut.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
struct GamutCache
{
    dynamic_array<int32_t> gamuts{kMemDynamicArray};
    int32_t active = kColorGamutSRGB;
    int32_t frame = -2;  // never a frame counter value, nor the -1 of no time manager
};
GamutCache s_Gamut;
DisplayGamutQuery s_DisplayGamutQuery = nullptr;

bool IsGamutSupported(int32_t gamut)
{
    if (gamut == kColorGamutSRGB)
        return true;
    // The capability flag comes first, so the screen is not queried on a device without
    // wide-colour output.
    if (gamut == kColorGamutDisplayP3)
        return GetGraphicsCaps().hasWideColorOutput && s_DisplayGamutQuery != nullptr && s_DisplayGamutQuery();
    return false;
}
}

void SetDisplayGamutQuery(DisplayGamutQuery query) { s_DisplayGamutQuery = query; }

void ResetColorGamutCache() { s_Gamut = GamutCache(); }

void RebuildColorGamutList()
{
    if (const PlayerSettings* settings = GetPlayerSettings())
        s_Gamut.gamuts = settings->m_ColorGamuts;
    s_Gamut.active = s_Gamut.gamuts.empty() ? kColorGamutSRGB : s_Gamut.gamuts[0];
}

int32_t PickSupportedColorGamut()
{
    if (GetPlayerSettings() == nullptr)
        return kColorGamutSRGB;
    for (int32_t gamut : s_Gamut.gamuts)
        if (IsGamutSupported(gamut))
            return gamut;
    return kColorGamutSRGB;
}

int32_t GetActiveColorGamut()
{
    // An empty copy is fetched again on each call, so settings that appear later are still picked
    // up.
    if (s_Gamut.gamuts.empty())
        RebuildColorGamutList();
    const TimeManager* time = GetTimeManagerPtr();
    const int32_t frame = time != nullptr ? time->GetFrameCount() : -1;
    if (frame == s_Gamut.frame)
        return s_Gamut.active;
    s_Gamut.active = PickSupportedColorGamut();
    s_Gamut.frame = frame;
    return s_Gamut.active;
}

bool IsDisplayP3GamutActive() { return GetActiveColorGamut() == kColorGamutDisplayP3; }
