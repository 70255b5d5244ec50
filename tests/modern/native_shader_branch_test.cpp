// No branch of the renderer's programs rests on uniform data alone. The
// software Vulkan driver folds the uniform values such a branch (or loop
// bound) reads into the program and compiles it again whenever they change,
// that is for nearly every draw, keeping every copy while the device lives:
// the native world grew by megabytes a frame. Each embedded program goes
// through spirv-opt (inlined, locals in registers, as a driver sees it) and
// every conditional branch's condition is traced back to its sources: one
// that reaches a uniform block but no input, built-in or image is refused.
#include "modern/native_shaders.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// SPIR-V opcodes and storage classes (the SPIR-V specification's numbers).
enum : uint32_t {
    kOpExtInst = 12,
    kOpFunctionParameter = 55,
    kOpVariable = 59,
    kOpLoad = 61,
    kOpStore = 62,
    kOpAccessChain = 65,
    kOpInBoundsAccessChain = 66,
    kOpSampledImage = 86,
    kOpImageQuerySamples = 107,
    kOpVectorShuffle = 79,
    kOpCompositeExtract = 81,
    kOpCompositeInsert = 82,
    kOpBranchConditional = 250,
    kOpSwitch = 251,
    kStorageUniformConstant = 0,
    kStorageInput = 1,
    kStorageUniform = 2,
    kStoragePushConstant = 9,
};

enum : uint8_t { kFromUniform = 1, kFromInput = 2 };

struct Instruction {
    uint32_t opcode;
    std::vector<uint32_t> words; // operands after the opcode word
};

// Opcodes whose result type and result id lead their operands (every
// value-producing instruction the programs use; declarations, labels and
// control flow have none).
bool HasResult(uint32_t op)
{
    return op == kOpExtInst || op == kOpFunctionParameter || op == kOpVariable || (op >= 41 && op <= 52) ||
           op == 57 || op == kOpLoad || (op >= 65 && op <= 70) || (op >= 77 && op <= 84) ||
           (op >= 86 && op <= 107 && op != 99) || (op >= 109 && op <= 205) || (op >= 207 && op <= 215) || op == 245;
}

// The operand positions (after result type and id) that name values.
std::vector<uint32_t> ValueOperands(const Instruction &in)
{
    std::vector<uint32_t> ids;
    const std::vector<uint32_t> &w = in.words;
    size_t first = 2;
    size_t last = w.size();
    if (in.opcode == kOpExtInst) {
        first = 4; // set, instruction number
    } else if (in.opcode == kOpCompositeExtract) {
        last = std::min<size_t>(w.size(), 3);
    } else if (in.opcode == kOpCompositeInsert) {
        last = std::min<size_t>(w.size(), 4);
    } else if (in.opcode == kOpVectorShuffle) {
        last = std::min<size_t>(w.size(), 4);
    } else if (in.opcode == kOpLoad) {
        last = std::min<size_t>(w.size(), 3); // memory access literals
    } else if (in.opcode == 245) { // OpPhi: value, parent pairs
        for (size_t i = 2; i + 1 < w.size(); i += 2) {
            ids.push_back(w[i]);
        }
        return ids;
    }
    for (size_t i = first; i < last; i++) {
        ids.push_back(w[i]);
    }
    return ids;
}

