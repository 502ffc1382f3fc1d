/*
 * Holds the installed controller in one file-local pointer, null until Install, which replaces
 * without deleting.
 */
#include "Game/FrontEnd/Bubbles/BubbleContext.h"

namespace Game::FrontEnd
{
namespace
{
IBubbleContext* s_InstalledBubbleContext = nullptr;
}

IBubbleContext* IBubbleContext::Installed()
{
    return s_InstalledBubbleContext;
}

void IBubbleContext::Install(IBubbleContext* context)
{
    s_InstalledBubbleContext = context;
}
} // namespace Game::FrontEnd
