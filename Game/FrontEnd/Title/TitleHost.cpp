/*
 * Keeps the installed title host in one static pointer and falls back to a plain ITitleHost, whose
 * own method bodies serve as the defaults, so Current can return a reference.
 */
#include "Game/FrontEnd/Title/TitleHost.h"

namespace Game::FrontEnd
{
namespace
{
ITitleHost s_NoTitleHost;
ITitleHost* s_InstalledTitleHost = nullptr;
} // namespace

ScriptRuntime::Ref<NuvroEngine::Transform> ITitleHost::CameraRig() const
{
    return nullptr;
}

ScriptRuntime::Ref<NuvroEngine::GameObject> ITitleHost::HudObject() const
{
    return nullptr;
}

ScriptRuntime::Ref<NuvroEngine::Transform> ITitleHost::HudAnchorRoot() const
{
    return nullptr;
}

ITitleHost& ITitleHost::Current()
{
    return s_InstalledTitleHost != nullptr ? *s_InstalledTitleHost : s_NoTitleHost;
}

void ITitleHost::Install(ITitleHost* host)
{
    // Only the pointer is kept, so a host has to be replaced here before it is destroyed.
    s_InstalledTitleHost = host;
}
} // namespace Game::FrontEnd
