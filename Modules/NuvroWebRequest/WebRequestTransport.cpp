#include "Modules/NuvroWebRequest/WebRequestTransport.h"

bool StatusHelper::IsFinal() const
{
    switch (GetStatusCode())
    {
        case 100:
        case 101:
        case 300:
        case 301:
        case 302:
        case 303:
        case 305:
        case 307:
        case 308: return false;
        default: return true;
    }
}

bool IsFollowedRedirect(int64_t status, const HeaderHelper& headers)
{
    switch (status)
    {
        case 301:
        case 302:
        case 303:
        case 305:
        case 307:
        case 308: return true;
        case 300: return headers.Has("Location");
        default: return false;
    }
}
