#include "Classes/UI/LaunchScreen.h"

#include <cstdio>

namespace
{
std::string Formatted(const char* format, const char* a, const char* b = "", const char* c = "")
{
    char name[128];
    std::snprintf(name, sizeof(name), format, a, b, c);
    return name;
}
} // namespace

const char* OrientationSuffix(const OrientationMask& mask, int orientation)
{
    const bool portrait = mask.portrait || mask.portraitUpsideDown;
    const bool landscape = mask.landscapeLeft || mask.landscapeRight;
    if ((orientation == 1 || orientation == 2) && portrait)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && landscape)
        return "-Landscape";
    return portrait ? "-Portrait" : "-Landscape";
}

std::vector<std::string> LaunchImageCandidates(int idiom, const OrientationMask& mask, double width, double height, int orientation, double scale)
{
    std::vector<std::string> names;
    const char* suffix = OrientationSuffix(mask, orientation);
    if (idiom == 1)
    {
        const double limited = scale < 2.0 ? scale : 2.0;
        names.push_back(Formatted("LaunchImage%s%s%s~ipad", "-700", suffix, limited > 1.0 ? "@2x" : ""));
        names.push_back("LaunchImage");
        return names;
    }
    const auto matches = [width, height](double size) { return width == size || height == size; };
    if (matches(568))
    {
        names.push_back("LaunchImage-700-568h@2x");
        names.push_back("LaunchImage~568h");
    }
    else if (matches(667))
    {
        if (scale < 2.0)
            names.push_back("LaunchImage-800-667h");
        names.push_back("LaunchImage-800-667h@2x");
        names.push_back("LaunchImage~667h");
    }
    else if (matches(736))
    {
        if (scale < 3.0)
            names.push_back(Formatted("LaunchImage-800%s-736h", suffix));
        names.push_back(Formatted("LaunchImage-800%s-736h@3x", suffix));
        names.push_back("LaunchImage~736h");
    }
    else if (matches(812))
    {
        if (scale < 3.0)
            names.push_back(Formatted("LaunchImage-1100%s-2436h", suffix));
        names.push_back(Formatted("LaunchImage-1100%s-2436h@3x", suffix));
    }
    if (scale > 1.0)
        names.push_back("LaunchImage@2x");
    names.push_back("LaunchImage");
    return names;
}
