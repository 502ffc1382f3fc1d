/*
 * Builds a shader library from source text by plain text search, with no parser behind it. Compile
 * first looks for an error directive, which ends the work at once, then for a warning, then walks
 * the text word by word for function declarations, and last gathers the attributes. The helpers
 * share a cursor style: they take a position by reference and leave it just past what they
 * consumed, so calls chain along a declaration. The library keeps the results as plain records,
 * and newFunctionWithName later turns one record into a function object.
 */
#include "Platform/Metal/MetalLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace
{
bool IsNameCharacter(char c)
{
    // The cast matters because isalnum is undefined for a negative char, which a non-ASCII byte
    // can be.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The word starting at `at`, or empty when none starts there.
std::string WordAt(const std::string& text, size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0)
        ++at;
    size_t start = at;
    // Colons and angle brackets count as part of the word, so "metal::float4" or
    // "texture2d<float>" comes back whole; a comma or a blank ends it.
    while (at < text.size() && (IsNameCharacter(text[at]) || text[at] == ':' || text[at] == '<' || text[at] == '>'))
        ++at;
    return text.substr(start, at - start);
}

// Skips blanks and any `[[...]]` attributes that stand between a return type and a name.
void SkipBlanksAndAttributes(const std::string& text, size_t& at)
{
    for (;;)
    {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0)
            ++at;
        if (text.compare(at, 2, "[[") != 0)
            return;
        size_t end = text.find("]]", at);
        // An attribute that is never closed moves the cursor to the end of the text, where the
        // next compare fails and the loop ends.
        at = end == std::string::npos ? text.size() : end + 2;
    }
}

// The text of a preprocessor line "#error ..." / "#warning ...", if one exists.
bool FindDirective(const std::string& text, const std::string& directive, std::string* message)
{
    size_t at = 0;
    while ((at = text.find(directive, at)) != std::string::npos)
    {
        size_t lineStart = text.rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        bool startsLine = std::all_of(text.begin() + lineStart, text.begin() + at, [](char c) { return c == ' ' || c == '\t'; });
        size_t end = text.find('\n', at);
        // Only blanks may precede the directive on its line, and no name character may follow it,
        // so "#errors" does not match "#error".
        if (startsLine && (at + directive.size() >= text.size() || !IsNameCharacter(text[at + directive.size()])))
        {
            size_t begin = at + directive.size();
            std::string rest = text.substr(begin, (end == std::string::npos ? text.size() : end) - begin);
            // With nothing but blanks after the directive, find_first_not_of gives npos and the
            // whole string is erased, leaving an empty message.
            rest.erase(0, rest.find_first_not_of(" \t"));
            *message = rest;
            return true;
        }
        at += directive.size();
    }
    return false;
}

MTLDataType DataTypeNamed(const std::string& name)
{
    static const std::pair<const char*, MTLDataType> kTypes[] = {{"float", MTLDataTypeFloat}, {"float2", MTLDataTypeFloat2}, {"float3", MTLDataTypeFloat3},
        {"float4", MTLDataTypeFloat4}, {"half", MTLDataTypeHalf}, {"half2", MTLDataTypeHalf2}, {"half3", MTLDataTypeHalf3}, {"half4", MTLDataTypeHalf4},
        {"int", MTLDataTypeInt}, {"int2", MTLDataTypeInt2}, {"int3", MTLDataTypeInt3}, {"int4", MTLDataTypeInt4}, {"uint", MTLDataTypeUInt},
        {"uint2", MTLDataTypeUInt2}, {"uint3", MTLDataTypeUInt3}, {"uint4", MTLDataTypeUInt4}};
    for (const auto& [typeName, type] : kTypes)
        if (name == typeName)
            return type;
    // The match is exact, so any other spelling yields None; the attribute is still recorded with
    // that type.
    return MTLDataTypeNone;
}

// The attribute whose "[[attribute(" starts at `at`: the type is the first word of its
// declaration, its struct the one whose body holds it.
MTLAttribute StageInputAttributeAt(const std::string& text, size_t at)
{
    MTLAttribute attribute;
    // 12 is the length of "[[attribute(", so the number is read from just after the parenthesis
    // and ends at the first non-digit.
    attribute.attributeIndex = uint32_t(std::strtoul(text.c_str() + at + 12, nullptr, 10));
    // The declaration begins after the nearest separator. In "{ float3 pos [[attribute(0)]];
    // float2 uv [[attribute(1)]]" the second search stops at the semicolon and the word read is
    // "float2".
    size_t start = text.find_last_of(";{(,", at);
    start = start == std::string::npos ? 0 : start + 1;
    attribute.attributeType = DataTypeNamed(WordAt(text, start));
    const size_t open = text.rfind('{', at);
    const size_t keyword = open != std::string::npos ? text.rfind("struct ", open) : std::string::npos;
    std::string structName;
    // A closing brace between the opening one and the attribute means that body has already ended,
    // so the struct name stays empty and the attribute counts as per-patch data.
    if (keyword != std::string::npos && text.find('}', open) > at)
    {
        size_t name = keyword + 7;
        structName = WordAt(text, name);
    }
    attribute.patchControlPointData = !structName.empty() && text.find("patch_control_point<" + structName + ">") != std::string::npos;
    attribute.patchData = !attribute.patchControlPointData;
    return attribute;
}
}

