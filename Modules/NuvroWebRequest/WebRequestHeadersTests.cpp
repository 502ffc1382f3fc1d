#include "Modules/NuvroWebRequest/WebRequestHeaders.h"

#include <gtest/gtest.h>

#include <string>

TEST(WebRequestHeaders, RequestHeadersAreCheckedNameThenValueThenTheNamesTheSystemOwns)
{
    const struct
    {
        std::string name;
        std::string value;
        int32_t result;
    } cases[] = {
        {"User-Agent", "Agent (nested (comment) here)", kWebResultOk},
        {"From", "me (a comment)", kWebResultBadHeaderValue},
        {"accept-language", "en (x)", kWebResultBadHeaderValue},
        {"User-Agent", "closes) without opening", kWebResultBadHeaderValue},
        {"User-Agent", "(never closed", kWebResultBadHeaderValue},
        {"X-Quote", "\"unclosed", kWebResultBadHeaderValue},
        {"X-Quote", "\"an \\\" escaped quote\"", kWebResultOk},
        {"X-Quote", "\"(not a comment) inside quotes\"", kWebResultOk},
        {"From", "\"(quoted) parentheses\"", kWebResultOk},
        {"X-Escape", "a \\ outside quotes", kWebResultBadHeaderValue},
        {"X-Tab", "a\tb", kWebResultBadHeaderValue},
        {"X-Folded", "first\r\n second", kWebResultOk},
        {"X-Folded", "first\r\n\tsecond", kWebResultOk},
        {"X-Folded", "first\r\nsecond", kWebResultBadHeaderValue},
        {"X-Folded", "ends\r\n", kWebResultBadHeaderValue},
        {"X-Folded", "bare\rcarriage", kWebResultBadHeaderValue},
        {"X-High", "caf\xc3\xa9", kWebResultBadHeaderValue},
        {"X-Del", "a\x7f", kWebResultBadHeaderValue},
        {"X-Empty", "", kWebResultOk},
        {"Has Blank", "v", kWebResultBadHeaderName},
        {"Has:Colon", "v", kWebResultBadHeaderName},
        {"", "v", kWebResultBadHeaderName},
        {"Caf\xc3\xa9", "v", kWebResultBadHeaderName},
        // A bad value is reported before a forbidden name.
        {"Host", "a\tb", kWebResultBadHeaderValue},
        {"X-Nuvro-Version", "1", kWebResultSystemHeader},
        {"Content-Length", "5", kWebResultSystemHeader},
        {"Sec-Fetch-Mode", "cors", kWebResultSystemHeader},
        {"PROXY-Authorization", "x", kWebResultSystemHeader},
        {"sEc-", "x", kWebResultSystemHeader},
        // Names compare without regard to case, as HTTP says they do.
        {"host", "example.com", kWebResultSystemHeader},
        {"content-length", "5", kWebResultSystemHeader},
        {"x-nuvro-version", "1", kWebResultSystemHeader},
        {"dnt", "1", kWebResultSystemHeader},
        {"Hostname", "x", kWebResultOk},
        {"Secret", "x", kWebResultOk},
    };
    for (const auto& c : cases)
    {
        HeaderHelper headers;
        EXPECT_EQ(SetRequestHeader(headers, c.name, c.value, true), c.result) << c.name << ": " << c.value;
        EXPECT_EQ(headers.Count(), c.result == kWebResultOk ? 1u : 0u) << c.name;
    }
}

TEST(WebRequestHeaders, SettingReplacesOrJoinsTheFirstEntryWhateverItsCase)
{
    HeaderHelper headers;
    EXPECT_EQ(SetRequestHeader(headers, "Content-Type", "text/plain", true), kWebResultOk);
    EXPECT_EQ(SetRequestHeader(headers, "content-type", "application/json", true), kWebResultOk);
    ASSERT_EQ(headers.Count(), 1u);
    EXPECT_EQ(headers.Entries()[0].first, "Content-Type");
    EXPECT_STREQ(headers.Get("CONTENT-TYPE"), "application/json");

    headers.Set("Set-Cookie", "a=1", false);
    headers.Set("set-cookie", "b=2", false);
    EXPECT_STREQ(headers.Get("Set-Cookie"), "a=1,b=2");
    EXPECT_EQ(headers.Get("Cookie"), nullptr);
    EXPECT_EQ(headers.Get("Content-Type-X"), nullptr);
}

TEST(WebRequestHeaders, ErrorAndStatusTexts)
{
    const struct
    {
        int64_t code;
        const char* text; // null: none
    } errors[] = {{0, nullptr}, {1, nullptr}, {39, nullptr}, {-1, nullptr}, {2, "Unknown Error"}, {10, "Generic/unknown HTTP error"},
                  {17, "Request aborted"}, {30, "Encountered invalid redirect (missing Location header?)"}, {38, "No Internet Connection"}};
    for (const auto& e : errors)
    {
        const char* text = GetWebErrorString(e.code);
        if (e.text == nullptr)
            EXPECT_EQ(text, nullptr) << e.code;
        else
            EXPECT_STREQ(text, e.text) << e.code;
    }
    const struct
    {
        int64_t status;
        const char* text;
    } statuses[] = {{200, "OK"}, {306, "Unknown HTTP status"}, {999, "Unknown HTTP status"}, {0, "Unknown HTTP status"}, {418, "I'm a teapot"},
                    {308, "Permanent Redirect"}, {511, "Network Authentication Required"}, {509, "Unknown HTTP status"}};
    for (const auto& s : statuses)
        EXPECT_STREQ(GetHTTPStatusString(s.status), s.text) << s.status;
}

TEST(WebRequestHeaders, MethodsAndTokens)
{
    EXPECT_STREQ(GetWebMethodText(kWebMethodGet, "X"), "GET");
    EXPECT_STREQ(GetWebMethodText(kWebMethodHead, ""), "HEAD");
    EXPECT_STREQ(GetWebMethodText(kWebMethodCustom, "PATCH"), "PATCH");
    EXPECT_STREQ(GetWebMethodText(9, "PATCH"), "unknown");
    const struct
    {
        const char* text;
        bool valid;
    } tokens[] = {{"PATCH", true}, {"M-SEARCH", true}, {"", false}, {"GET /evil HTTP/1.1\r\nHost: x", false}, {"A B", false}, {"A\nB", false}, {"A(B", false}};
    for (const auto& t : tokens)
        EXPECT_EQ(IsValidHttpToken(t.text), t.valid) << t.text;
}
