/*
 * Connects the text module to the platform's font list by installing two callbacks, one that lists
 * the fonts and one that matches a family and style. Both convert the platform's record to the
 * module's own type.
 */
#include "Classes/PlayerFonts.h"

#include <string>
#include <vector>

#include "Modules/TextRendering/FontFaces.h"
#include "PlatformDependent/iPhonePlayer/SystemFonts.h"

namespace
{
TextRendering::InstalledFont ToInstalledFont(const SystemFontInfo& info)
{
    TextRendering::InstalledFont font;
    font.family.assign(info.familyName.data(), info.familyName.size());
    font.path.assign(info.path.data(), info.path.size());
    font.bold = info.bold != 0;
    font.italic = info.italic != 0;
    return font;
}

std::vector<TextRendering::InstalledFont> ListPlayerFonts()
{
    std::vector<TextRendering::InstalledFont> fonts;
    // A font without a file path is left out, as there would be no file to open for it.
    for (const SystemFontInfo& info : GetSystemFonts())
        if (!info.path.empty())
            fonts.push_back(ToInstalledFont(info));
    return fonts;
}

bool MatchPlayerFont(const std::string& family, bool bold, bool italic, TextRendering::InstalledFont& found)
{
    const SystemFontInfo info = FindSystemFont(core::string(family.data(), family.size()), bold, italic);
    // A match needs both a family and a path; otherwise found is left untouched.
    if (info.familyName.empty() || info.path.empty())
        return false;
    found = ToInstalledFont(info);
    return true;
}
} // namespace

void InstallPlayerFonts()
{
    TextRendering::InstalledFontQuery query;
    query.list = &ListPlayerFonts;
    query.match = &MatchPlayerFont;
    TextRendering::SetInstalledFontQuery(query);
}

void UninstallPlayerFonts()
{
    // An empty query replaces the installed one, so repeating the call does no harm.
    TextRendering::SetInstalledFontQuery(TextRendering::InstalledFontQuery());
}
