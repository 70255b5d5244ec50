// Model banks and course models on arbitrary bytes or edits of minimal
// blocks ('E' edits the bank, 'C' followed by an edit input the course
// models). A registered table points inside the block only.
#include "data/asset_install.h"
#include "fuzz/asset_fuzz_kit.h"
#include "tools/asset_builder/asset_builder.h"

static void ModelFuzzInside(const uint8_t *pointer, const std::vector<uint8_t> &block)
{
    if (pointer != nullptr && (pointer < block.data() || pointer >= block.data() + block.size())) {
        abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const AssetBytes s_bank = AssetBuildMinimalModelBank();
    static const AssetBytes s_course = AssetBuildMinimalCourseModels();
    const bool course = size > 0 && data[0] == 'C';
    std::vector<uint8_t> block =
        course ? AssetFuzzInput(data + 1, size - 1, s_course) : AssetFuzzInput(data, size, s_bank);
    if (course) {
        AssetFuzzAgree(IsValidCourseModelAsset(block.data(), block.size()),
                       RegisterCourseModels(block.data(), block.size()));
        for (int32_t i = 0; i < g_CourseModelCount; i++) {
            ModelFuzzInside(g_NativeCourseModels[i].vertices, block);
            ModelFuzzInside(g_NativeCourseModels[i].faces, block);
        }
        g_CourseModelCount = 0;
        return 0;
    }
    const int valid = IsValidModelBankAsset(block.data(), block.size());
    AssetFuzzAgree(valid, RegisterModelBank(block.data(), block.size(), 3));
    if (valid) {
        ModelFuzzInside(g_ModelBanks[3].vertices, block);
        ModelFuzzInside(g_ModelBanks[3].normals, block);
        for (int32_t i = 0; i < g_ModelBanks[3].count; i++) {
            ModelFuzzInside(g_ModelBanks[3].models[i], block);
        }
        ClearModelBank(3);
    }
    return 0;
}
