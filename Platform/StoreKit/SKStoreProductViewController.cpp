/*
 * Holds a load's completion until the answer comes, and lists the requested identifiers for the
 * whole process.
 */
#include "Platform/StoreKit/SKStoreProductViewController.h"

#include <mutex>
#include <utility>

namespace
{
// Guards the shared list, not the controllers' own members.
std::mutex s_Mutex;
std::vector<int64_t> s_Requested;
}

void SKStoreProductViewController::loadProductWithItemIdentifier(int64_t itemIdentifier, LoadCompletion completion)
{
    m_Item = itemIdentifier;
    m_Completion = std::move(completion);
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Requested.push_back(itemIdentifier);
}

void SKStoreProductViewController::AnswerLoad(bool loaded, const std::string& error)
{
    // Taken out before the call, so a load begun inside the completion keeps its own. The null is
    // needed because a moved-from function has an unspecified state.
    LoadCompletion completion = std::move(m_Completion);
    m_Completion = nullptr;
    if (completion)
        completion(loaded, loaded ? std::string() : error);
}

void SKStoreProductViewController::Finish()
{
    if (m_Delegate != nullptr)
        m_Delegate->productViewControllerDidFinish(this);
}

std::vector<int64_t> SKStoreProductViewController::RequestedItemsForTests()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Requested;
}

void SKStoreProductViewController::ResetForTests()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Requested.clear();
}
