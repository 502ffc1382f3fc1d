#include "ScriptApi/UI/LayoutRebuildRequests.h"

namespace NuvroEngine::UI
{
namespace
{
LayoutRebuildRequests s_NullRequests;
LayoutRebuildRequests* s_Installed = nullptr;
} // namespace

LayoutRebuildRequests& LayoutRebuildRequests::Current()
{
    return s_Installed != nullptr ? *s_Installed : s_NullRequests;
}

LayoutRebuildRequests* LayoutRebuildRequests::Install(LayoutRebuildRequests* requests)
{
    LayoutRebuildRequests* former = s_Installed;
    s_Installed = requests;
    return former;
}
} // namespace NuvroEngine::UI
