#pragma once
// Font descriptors over the machine's installed fonts (fontconfig). A descriptor holds
// the attributes the engine reads: the PostScript name, the family and style names, the
// file's URL (a path here) and the symbolic traits (bit 0 italic, bit 1 bold). An
// attribute the font does not give is absent.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum CTFontSymbolicTraits : uint32_t
{
    kCTFontItalicTrait = 1u << 0,
    kCTFontBoldTrait = 1u << 1,
};

struct CTFontDescriptor
{
    std::optional<std::string> name;
    std::optional<std::string> familyName;
    std::optional<std::string> styleName;
    std::optional<std::string> url;
    std::optional<uint32_t> symbolicTraits;
};
typedef std::shared_ptr<const CTFontDescriptor> CTFontDescriptorRef;

// The attributes a descriptor is made from.
struct CTFontAttributes
{
    std::string familyName;
    uint32_t symbolicTraits = 0;
};

// The installed font with that PostScript name; null when none (the size does not
// matter for the attributes read here).
CTFontDescriptorRef CTFontDescriptorCreateWithNameAndSize(const std::string& name, double size);
// A descriptor that names what it asks for: the family and traits; null for an empty family.
CTFontDescriptorRef CTFontDescriptorCreateWithAttributes(const CTFontAttributes& attributes);
// The installed font that best matches the descriptor among the fonts of its family (the
// family is mandatory); null when the family is not installed.
CTFontDescriptorRef CTFontDescriptorCreateMatchingFontDescriptor(const CTFontDescriptor& descriptor);

// The installed families, sorted by name, and the PostScript names of one family's
// fonts, sorted by name; what UIFont answers.
std::vector<std::string> CTFontCopyFamilyNames();
std::vector<std::string> CTFontCopyNamesForFamily(const std::string& familyName);