std::shared_ptr<MTLLibrary> MTLLibrary::Compile(const std::string& source, const MTLCompileOptions& options, NSErrorRef* error)
{
    // Clears what an earlier compile left, so a non-null error afterwards comes from this call.
    if (error != nullptr)
        error->reset();
    std::string message;
    if (FindDirective(source, "#error", &message))
    {
        if (error != nullptr)
            *error = std::make_shared<NSError>("Compilation failed: \n\nprogram_source: error: " + message, "");
        return nullptr;
    }
    auto library = std::make_shared<MTLLibrary>();
    library->m_Options = options;
    library->m_Source = source;
    // A warning fills the error object although a library is returned, so callers must judge
    // success by the library pointer.
    if (FindDirective(source, "#warning", &message) && error != nullptr)
        *error = std::make_shared<NSError>("Compilation succeeded with: \n\nprogram_source: warning: " + message, "");

    static const std::pair<const char*, MTLFunctionType> kQualifiers[] = {
        {"vertex", MTLFunctionTypeVertex}, {"fragment", MTLFunctionTypeFragment}, {"kernel", MTLFunctionTypeKernel}};
    for (size_t at = 0; at < source.size(); ++at)
    {
        // Only the start of a word is tested, so a qualifier inside a longer name is passed over.
        if (!IsNameCharacter(source[at]) || (at > 0 && IsNameCharacter(source[at - 1])))
            continue;
        for (const auto& [qualifier, type] : kQualifiers)
        {
            size_t length = std::char_traits<char>::length(qualifier);
            // The word must also end here: "vertex_id" is not taken for "vertex".
            if (source.compare(at, length, qualifier) != 0 || (at + length < source.size() && IsNameCharacter(source[at + length])))
                continue;
            size_t cursor = at + length;
            std::string returnType = WordAt(source, cursor);
            SkipBlanksAndAttributes(source, cursor);
            std::string name = WordAt(source, cursor);
            SkipBlanksAndAttributes(source, cursor);
            // Without a return type, a name and an opening parenthesis, the word was not a
            // declaration and the scan goes on.
            if (returnType.empty() || name.empty() || cursor >= source.size() || source[cursor] != '(')
                continue;
            Declared declared{name, type};
            // "[[patch(kind, count)]]" in the text just before the qualifier.
            size_t before = source.rfind("[[patch(", at);
            if (type == MTLFunctionTypeVertex && before != std::string::npos)
            {
                size_t close = source.find(")]]", before);
                // Only white space may lie between the attribute and the qualifier; otherwise the
                // nearest patch attribute belongs to an earlier function.
                if (close != std::string::npos && source.find_first_not_of(" \t\r\n", close + 3) == at)
                {
                    // For "[[patch(quad, 4)]]" the inside is "quad, 4", giving a quad with 4
                    // control points. A missing count gives 0.
                    std::string inside = source.substr(before + 8, close - before - 8);
                    declared.patchType = inside.find("quad") != std::string::npos ? MTLPatchTypeQuad : MTLPatchTypeTriangle;
                    size_t comma = inside.find(',');
                    declared.controlPoints = comma != std::string::npos ? std::atoi(inside.c_str() + comma + 1) : 0;
                }
            }
            library->m_Functions.push_back(declared);
            // Resumes at the parenthesis, so the return type and name are not scanned as
            // qualifiers.
            at = cursor;
            break;
        }
    }
    // Both lists are filled in one pass and stay parallel, in text order; an index used in two
    // structs appears twice.
    for (size_t at = 0; (at = source.find("[[attribute(", at)) != std::string::npos; ++at)
    {
        library->m_Attributes.push_back(uint32_t(std::strtoul(source.c_str() + at + 12, nullptr, 10)));
        library->m_StageInput.push_back(StageInputAttributeAt(source, at));
    }
    return library;
}

MTLFunctionRef MTLLibrary::newFunctionWithName(const std::string& name) const
{
    // The first declaration of a name wins when it occurs more than once.
    for (const Declared& declared : m_Functions)
    {
        if (declared.name != name)
            continue;
        auto function = std::make_shared<MTLFunction>(declared.name, declared.type);
        function->m_PatchType = declared.patchType;
        function->m_ControlPoints = declared.controlPoints;
        // Attributes are held per library, so each vertex function gets the full list, not just
        // those of its own input struct.
        if (declared.type == MTLFunctionTypeVertex)
            function->m_Attributes = m_Attributes;
        // Compile sets a patch type on vertex functions only, so this test also excludes the other
        // kinds.
        if (declared.patchType != MTLPatchTypeNone)
            function->m_StageInput = m_StageInput;
        return function;
    }
    return nullptr;
}

std::vector<std::string> MTLLibrary::functionNames() const
{
    std::vector<std::string> names;
    for (const Declared& declared : m_Functions)
        names.push_back(declared.name);
    return names;
}
