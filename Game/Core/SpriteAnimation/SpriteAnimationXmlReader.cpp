/*
 * Turns document text into a SpriteAnimationFile in one pass and then checks how its compositions
 * refer to each other. ParseFile loads the XML, reads the root settings, stores the frame duration
 * in a file-level variable and lets one DocumentReader build the main clip and then the listed
 * ones. The small read helpers throw ReadError through Fail, and ParseFile turns that into the
 * error text and a null result. The order matters: clips take their duration from the variable,
 * and references can be checked once the listed clips are in the file.
 */
#include "Game/Core/SpriteAnimation/SpriteAnimationXmlReader.h"

#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include <pugixml.hpp>

namespace Game::Core
{
namespace
{
// Written by ParseFile and read by ParseClip, since compositions carry a frame count but no
// duration. It keeps its value after the call, for CurrentFrameDuration.
float s_CurrentFrameDuration = 0;

constexpr const char* kRootElement = "animation";
constexpr const char* kSettingsElement = "settings";
constexpr const char* kCompositionElement = "composition";
constexpr const char* kCompositionListElement = "compositions";
constexpr const char* kLayerElement = "layer";
constexpr const char* kKeyElement = "key";
constexpr const char* kPropertyElement = "property";
constexpr const char* kImageAttribute = "image"; // also the name of a key's property group
constexpr const char* kNoParent = "none";

// A reading failure: the message names the element and what was wrong with it.
struct ReadError
{
    std::string message;
};

// Gives text such as <layer> "layer1" at offset 210. The document node has an empty name, so an
// error about a missing root starts with <>.
std::string Describe(const pugi::xml_node& node)
{
    std::string text = "<";
    text += node.name();
    text += ">";
    if (pugi::xml_attribute name = node.attribute("name"))
        text += " \"" + std::string(name.value()) + "\"";
    // pugixml gives a negative offset when a node has no position in the source, as for an empty
    // node, and the offset is then left out.
    const ptrdiff_t offset = node.offset_debug();
    if (offset >= 0)
        text += " at offset " + std::to_string(offset);
    return text;
}

// Does not return, so the helpers can use a value right after their check without an else branch.
[[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what)
{
    throw ReadError{"sprite animation: " + Describe(node) + ": " + what};
}

pugi::xml_node Child(const pugi::xml_node& node, const char* name)
{
    pugi::xml_node child = node.child(name);
    if (!child)
        Fail(node, std::string("missing element <") + name + ">");
    return child;
}

// The pointer leads into the document's own memory, so it and views made from it hold while the
// document lives. An attribute that is present but empty passes here.
const char* Text(const pugi::xml_node& node, const char* attribute)
{
    pugi::xml_attribute found = node.attribute(attribute);
    if (!found)
        Fail(node, std::string("missing attribute ") + attribute);
    return found.value();
}

float ReadFloat(const pugi::xml_node& node, const char* attribute)
{
    const std::string_view text = Text(node, attribute);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up: "12px" stops at the p and fails, and so do empty text, a
    // leading space and a plus sign. from_chars accepts "inf" and "nan", which is why the value
    // must also be finite.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        Fail(node, std::string("attribute ") + attribute + " is no number: \"" + std::string(text) + "\"");
    return value;
}

int32_t ReadInt(const pugi::xml_node& node, const char* attribute)
{
    const std::string_view text = Text(node, attribute);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value beyond 32 bits, such as 3000000000, comes back as an out of range error and fails
    // here instead of wrapping.
    if (error != std::errc() || end != text.data() + text.size())
        Fail(node, std::string("attribute ") + attribute + " is no integer: \"" + std::string(text) + "\"");
    return value;
}

int32_t ReadCount(const pugi::xml_node& node, const char* attribute)
{
    const int32_t value = ReadInt(node, attribute);
    if (value < 0)
        Fail(node, std::string("attribute ") + attribute + " is negative");
    return value;
}

SpriteLayerMode ReadMode(const pugi::xml_node& node)
{
    // The keys are views of string literals, which outlive the map. The match is exact, so
    // "normal" is an unknown mode.
    static const std::map<std::string_view, SpriteLayerMode> kModes = {
        {"Normal", SpriteLayerMode::Normal},
        {"Add", SpriteLayerMode::Add},
        {"Multiply", SpriteLayerMode::Multiply},
        {"Screen", SpriteLayerMode::Screen},
    };
    const std::string_view text = Text(node, "mode");
    auto found = kModes.find(text);
    if (found == kModes.end())
        Fail(node, "unknown mode \"" + std::string(text) + "\"");
    return found->second;
}

NuvroEngine::Vector3 ReadVector(const pugi::xml_node& node)
{
    // Braces evaluate from left to right, so of several bad components x is reported first.
    return NuvroEngine::Vector3{ReadFloat(node, "x"), ReadFloat(node, "y"), ReadFloat(node, "z")};
}

// Properties may come in any order, and a repeated one overwrites the earlier. An unknown name is
// skipped, but a property without a name is an error. What the group leaves out keeps the key's
// defaults.
void ReadKeyProperties(const pugi::xml_node& group, SpriteKeyFrame& key)
{
    for (pugi::xml_node property : group.children(kPropertyElement))
    {
        const std::string_view name = Text(property, "name");
        if (name == "anchor")
            key.Anchor = ReadVector(property);
        else if (name == "position")
            key.SetPosition(ReadVector(property));
        else if (name == "scale")
        {
            const NuvroEngine::Vector3 percent = ReadVector(property);
            // The document gives scale and opacity in percent: 50 becomes 0.5 here.
            key.Scale = NuvroEngine::Vector3{percent.x * 0.01f, percent.y * 0.01f, percent.z * 0.01f};
        }
        else if (name == "rotation")
            key.Rotation = ReadFloat(property, "value");
        else if (name == "opacity")
            key.Opacity = ReadFloat(property, "value") * 0.01f;
    }
}

// Serves one document: ParseClip runs once per composition and gathers references across them,
// then CheckReferences looks at them all together.
class DocumentReader
{
public:
    explicit DocumentReader(size_t documentSize) : m_DocumentSize(documentSize) {}

    std::unique_ptr<SpriteAnimationClip> ParseClip(const pugi::xml_node& element)
    {
        auto clip = std::make_unique<SpriteAnimationClip>();
        clip->Id = ReadInt(element, "id");
        clip->Width = ReadFloat(element, "width");
        clip->Height = ReadFloat(element, "height");
        clip->FrameCount = ReadCount(Child(element, kSettingsElement), "frameCount");
        clip->FrameDuration = s_CurrentFrameDuration;
        // With a duration of 0.1 and 10 frames the clip lasts 1 second.
        clip->Length = s_CurrentFrameDuration * static_cast<float>(clip->FrameCount);
        std::vector<std::pair<int32_t, pugi::xml_node>> parents;
        for (pugi::xml_node layerElement : element.children(kLayerElement))
        {
            auto layer = std::make_unique<SpriteLayerData>();
            const std::string_view type = Text(layerElement, "type");
            if (type == "composition")
            {
                layer->Kind = SpriteLayerKind::Composition;
                layer->ClipId = ReadInt(layerElement, "id");
                // The target may be a composition that is read later, so the reference is only
                // noted here, with its element for the error message.
                m_References.push_back({clip->Id, layer->ClipId, layerElement});
            }
            else if (type == "image")
            {
                layer->Kind = SpriteLayerKind::Image;
                layer->ImageName = Text(layerElement, kImageAttribute);
            }
            else
                Fail(layerElement, "unknown layer type \"" + std::string(type) + "\"");
            layer->Index = ReadInt(layerElement, "index");
            // A slot per index: bounded by the document's own size so that a crafted index
            // cannot ask for more memory than the text it came in.
            if (layer->Index < 0 || static_cast<size_t>(layer->Index) >= m_DocumentSize)
                Fail(layerElement, "layer index " + std::to_string(layer->Index) + " out of range");
            const std::string_view parent = Text(layerElement, "parent");
            // "none" becomes 0, and 0 means no parent, so a parent written as "0" gives the same
            // result and is not looked up.
            layer->ParentIndex = parent == kNoParent ? 0 : ReadInt(layerElement, "parent");
            if (layer->ParentIndex != 0)
                parents.push_back({layer->ParentIndex, layerElement});
            layer->Width = ReadInt(layerElement, "width");
            layer->Height = ReadInt(layerElement, "height");
            layer->LayerName = Text(layerElement, "name");
            layer->Mode = ReadMode(layerElement);
            // The clip is passed along, so its frame count and duration have to be set before the
            // layers are read.
            layer->SetTimeRange(ReadFloat(layerElement, "start"), ReadFloat(layerElement, "end"), *clip);
            for (pugi::xml_node keyElement : layerElement.children(kKeyElement))
            {
                SpriteKeyFrame key;
                key.Frame = ReadInt(keyElement, "frame");
                ReadKeyProperties(Child(keyElement, kImageAttribute), key);
                // Zero width or height or no opacity hides the key; the z scale plays no part.
                key.Visible = key.Scale.x != 0 && key.Scale.y != 0 && key.Opacity > 0;
                // Has to run before AddKey, while the last stored key is still the predecessor,
                // and after Visible is set, because visibility is compared too. The first key has
                // no predecessor and gets null.
                key.CompareWith(layer->Keys.empty() ? nullptr : &layer->Keys.back());
                layer->AddKey(key);
            }
            clip->AddLayer(std::move(layer));
        }
        // A parent may stand after its child in the document, so the lookup waits until the clip
        // has all its layers.
        for (const auto& [parentIndex, layerElement] : parents)
            if (clip->GetLayer(parentIndex) == nullptr)
                Fail(layerElement, "parent index " + std::to_string(parentIndex) + " names no layer of its composition");
        return clip;
    }

    // Every composition layer names a composition of the list, and no composition
    // contains itself through its layers.
    void CheckReferences(const SpriteAnimationFile& file) const
    {
        std::map<int32_t, std::set<int32_t>> edges;
        for (const Reference& reference : m_References)
        {
            // FindClip covers the listed compositions, so the id of the main clip is no valid
            // target unless a listed one shares it.
            if (file.FindClip(reference.to) == nullptr)
                Fail(reference.element, "composition " + std::to_string(reference.to) + " is not in the composition list");
            // The set merges layers that show the same composition, so each pair is walked once.
            edges[reference.from].insert(reference.to);
        }
        // Depth-first search with an explicit stack: 0 unvisited, 1 on the path, 2 done.
        std::map<int32_t, int> state;
        // Starting from the references is enough: a composition without outgoing ones cannot lie
        // on a cycle.
        for (const Reference& start : m_References)
        {
            if (state[start.from] != 0)
                continue;
            std::vector<std::pair<int32_t, std::set<int32_t>::const_iterator>> stack;
            state[start.from] = 1;
            stack.push_back({start.from, edges[start.from].cbegin()});
            while (!stack.empty())
            {
                auto& [clipId, next] = stack.back();
                if (next == edges[clipId].cend())
                {
                    // clipId refers into the top entry of the stack, so the state is written
                    // before that entry is popped.
                    state[clipId] = 2;
                    stack.pop_back();
                    continue;
                }
                // Moves on before descending, so that the search resumes at the next edge on its
                // return, and before push_back, which may move the entry.
                const int32_t to = *next++;
                // With 7 showing 8 and 8 showing 7, the search marks 7 and 8 as on the path, meets
                // 7 again from 8 and fails on the layer in 8. A composition already done is
                // skipped, so two clips may share one.
                if (state[to] == 1)
                    Fail(ElementOf(clipId, to), "composition " + std::to_string(to) + " contains itself");
                if (state[to] == 0)
                {
                    state[to] = 1;
                    // The lookup may add an empty set for a composition without references. Adding
                    // to a std::map leaves the iterators held on the stack valid.
                    stack.push_back({to, edges[to].cbegin()});
                }
            }
        }
    }

private:
    struct Reference
    {
        int32_t from;
        int32_t to;
        // A handle into the parsed document, which therefore has to outlive the reader.
        pugi::xml_node element;
    };
    pugi::xml_node ElementOf(int32_t from, int32_t to) const
    {
        for (const Reference& reference : m_References)
            if (reference.from == from && reference.to == to)
                return reference.element;
        return pugi::xml_node();
    }

    // Exclusive upper limit for layer indices, in bytes of text.
    size_t m_DocumentSize;
    std::vector<Reference> m_References;
};
} // namespace

// Zero until a document has passed the duration check. A document that fails before that check
// leaves the earlier value in place.
float SpriteAnimationXmlReader::CurrentFrameDuration()
{
    return s_CurrentFrameDuration;
}

std::unique_ptr<SpriteAnimationFile> SpriteAnimationXmlReader::ParseFile(std::string_view xml, std::string* error)
{
    // Declared outside the try block so that the nodes and text views used while reading stay
    // valid throughout.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
    {
        *error = "sprite animation: the document is no XML (" + std::string(parsed.description()) + " at offset " +
                 std::to_string(parsed.offset) + ")";
        return nullptr;
    }
    try
    {
        pugi::xml_node root = document.child(kRootElement);
        if (!root)
            Fail(document, std::string("missing element <") + kRootElement + ">");
        auto file = std::make_unique<SpriteAnimationFile>();
        pugi::xml_node settings = Child(root, kSettingsElement);
        file->FrameDuration = ReadFloat(settings, "frameDuration");
        file->FrameCount = ReadCount(settings, "frameCount");
        file->SettingValue = ReadFloat(settings, "value");
        if (!(file->FrameDuration > 0))
            Fail(settings, "frame duration is not positive");
        // Must come before the first ParseClip, which multiplies by it.
        s_CurrentFrameDuration = file->FrameDuration;
        DocumentReader reader(xml.size());
        file->MainClip = reader.ParseClip(Child(root, kCompositionElement));
        for (pugi::xml_node composition : Child(root, kCompositionListElement).children(kCompositionElement))
            file->AddClip(reader.ParseClip(composition));
        // Runs after the list is complete, so a composition may refer to one that follows it.
        reader.CheckReferences(*file);
        return file;
    }
    catch (const ReadError& failure)
    {
        *error = failure.message;
        // The partly built file was released when the exception left the try block. Exceptions of
        // other types are not caught here.
        return nullptr;
    }
}
} // namespace Game::Core
