#pragma once
// Stand-in for the in-app web view: loads are recorded, nothing is fetched or drawn. A
// load waits until the page answers (AnswerLoad, with the page's status); a show waits
// until its fade ends (EndFade), which runs the show's completion.

#include <functional>
#include <string>
#include <vector>

namespace WebKit
{
struct ViewRect
{
    float x = 0, y = 0, width = 0, height = 0;
};

class WebView
{
public:
    struct Load
    {
        std::string url;  // the address, or the base address of an HTML text
        std::string html; // empty for an address
    };

    WebView();
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    void HideToolbar() { m_ToolbarShown = false; }
    bool ToolbarShown() const { return m_ToolbarShown; }
    void SetReferenceRect(ViewRect rect) { m_Rect = rect; }
    ViewRect ReferenceRect() const { return m_Rect; }

    // Neither re-encodes its address.
    void LoadUrl(const std::string& url);
    void LoadHtml(const std::string& html, const std::string& baseUrl);
    const std::string& CurrentUrl() const { return m_CurrentUrl; }

    void Show(float fadeSeconds, std::function<void()> completion);
    bool Visible() const { return m_Visible; }
    void EvaluateJavaScript(const std::string& script) { m_Scripts.push_back(script); }

    // The page's status code and address when a load ends.
    std::function<void(int status, const std::string& url)> onPageFinished;
    // Asked when the page wants the view closed; true allows it.
    std::function<bool()> onShouldClose;

    // The page answering the last load, the fade ending, the page asking to close.
    void AnswerLoad(int status);
    void EndFade();
    bool RequestClose();

    const std::vector<Load>& Loads() const { return m_Loads; }
    const std::vector<std::string>& Scripts() const { return m_Scripts; }
    float FadeSeconds() const { return m_FadeSeconds; }
    // Views alive in this process.
    static int LiveCount();

private:
    bool m_ToolbarShown = true;
    ViewRect m_Rect;
    std::string m_CurrentUrl;
    bool m_Visible = false;
    float m_FadeSeconds = 0;
    std::function<void()> m_ShowCompletion;
    std::vector<Load> m_Loads;
    std::vector<std::string> m_Scripts;
};
} // namespace WebKit
