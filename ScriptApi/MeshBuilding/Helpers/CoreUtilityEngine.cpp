// The non-generic members of CoreUtility: transforms and game objects, and small text parsers.

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/RunObject.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using TransformRef = ScriptRuntime::Ref<NuvroEngine::Transform>;
using ChildrenByParent = System::Collections::Generic::Dictionary<TransformRef, ArrayRef<TransformRef>>;

// The children detached by UnparentChildren and not yet re-attached, by parent, for this
// run of the runtime.
ScriptRuntime::RunObject<ChildrenByParent> s_ChildrenByParent;

// Makes the dictionary on the first call of a run and hands back the same one afterwards, which is
// how ReparentChildren finds what UnparentChildren stored.
ChildrenByParent& Detached()
{
    return *s_ChildrenByParent.GetOrMake([] { return ScriptRuntime::New<ChildrenByParent>(); }).Get();
}

// The characters a colour text may hold; everything else is dropped before parsing.
constexpr std::u16string_view kColorCharacters = u"0123456789.,-";
// Removed from a vector-list text before it is split into lines.
constexpr std::u16string_view kVectorListRemoved = u"\r";
// A vector-list line holding this is a comment.
constexpr std::u16string_view kVectorListComment = u"//";

// Keeps one byte per UTF-16 unit. A non-ASCII unit becomes '?' and is not dropped, so ParseFloat
// refuses the part instead of reading a number with a character missing.
std::string Narrow(std::u16string_view text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return narrow;
}

