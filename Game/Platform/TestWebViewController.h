#pragma once
// Test support: a web view that counts the pages it was asked to show.

#include <cstdint>

#include "Game/Platform/WebViewController.h"

namespace Game::Platform
{
class TestWebViewController : public WebViewController
{
public:
    void ShowFirstPage() override { ++firstPages; }
    void ShowSecondPage() override { ++secondPages; }

    int32_t firstPages;
    int32_t secondPages;
};
} // namespace Game::Platform
