/*
 * Answers font queries by listing fontconfig's installed fonts and copying what is wanted into
 * descriptors or name lists. A query that reaches the library takes the mutex, makes sure the
 * configuration is loaded, builds a filter pattern and walks the matches with a visitor. Results
 * own their strings, so they outlive the patterns they came from. Making a descriptor from
 * attributes needs neither lock nor library; the matching call can later turn such a request into
 * an installed font.
 */
#include "Platform/CoreText/CTFontDescriptor.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace
{
// Not recursive: the public functions take it and the helpers run with it held, so a helper must
// not lock it again.
std::mutex s_Mutex;

// fontconfig's configuration is loaded once; every call below holds the lock, because
// the library's default configuration is not safe to use from several threads at once.
bool EnsureConfig()
{
    static const bool s_Ready = [] {
        if (FcInit() != FcTrue)
            return false;
        // The library's configuration and caches go at process end, not before.
        atexit([] { FcFini(); });
        return true;
    }();
    return s_Ready;
}

// Reads the value at index 0 of a property that may hold several; a missing or non-string value
// gives nullopt.
std::optional<std::string> StringOf(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return std::nullopt;
    // The pointer belongs to the pattern, so the text is copied before the font set is destroyed.
    return std::string(reinterpret_cast<const char*>(value));
}

CTFontDescriptorRef Describe(FcPattern* pattern)
{
    std::shared_ptr<CTFontDescriptor> descriptor = std::make_shared<CTFontDescriptor>();
    descriptor->name = StringOf(pattern, FC_POSTSCRIPT_NAME);
    descriptor->familyName = StringOf(pattern, FC_FAMILY);
    descriptor->styleName = StringOf(pattern, FC_STYLE);
    descriptor->url = StringOf(pattern, FC_FILE);
    int weight = 0, slant = 0;
    const bool hasWeight = FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch;
    const bool hasSlant = FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch;
    // With neither property the traits stay absent; with either one they are set, even to 0, so a
    // known plain font differs from an unknown one.
    if (hasWeight || hasSlant)
    {
        uint32_t traits = 0;
        // Oblique counts as italic too, being a slant other than roman.
        if (hasSlant && slant != FC_SLANT_ROMAN)
            traits |= kCTFontItalicTrait;
        // Heavier weights than bold also count as bold; demibold lies below the limit and does
        // not.
        if (hasWeight && weight >= FC_WEIGHT_BOLD)
            traits |= kCTFontBoldTrait;
        descriptor->symbolicTraits = traits;
    }
    return descriptor;
}

// The patterns passed to the visitor die with the font set, so a visitor must copy what it keeps.
template <typename Visit>
void ForEachFont(FcPattern* filter, Visit visit)
{
    // Listed patterns carry just these properties: an attribute newly read in Describe must be
    // added here or it will come back absent.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_POSTSCRIPT_NAME, FC_STYLE, FC_FILE, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, filter, objects);
    if (fonts != nullptr)
    {
        for (int i = 0; i < fonts->nfont; ++i)
            visit(fonts->fonts[i]);
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
}

void SortUnique(std::vector<std::string>& names)
{
    // std::unique drops only neighbouring duplicates, hence the sort first; fonts of one family
    // repeat its name.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}
}

CTFontDescriptorRef CTFontDescriptorCreateWithNameAndSize(const std::string& name, double)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (name.empty() || !EnsureConfig())
        return nullptr;
    FcPattern* filter = FcPatternCreate();
    FcPatternAddString(filter, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
    CTFontDescriptorRef found;
    // The walk cannot be stopped early, so matches after the first are passed over.
    ForEachFont(filter, [&](FcPattern* font) {
        if (found == nullptr)
            found = Describe(font);
    });
    FcPatternDestroy(filter);
    return found;
}

CTFontDescriptorRef CTFontDescriptorCreateWithAttributes(const CTFontAttributes& attributes)
{
    if (attributes.familyName.empty())
        return nullptr;
    std::shared_ptr<CTFontDescriptor> descriptor = std::make_shared<CTFontDescriptor>();
    descriptor->familyName = attributes.familyName;
    descriptor->symbolicTraits = attributes.symbolicTraits;
    return descriptor;
}

CTFontDescriptorRef CTFontDescriptorCreateMatchingFontDescriptor(const CTFontDescriptor& descriptor)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!descriptor.familyName || !EnsureConfig())
        return nullptr;
    // Absent traits count as 0, which favours a plain font.
    const uint32_t wanted = descriptor.symbolicTraits.value_or(0);
    // Among the family's own fonts only (the family is mandatory): the one with the most
    // of the asked traits and the fewest others, ties going to the first in name order.
    FcPattern* filter = FcPatternCreate();
    FcPatternAddString(filter, FC_FAMILY, reinterpret_cast<const FcChar8*>(descriptor.familyName->c_str()));
    std::vector<CTFontDescriptorRef> candidates;
    ForEachFont(filter, [&](FcPattern* font) {
        // The filter can also match a font by a further family name; this keeps those whose first
        // name is exactly the one asked for.
        if (StringOf(font, FC_FAMILY) == descriptor.familyName)
            candidates.push_back(Describe(font));
    });
    FcPatternDestroy(filter);
    // The listing order is not relied on: sorting makes ties repeatable. A font without a name
    // sorts as an empty string.
    std::sort(candidates.begin(), candidates.end(), [](const CTFontDescriptorRef& a, const CTFontDescriptorRef& b) {
        return a->name.value_or("") < b->name.value_or("");
    });
    CTFontDescriptorRef best;
    int bestScore = -1;
    for (const CTFontDescriptorRef& candidate : candidates)
    {
        const uint32_t traits = candidate->symbolicTraits.value_or(0);
        // Two points for a wanted trait, one lost for an unwanted one. Asking for bold (2): bold
        // scores 2 + 2 = 4, bold italic 2 + 1 = 3, plain 0 + 2 = 2, italic 0 + 1 = 1.
        const int score = 2 * __builtin_popcount(traits & wanted) + (2 - __builtin_popcount(traits & ~wanted & 3u));
        // Strictly greater keeps the earlier of two equals, and starting at -1 lets a candidate
        // scoring 0 still be chosen.
        if (score > bestScore)
        {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

std::vector<std::string> CTFontCopyFamilyNames()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    std::vector<std::string> names;
    if (!EnsureConfig())
        return names;
    // An empty pattern filters nothing out, so the walk covers all listed fonts.
    FcPattern* all = FcPatternCreate();
    ForEachFont(all, [&](FcPattern* font) {
        if (std::optional<std::string> family = StringOf(font, FC_FAMILY))
            names.push_back(*family);
    });
    FcPatternDestroy(all);
    SortUnique(names);
    return names;
}

std::vector<std::string> CTFontCopyNamesForFamily(const std::string& familyName)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    std::vector<std::string> names;
    if (familyName.empty() || !EnsureConfig())
        return names;
    FcPattern* filter = FcPatternCreate();
    FcPatternAddString(filter, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName.c_str()));
    ForEachFont(filter, [&](FcPattern* font) {
        // A font lists further family names after its own; it belongs to its own only.
        std::optional<std::string> name = StringOf(font, FC_POSTSCRIPT_NAME);
        // A font without a PostScript name is left out, since nothing could look it up by name.
        if (name && StringOf(font, FC_FAMILY) == familyName)
            names.push_back(*name);
    });
    FcPatternDestroy(filter);
    SortUnique(names);
    return names;
}
