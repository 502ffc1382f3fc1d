/*
 * Holds the installed provider as one atomic pointer; release and acquire let a reader see the
 * provider as it was set up before installation.
 */
#include "Modules/NuvroWebRequest/WebConnection.h"

#include <atomic>

namespace
{
std::atomic<WebConnectionProvider*> s_WebConnectionProvider{nullptr};
}

void SetWebConnectionProvider(WebConnectionProvider* provider)
{
    s_WebConnectionProvider.store(provider, std::memory_order_release);
}

WebConnectionProvider* GetWebConnectionProvider()
{
    return s_WebConnectionProvider.load(std::memory_order_acquire);
}