// A whole float in the invariant format, surrounding white space allowed.
bool ParseFloat(const std::string& text, float* value)
{
    const char* begin = text.c_str();
    // strtof would skip this space itself; it is skipped here so that an empty or blank part is
    // recognised and refused.
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (*begin == '\0')
        return false;
    char* end = nullptr;
    // strtof sets errno on a range error but never clears it, so a stale ERANGE from an earlier
    // call would make a good number fail.
    errno = 0;
    const float parsed = std::strtof(begin, &end);
    // No digits consumed, or a magnitude a float cannot hold, such as 1e50.
    if (end == begin || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Anything left over refuses the whole text: "1.5x" stops at the x and fails, while "1.5 "
    // passes.
    if (*end != '\0')
        return false;
    *value = parsed;
    return true;
}

// The parts are views into the text, so the caller must keep it alive and unchanged while using
// them. Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty
// part, so the result always has at least one entry.
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::u16string_view::npos; at = text.find(separator, start))
    {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The reference is to the caller's own string and is good only while that string lives.
const System::String& TextOf(const ScriptRuntime::Ref<System::String>& text)
{
    if (text.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *text.Get();
}
} // namespace

ArrayRef<NuvroEngine::Vector3> CoreUtility::ToWorldSpace(NuvroEngine::Transform& transform, const ArrayRef<NuvroEngine::Vector3>& points)
{
    ScriptRuntime::Array<NuvroEngine::Vector3>& source = CoreUtilityDetail::Deref(points);
    ArrayRef<NuvroEngine::Vector3> world = ScriptRuntime::NewArray<NuvroEngine::Vector3>(source.Length());
    for (int32_t i = 0; i < source.Length(); ++i)
        (*world.Get())[i] = transform.TransformPoint(source[i]);
    return world;
}

ScriptRuntime::Ref<NuvroEngine::GameObject> CoreUtility::EmptyGameObjectWithTransform(NuvroEngine::Transform& source)
{
    // The new object has no parent, so its local values are world values: it takes the
    // source's world rotation and lossy scale, or it would not sit where the source does
    // under a rotated or scaled parent.
    ScriptRuntime::Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>();
    ScriptRuntime::Ref<NuvroEngine::Transform> placed = made->transform();
    placed->set_position(source.position());
    placed->set_localRotation(source.rotation());
    placed->set_localScale(source.lossyScale());
    return made;
}

void CoreUtility::UnparentChildren(const TransformRef& parent)
{
    if (parent.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const int32_t count = parent->childCount();
    ArrayRef<TransformRef> children = ScriptRuntime::NewArray<TransformRef>(count);
    // All children are read before the first is detached, because detaching shortens the parent's
    // child list and would shift the later positions under the loop.
    for (int32_t i = 0; i < count; ++i)
        (*children.Get())[i] = parent->GetChild(i);
    for (const TransformRef& child : *children.Get())
        child->SetParent(nullptr, true);
    // A parent without children is recorded too, with an empty array, so a later ReparentChildren
    // still returns true for it.
    Detached().Add(parent, children);
}

bool CoreUtility::ReparentChildren(const TransformRef& parent)
{
    ArrayRef<TransformRef> children;
    if (!Detached().TryGetValue(parent, &children))
        return false;
    // Going first to last restores the sibling order, as each child joins behind those already
    // attached; the true argument keeps its current world pose.
    for (const TransformRef& child : *children.Get())
        child->SetParent(parent, true);
    // Dropping the record lets the same parent be unparented again; left in place, it would make
    // the next UnparentChildren raise the duplicate-key error.
    Detached().Remove(parent);
    return true;
}

// Filtering first lets decorated text through: "RGBA(1.0, 0.5, 0, 1)" is reduced to "1.0,0.5,0,1".
// Exponents do not survive it: "1e-3" becomes "1-3", which ParseFloat refuses. Parts after the
// fourth are ignored, and the channels are not clamped to a range.
bool CoreUtility::TryParseColor(const ScriptRuntime::Ref<System::String>& text, NuvroEngine::Color* color)
{
    std::u16string kept;
    for (char16_t c : TextOf(text).View())
        if (kColorCharacters.find(c) != std::u16string_view::npos)
            kept.push_back(c);
    const std::vector<std::u16string_view> parts = Split(kept, u',');
    if (parts.size() < 4)
        return false;
    // Parsed into a local array first, so a bad third or fourth part cannot leave the caller's
    // colour half written.
    float channels[4];
    for (size_t i = 0; i < 4; ++i)
        if (!ParseFloat(Narrow(parts[i]), &channels[i]))
            return false;
    *color = NuvroEngine::Color{channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// Unlike TryParseColor, a failed parse here leaves the colour opaque white, since white is stored
// before the text is looked at.
bool CoreUtility::ColorWithString(const ScriptRuntime::Ref<System::String>& text, NuvroEngine::Color* color)
{
    *color = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    return TryParseColor(text, color);
}

ArrayRef<NuvroEngine::Vector3> CoreUtility::StringToVector3Array(const ScriptRuntime::Ref<System::String>& text)
{
    std::u16string cleaned(TextOf(text).View());
    // The search resumes at the same position, not one past it, because the erase has moved the
    // following text there; two adjacent matches are both removed.
    for (size_t at = cleaned.find(kVectorListRemoved); at != std::u16string::npos; at = cleaned.find(kVectorListRemoved, at))
        cleaned.erase(at, kVectorListRemoved.size());
    std::vector<NuvroEngine::Vector3> vectors;
    for (std::u16string_view line : Split(cleaned, u'\n'))
    {
        // The marker counts anywhere in the line, so "1,2,3 // top" is dropped whole, numbers
        // included.
        if (line.find(kVectorListComment) != std::u16string_view::npos)
            continue;
        const std::vector<std::u16string_view> parts = Split(line, u',');
        NuvroEngine::Vector3 v;
        // The size test comes first and guards the three accesses. A blank line splits into one
        // part and is skipped; parts after the third are ignored. When a later number fails, the
        // partly filled vector is discarded.
        if (parts.size() >= 3 && ParseFloat(Narrow(parts[0]), &v.x) && ParseFloat(Narrow(parts[1]), &v.y) && ParseFloat(Narrow(parts[2]), &v.z))
            vectors.push_back(v);
    }
    ArrayRef<NuvroEngine::Vector3> result = ScriptRuntime::NewArray<NuvroEngine::Vector3>(static_cast<int32_t>(vectors.size()));
    for (size_t i = 0; i < vectors.size(); ++i)
        (*result.Get())[static_cast<int32_t>(i)] = vectors[i];
    return result;
}

ScriptRuntime::Ref<System::String> CoreUtility::ControlKeyString(char16_t character)
{
    // Two different symbols share the name "Alt", so the name cannot be turned back into the
    // character.
    switch (character)
    {
    case u'\u21E7':
        return System::String::New("Shift");
    case u'\u2318':
        return System::String::New("Command");
    case u'\u2325':
    case u'\u2387':
        return System::String::New("Alt");
    case u'\u232B':
        return System::String::New("Delete");
    default:
        return System::String::NewUtf16(std::u16string_view(&character, 1));
    }
}

NuvroEngine::Vector2 CoreUtility::Divide(NuvroEngine::Vector2 a, NuvroEngine::Vector2 b)
{
    return NuvroEngine::Vector2{a.x / b.x, a.y / b.y};
}

// Component by component: (6, 4, 9) by (2, 4, 3) is (3, 1, 3). Divisors are not checked, so a zero
// component gives infinity or not-a-number, not a script error.
NuvroEngine::Vector3 CoreUtility::Divide(NuvroEngine::Vector3 a, NuvroEngine::Vector3 b)
{
    return NuvroEngine::Vector3{a.x / b.x, a.y / b.y, a.z / b.z};
}
} // namespace Nuvro::MeshBuilding
