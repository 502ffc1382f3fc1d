#pragma once
// Shader libraries of the Metal stand-in. Nothing is compiled: `newLibraryWithSource` reads
// the Metal shading-language text just far enough to know the functions it declares and
// what pipelines and draws ask of them:
//   - functions: a `vertex`, `fragment` or `kernel` qualifier, a return type, the name and
//     an opening parenthesis ("vertex VertexOut vert(");
//   - `[[patch(triangle, 3)]]` or `[[patch(quad, 4)]]` right before a vertex function makes
//     it a post-tessellation vertex function with that patch type and control-point count;
//   - `[[attribute(n)]]` anywhere in the text: the vertex attributes the library's vertex
//     functions read; for post-tessellation vertex functions also their stage-input
//     attributes, with the data type written before the field's name, as per-control-point
//     data when the field's struct is named in a `patch_control_point<...>` and as
//     per-patch data otherwise;
//   - a line "#error text" fails the compile with that text; "#warning text" gives a
//     warning object and still makes the library.
// The compile options (fast math) are kept on the library for tests to read.

#include <memory>
#include <string>
#include <vector>

class MTLDevice;

enum MTLFunctionType : uint32_t
{
    MTLFunctionTypeVertex = 1,
    MTLFunctionTypeFragment = 2,
    MTLFunctionTypeKernel = 3,
};

enum MTLPatchType : uint32_t
{
    MTLPatchTypeNone = 0,
    MTLPatchTypeTriangle = 1,
    MTLPatchTypeQuad = 2,
};

// The data types stage-input attributes are read as.
enum MTLDataType : uint32_t
{
    MTLDataTypeNone = 0,
    MTLDataTypeFloat = 3, MTLDataTypeFloat2 = 4, MTLDataTypeFloat3 = 5, MTLDataTypeFloat4 = 6,
    MTLDataTypeHalf = 16, MTLDataTypeHalf2 = 17, MTLDataTypeHalf3 = 18, MTLDataTypeHalf4 = 19,
    MTLDataTypeInt = 29, MTLDataTypeInt2 = 30, MTLDataTypeInt3 = 31, MTLDataTypeInt4 = 32,
    MTLDataTypeUInt = 33, MTLDataTypeUInt2 = 34, MTLDataTypeUInt3 = 35, MTLDataTypeUInt4 = 36,
};

struct MTLAttribute
{
    uint32_t attributeIndex = 0;
    MTLDataType attributeType = MTLDataTypeNone;
    bool patchData = false;
    bool patchControlPointData = false;
};

struct MTLCompileOptions
{
    bool fastMathEnabled = true;
};

// The error (or warning) a compile hands back.
class NSError
{
public:
    NSError(std::string description, std::string failureReason) : m_Description(std::move(description)), m_FailureReason(std::move(failureReason)) {}
    const std::string& localizedDescription() const { return m_Description; }
    const std::string& localizedFailureReason() const { return m_FailureReason; }

private:
    std::string m_Description;
    std::string m_FailureReason;
};
typedef std::shared_ptr<NSError> NSErrorRef;

class MTLFunction
{
public:
    MTLFunction(std::string name, MTLFunctionType type) : m_Name(std::move(name)), m_Type(type) {}
    const std::string& name() const { return m_Name; }
    MTLFunctionType functionType() const { return m_Type; }
    MTLPatchType patchType() const { return m_PatchType; }
    int32_t patchControlPointCount() const { return m_ControlPoints; }
    // The attribute indices a vertex function reads.
    const std::vector<uint32_t>& vertexAttributes() const { return m_Attributes; }
    // The stage-input attributes of a post-tessellation vertex function, in text order.
    const std::vector<MTLAttribute>& stageInputAttributes() const { return m_StageInput; }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }

private:
    friend class MTLLibrary;
    std::string m_Name;
    MTLFunctionType m_Type;
    MTLPatchType m_PatchType = MTLPatchTypeNone;
    int32_t m_ControlPoints = 0;
    std::vector<uint32_t> m_Attributes;
    std::vector<MTLAttribute> m_StageInput;
    std::string m_Label;
};
typedef std::shared_ptr<MTLFunction> MTLFunctionRef;

class MTLLibrary
{
public:
    // Reads the text; null with an error for a failed compile.
    static std::shared_ptr<MTLLibrary> Compile(const std::string& source, const MTLCompileOptions& options, NSErrorRef* error);
    // A new function object each time; null for a name the library does not declare.
    MTLFunctionRef newFunctionWithName(const std::string& name) const;
    std::vector<std::string> functionNames() const;
    const MTLCompileOptions& Options() const { return m_Options; }
    const std::string& Source() const { return m_Source; }

private:
    struct Declared
    {
        std::string name;
        MTLFunctionType type;
        MTLPatchType patchType = MTLPatchTypeNone;
        int32_t controlPoints = 0;
    };
    std::vector<Declared> m_Functions;
    std::vector<uint32_t> m_Attributes;
    std::vector<MTLAttribute> m_StageInput;
    MTLCompileOptions m_Options;
    std::string m_Source;
};
typedef std::shared_ptr<MTLLibrary> MTLLibraryRef;