// Branch conditions that reach uniform data and nothing varying, as
// "instruction-id" texts; the empty list for a clean program.
std::vector<std::string> UniformOnlyBranches(const std::vector<uint32_t> &module)
{
    std::vector<Instruction> code;
    for (size_t at = 5; at < module.size();) {
        const uint32_t count = module[at] >> 16;
        if (count == 0 || at + count > module.size()) {
            ADD_FAILURE() << "malformed SPIR-V at word " << at;
            return {};
        }
        code.push_back({module[at] & 0xFFFFu, std::vector<uint32_t>(module.begin() + at + 1, module.begin() + at + count)});
        at += count;
    }
    std::map<uint32_t, uint8_t> kind;        // id -> kFromUniform | kFromInput
    std::map<uint32_t, uint32_t> storage;    // variable -> storage class
    std::map<uint32_t, uint32_t> root;       // pointer -> its variable
    for (const Instruction &in : code) {
        if (in.opcode == kOpVariable && in.words.size() >= 3) {
            storage[in.words[1]] = in.words[2];
            root[in.words[1]] = in.words[1];
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        auto merge = [&](uint32_t id, uint8_t bits) {
            uint8_t &k = kind[id];
            if ((k | bits) != k) {
                k |= bits;
                changed = true;
            }
        };
        for (const Instruction &in : code) {
            if (in.opcode == kOpStore && in.words.size() >= 2) {
                merge(root.count(in.words[0]) ? root[in.words[0]] : in.words[0], kind[in.words[1]]);
                continue;
            }
            if (!HasResult(in.opcode) || in.words.size() < 2) {
                continue;
            }
            const uint32_t id = in.words[1];
            if (in.opcode == kOpVariable) {
                continue;
            }
            if ((in.opcode == kOpAccessChain || in.opcode == kOpInBoundsAccessChain) && in.words.size() >= 3 &&
                root.count(in.words[2]) && root[id] != root[in.words[2]]) {
                root[id] = root[in.words[2]];
                changed = true;
            }
            if (in.opcode == kOpLoad && in.words.size() >= 3) {
                const uint32_t variable = root.count(in.words[2]) ? root[in.words[2]] : 0;
                const uint32_t cls = storage.count(variable) ? storage[variable] : ~0u;
                if (cls == kStorageUniform || cls == kStoragePushConstant) {
                    merge(id, kFromUniform);
                } else if (cls == kStorageInput || cls == kStorageUniformConstant) {
                    merge(id, kFromInput);
                } else {
                    merge(id, kind[variable]); // a local: what was stored into it
                }
            }
            if (in.opcode >= kOpSampledImage && in.opcode <= kOpImageQuerySamples) {
                merge(id, kFromInput);
            }
            for (uint32_t source : ValueOperands(in)) {
                auto it = kind.find(source);
                if (it != kind.end()) {
                    merge(id, it->second);
                }
            }
        }
    }
    std::vector<std::string> found;
    for (const Instruction &in : code) {
        if ((in.opcode == kOpBranchConditional || in.opcode == kOpSwitch) && !in.words.empty() &&
            kind[in.words[0]] == kFromUniform) {
            found.push_back((in.opcode == kOpSwitch ? "switch %" : "branch %") + std::to_string(in.words[0]));
        }
    }
    return found;
}

std::vector<uint32_t> Optimised(const unsigned char *spirv, uint32_t size, const std::string &dir)
{
    const std::string in = dir + "/in.spv";
    const std::string out = dir + "/out.spv";
    zvtest::WriteFile(in, std::string((const char *)spirv, size));
    const zvtest::ChildResult result =
        zvtest::RunChild(ZV_SPIRV_OPT_PATH,
                         {"--merge-return", "--inline-entry-points-exhaustive", "--eliminate-dead-functions",
                          "--scalar-replacement", "--eliminate-local-single-block", "--eliminate-local-single-store",
                          "--eliminate-local-multi-store", "--ccp", "--eliminate-dead-branches", "--if-conversion", in,
                          "-o", out},
                         {}, dir);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string bytes = zvtest::ReadFile(out);
    std::vector<uint32_t> words(bytes.size() / 4);
    if (!words.empty()) {
        memcpy(words.data(), bytes.data(), words.size() * 4);
    }
    return words;
}

TEST(NativeShaderBranchTest, NoBranchRestsOnUniformDataAlone)
{
    zvtest::TempDir dir;
    for (int shader = 0; shader < kNativeShaderCount; shader++) {
        const char *name = ModernNativeShaderEntry((ModernNativeShader)shader);
        uint32_t size = 0;
        const unsigned char *spirv = ModernNativeShaderSpirv((ModernNativeShader)shader, &size);
        ASSERT_TRUE(spirv != nullptr && size > 20) << name;
        const std::vector<uint32_t> module = Optimised(spirv, size, dir.path());
        ASSERT_GT(module.size(), 5u) << name;
        const std::vector<std::string> found = UniformOnlyBranches(module);
        std::string list;
        for (const std::string &f : found) {
            list += " " + f;
        }
        EXPECT_TRUE(found.empty()) << name << ":" << list;
    }
}

// The check itself: a branch on a uniform is found, one that also reads an
// input is not, a loop bounded by a uniform is found.
TEST(NativeShaderBranchTest, TheCheckFindsABranchOnAUniform)
{
    zvtest::TempDir dir;
    const std::string source = dir.path() + "/probe.frag";
    struct Case {
        const char *condition;
        bool found;
    } cases[] = {
        {"if (u.value.x > 0.5) { c = sin(c * 3.0); }", true},
        {"for (int i = 0; i < int(u.value.y); i++) { c = sin(c + float(i)); }", true},
        {"if (u.value.x > vIn.x) { c = sin(c * 3.0); }", false},
        {"for (int i = 0; i < min(int(u.value.y), int(vIn.y)); i++) { c = sin(c + float(i)); }", false},
        {"c = mix(c, sin(c), bvec4(u.value.x > 0.5));", false},
    };
    for (const Case &test : cases) {
        zvtest::WriteFile(source, std::string("#version 450\n"
                                              "layout(std140, set = 3, binding = 0) uniform U { vec4 value; } u;\n"
                                              "layout(location = 0) in vec4 vIn;\n"
                                              "layout(location = 0) out vec4 outColor;\n"
                                              "void main() { vec4 c = vIn; ") +
                                      test.condition + " outColor = c; }\n");
        const std::string spv = dir.path() + "/probe.spv";
        const zvtest::ChildResult compiled =
            zvtest::RunChild(ZV_GLSLANG_PATH, {"-V", "--target-env", "vulkan1.0", "-o", spv, source}, {}, dir.path());
        ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
        const std::string bytes = zvtest::ReadFile(spv);
        const std::vector<uint32_t> module = Optimised((const unsigned char *)bytes.data(), (uint32_t)bytes.size(), dir.path());
        EXPECT_EQ(!UniformOnlyBranches(module).empty(), test.found) << test.condition;
    }
}

} // namespace
