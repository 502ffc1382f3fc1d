#include "Platform/WebKit/WebView.h"

#include <utility>

namespace WebKit
{
namespace
{
int s_LiveViews = 0;
}

WebView::WebView()
{
    ++s_LiveViews;
}

WebView::~WebView()
{
    --s_LiveViews;
}

int WebView::LiveCount()
{
    return s_LiveViews;
}

void WebView::LoadUrl(const std::string& url)
{
    m_Loads.push_back({url, {}});
    m_CurrentUrl = url;
}

void WebView::LoadHtml(const std::string& html, const std::string& baseUrl)
{
    m_Loads.push_back({baseUrl, html});
    m_CurrentUrl = baseUrl;
}

void WebView::Show(float fadeSeconds, std::function<void()> completion)
{
    m_FadeSeconds = fadeSeconds;
    m_ShowCompletion = std::move(completion);
}

void WebView::AnswerLoad(int status)
{
    // The handler may detach itself or destroy the view: call a copy.
    if (std::function<void(int, const std::string&)> handler = onPageFinished)
        handler(status, m_CurrentUrl);
}

void WebView::EndFade()
{
    if (!m_ShowCompletion)
        return;
    m_Visible = true;
    std::function<void()> completion = std::move(m_ShowCompletion);
    m_ShowCompletion = nullptr;
    completion();
}

bool WebView::RequestClose()
{
    std::function<bool()> handler = onShouldClose;
    return !handler || handler();
}
} // namespace WebKit
