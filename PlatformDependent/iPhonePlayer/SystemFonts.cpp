/*
 * Turns CoreText font descriptors into plain records of names, file path and traits. The listing
 * walks UIFont's families and makes a descriptor for each font name, while the search describes
 * the wanted font and lets CoreText pick the match. Both paths end in DescribeFontDescriptor, so
 * an attribute that is absent leaves the same empty field either way.
 */
#include "PlatformDependent/iPhonePlayer/SystemFonts.h"

#include <cstring>

#include "Platform/CoreText/CTFontDescriptor.h"
#include "Platform/UIKit/UIFont.h"

namespace
{
// The file-system form of the URL goes through a 256-byte buffer; a longer path does not fit.
constexpr size_t kPathBufferSize = 256;

core::string CopyFontDescriptorString(const std::optional<std::string>& attribute)
{
    return attribute ? core::string(core::string_ref(attribute->data(), attribute->size()), kMemString) : core::string(kMemString);
}
}

SystemFontInfo DescribeFontDescriptor(const CTFontDescriptor& descriptor)
{
    SystemFontInfo info;
    // The size leaves out the terminating zero: 255 bytes still fit, while 256 leave the path
    // empty and the other fields filled.
    if (descriptor.url && descriptor.url->size() < kPathBufferSize)
        info.path = CopyFontDescriptorString(descriptor.url);
    info.familyName = CopyFontDescriptorString(descriptor.familyName);
    info.fontName = CopyFontDescriptorString(descriptor.name);
    info.styleName = CopyFontDescriptorString(descriptor.styleName);
    // Without traits both flags keep their 0, so 0 can also mean unknown.
    if (descriptor.symbolicTraits)
    {
        info.italic = (*descriptor.symbolicTraits & kCTFontItalicTrait) != 0 ? 1 : 0;
        info.bold = (*descriptor.symbolicTraits & kCTFontBoldTrait) != 0 ? 1 : 0;
    }
    return info;
}

dynamic_array<SystemFontInfo> GetSystemFonts()
{
    dynamic_array<SystemFontInfo> fonts(kMemString);
    for (const std::string& family : UIFont::familyNames())
    {
        for (const std::string& name : UIFont::fontNamesForFamilyName(family))
        {
            // A name that yields no descriptor is skipped, so the list can be shorter than the
            // names.
            if (CTFontDescriptorRef descriptor = CTFontDescriptorCreateWithNameAndSize(name, 0.0))
                fonts.push_back(DescribeFontDescriptor(*descriptor));
        }
    }
    return fonts;
}

SystemFontInfo FindSystemFont(const core::string& familyName, bool bold, bool italic)
{
    CTFontAttributes attributes;
    attributes.familyName.assign(familyName.c_str(), familyName.size());
    // The two traits are separate bits, so adding them equals combining them with OR.
    attributes.symbolicTraits = (italic ? kCTFontItalicTrait : 0u) + (bold ? kCTFontBoldTrait : 0u);
    CTFontDescriptorRef request = CTFontDescriptorCreateWithAttributes(attributes);
    if (request == nullptr)
        return SystemFontInfo();
    // The match is the closest font, so its bold and italic can differ from those asked for.
    CTFontDescriptorRef match = CTFontDescriptorCreateMatchingFontDescriptor(*request);
    return match != nullptr ? DescribeFontDescriptor(*match) : SystemFontInfo();
}
