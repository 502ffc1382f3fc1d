#include "PlatformDependent/iPhonePlayer/RenderingShellBridge.h"

namespace
{
RenderingShellBridge s_Bridge;
}

void SetRenderingShellBridge(const RenderingShellBridge& bridge)
{
    s_Bridge = bridge;
}

const RenderingShellBridge& GetRenderingShellBridge()
{
    return s_Bridge;
}
