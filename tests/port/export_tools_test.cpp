// The track and raw-car export tools through the real program: builder
// files in a temporary folder, the program in a child process, its mesh
// files opened with the runtime mesh view and its JSON read with yyjson.
// Expected values are worked by hand from what the builders write.
#include "modern/runtime_mesh.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <gtest/gtest.h>
#include <yyjson.h>

#include <string>
#include <vector>

namespace {

using zvtest::ChildResult;
using zvtest::TempDir;

const char kRawCarFailure[] = "Invalid raw car bank or part; output unchanged";

class ExportToolsTest : public ::testing::Test {
protected:
    ChildResult Run(const std::vector<std::string> &settings)
    {
        std::vector<std::string> arguments;
        for (const std::string &setting : settings) {
            arguments.push_back("--set");
            arguments.push_back(setting);
        }
        std::vector<std::string> environment = zvtest::SanitizerVariables();
        environment.push_back("PATH=/usr/bin:/bin");
        environment.push_back("HOME=" + m_dir.sub("home"));
        environment.push_back("XDG_CONFIG_HOME=" + m_dir.sub("config"));
        environment.push_back("XDG_STATE_HOME=" + m_dir.sub("state"));
        zvtest::MakeDirectories(m_dir.sub("home"));
        return zvtest::RunChild(ZV_PROGRAM_PATH, arguments, environment, m_dir.path());
    }
    void Write(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        zvtest::WriteFile(m_dir.sub(name), std::string(bytes.begin(), bytes.end()));
    }
    // The mesh file, opened; its bytes stay with the test.
    bool OpenMesh(const std::string &path, RuntimeMesh *mesh)
    {
        m_meshes.push_back(zvtest::ReadFile(path));
        const std::string &bytes = m_meshes.back();
        return RuntimeMeshOpen(mesh, (const uint8_t *)bytes.data(), bytes.size()) == 1;
    }
    TempDir m_dir;
    std::vector<std::string> m_meshes;
};

bool EndsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Json(yyjson_val *value)
{
    char *text = yyjson_val_write(value, 0, nullptr);
    std::string out = text ? text : "";
    free(text);
    return out;
}

// The builder's pack: course models 0 (untextured) and 1 (one type-1 face,
// CLUT and page 0); terrain cell 0 holds model 0 (a type-0 face) and cell
// 33 (row 1, column 1) model 1 (a type-4 face), cell 1023 is empty; course
// object 0 places model 1 at (100, -20, 300) with yaw 1024, object 1 none.
TEST_F(ExportToolsTest, TrackExportWritesBothMeshesAndDescribesThem)
{
    Write("track.bin", TrackPackBuildMinimal(0).bytes);
    zvtest::MakeDirectories(m_dir.sub("out"));
    const ChildResult result = Run({"tools.track_export=track.bin", "tools.track_output=out"});
    ASSERT_EQ(result.status, 0) << result.err;

    RuntimeMesh course, terrain;
    ASSERT_TRUE(OpenMesh(m_dir.sub("out/course.rmesh"), &course));
    ASSERT_TRUE(OpenMesh(m_dir.sub("out/terrain.rmesh"), &terrain));
    EXPECT_EQ(course.rangeCount, 2u);
    EXPECT_EQ(terrain.rangeCount, 2u);

    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1);
    EXPECT_EQ(result.out.find(' '), std::string::npos);
    yyjson_doc *doc = yyjson_read(result.out.data(), result.out.size(), 0);
    ASSERT_NE(doc, nullptr) << result.out;
    yyjson_val *root = yyjson_doc_get_root(doc);
    yyjson_val *c = yyjson_obj_get(root, "course"), *t = yyjson_obj_get(root, "terrain");
    EXPECT_EQ(yyjson_obj_size(root), 2u);
    EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(c, "meshes")), 2u);
    EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(t, "meshes")), 2u);
    const char key0[] = "{\"source\":0,\"page\":0,\"clut\":0,\"windowWidthU\":0,\"windowWidthV\":0,"
                        "\"windowOffsetU\":0,\"windowOffsetV\":0}";
    EXPECT_EQ(Json(yyjson_obj_get(c, "materials")), std::string("[") + key0 + "]");
    // Terrain types 0 and 4 differ in the CLUT variant only.
    yyjson_val *terrainKeys = yyjson_obj_get(t, "materials");
    EXPECT_EQ(yyjson_arr_size(terrainKeys), 2u);
    EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(yyjson_arr_get(terrainKeys, 1), "source")), 1u);
    EXPECT_EQ(Json(yyjson_obj_get(c, "instances")),
              "[{\"mesh\":1,\"object\":0,\"position\":[100,20,-300],\"yaw\":1024}]");
    // Row 1 before row 0: x 2048 column + 1024, z 2048 row - 64512.
    EXPECT_EQ(Json(yyjson_obj_get(t, "instances")),
              "[{\"mesh\":1,\"cell\":33,\"position\":[3072,0,-62464],\"yaw\":0},"
              "{\"mesh\":0,\"cell\":0,\"position\":[1024,0,-64512],\"yaw\":0}]");
    yyjson_doc_free(doc);
}

TEST_F(ExportToolsTest, TrackExportIntoAFolderHoldingACourseMeshFailsAndLeavesIt)
{
    Write("track.bin", TrackPackBuildMinimal(0).bytes);
    zvtest::MakeDirectories(m_dir.sub("out"));
    zvtest::WriteFile(m_dir.sub("out/course.rmesh"), "mine");
    const ChildResult result = Run({"tools.track_export=track.bin", "tools.track_output=out"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(EndsWith(result.err, "zorv-port: track export: cannot write out/course.rmesh: File exists\n"))
        << result.err;
    EXPECT_EQ(zvtest::ReadFile(m_dir.sub("out/course.rmesh")), "mine");
    EXPECT_FALSE(zvtest::PathExists(m_dir.sub("out/terrain.rmesh")));
}

// Each failure says why on the console, last (after the importer's own
// lines), and writes nothing.
TEST_F(ExportToolsTest, ExportFailuresSayWhy)
{
    Write("track.bin", TrackPackBuildMinimal(0).bytes);
    AssetModel one;
    one.groups = {AssetFaceGroup(1, {AssetTexturedModelFace(1, 0x88)})};
    Write("car.bin", AssetBuildCarModelAsset(AssetBuildModelBank({one})));
    zvtest::WriteFile(m_dir.sub("kept.rmesh"), "mine");
    const std::string refused = std::string(kRawCarFailure) + "\n";
    struct Case {
        const char *name;
        std::vector<std::string> settings;
        std::string console;
    };
    const Case cases[] = {
        {"track: no output folder named", {"tools.track_export=track.bin"},
         "zorv-port: track export: no output folder given (tools.track_output)\n"},
        {"track: a missing output folder", {"tools.track_export=track.bin", "tools.track_output=missing"},
         "zorv-port: track export: cannot write missing/course.rmesh: No such file or directory\n"},
        {"track: a missing pack", {"tools.track_export=none.bin", "tools.track_output=."},
         "zorv-port: track export: cannot read none.bin: No such file or directory\n"},
        {"track: a folder for the pack", {"tools.track_export=home", "tools.track_output=."},
         "zorv-port: track export: cannot read home: not a regular file of 1..134217728 bytes\n"},
        {"car: an existing output", {"tools.car_raw=car.bin", "tools.car_output=kept.rmesh"},
         "zorv-port: raw car export: cannot write kept.rmesh: File exists\n" + refused},
        {"car: a missing output folder", {"tools.car_raw=car.bin", "tools.car_output=missing/part.rmesh"},
         "zorv-port: raw car export: cannot write missing/part.rmesh: No such file or directory\n" + refused},
        {"car: no output named", {"tools.car_raw=car.bin"},
         "zorv-port: raw car export: no output file given (tools.car_output)\n" + refused},
        {"car: a missing asset", {"tools.car_raw=none.bin", "tools.car_output=part.rmesh"},
         "zorv-port: raw car export: cannot read none.bin: No such file or directory\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult result = Run(c.settings);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(EndsWith(result.err, c.console)) << result.err;
    }
    EXPECT_EQ(zvtest::ReadFile(m_dir.sub("kept.rmesh")), "mine");
    EXPECT_FALSE(zvtest::PathExists(m_dir.sub("course.rmesh")));
    EXPECT_FALSE(zvtest::PathExists(m_dir.sub("part.rmesh")));
}

// Model 1: a textured face (CLUT 0x3A2C, page 0x88) and an untextured one:
// part 1 is 12 indices, so 12 vertices, six of them bound to the car.
TEST_F(ExportToolsTest, RawCarExportWritesTheOnePartBoundToTheCar)
{
    AssetModel plain, part;
    plain.groups = {AssetFaceGroup(0, 1)};
    part.groups = {AssetFaceGroup(1, {AssetTexturedModelFace(0x3A2C, 0x88)}), AssetFaceGroup(0, 1)};
    Write("car.bin", AssetBuildCarModelAsset(AssetBuildModelBank({plain, part})));
    const ChildResult result = Run({"tools.car_raw=car.bin", "tools.car_output=part.rmesh", "tools.car_part=1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "{\"materials\":[{\"source\":0,\"page\":136,\"clut\":14892}]}\n");
    RuntimeMesh mesh;
    ASSERT_TRUE(OpenMesh(m_dir.sub("part.rmesh"), &mesh));
    EXPECT_EQ(mesh.rangeCount, 1u);
    EXPECT_EQ(mesh.vertexCount, 12u);
    EXPECT_EQ(mesh.indexCount, 12u);
    uint32_t bound = 0;
    for (uint32_t n = 0; n < 12; n++) {
        RuntimeVertex vertex;
        uint32_t index = 0;
        ASSERT_TRUE(RuntimeMeshVertex(&mesh, n, &vertex));
        ASSERT_TRUE(RuntimeMeshIndex(&mesh, n, &index));
        EXPECT_EQ(index, n);
        // A car face's word is its key index, here 0, now with bit 25;
        // untextured faces keep the all-ones word.
        const bool textured = (vertex.material & 0xFFFFu) != 0xFFFFu;
        EXPECT_EQ(vertex.material, textured ? 0x02000000u : 0xFFFFFFFFu) << n;
        bound += textured;
    }
    EXPECT_EQ(bound, 6u);
    EXPECT_EQ(RuntimeMeshCarBindings(&mesh), 1);
}

TEST_F(ExportToolsTest, RawCarExportRefusals)
{
    // 65 keys in part 0: the last one's index, 64, is more than a car binds.
    AssetModel many;
    for (uint16_t n = 0; n < 65; n++) {
        many.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace(n, 0x88)}));
    }
    Write("many.bin", AssetBuildCarModelAsset(AssetBuildModelBank({many})));
    ChildResult result = Run({"tools.car_raw=many.bin", "tools.car_output=many.rmesh"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(kRawCarFailure), std::string::npos) << result.err;
    EXPECT_FALSE(zvtest::PathExists(m_dir.sub("many.rmesh")));

    // An odd bank fails before the file is read: silently.
    AssetModel one;
    one.groups = {AssetFaceGroup(1, {AssetTexturedModelFace(1, 0x88)})};
    Write("car.bin", AssetBuildCarModelAsset(AssetBuildModelBank({one})));
    result = Run({"tools.car_raw=car.bin", "tools.car_output=odd.rmesh", "tools.car_bank=11"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.find(kRawCarFailure), std::string::npos) << result.err;
    EXPECT_FALSE(zvtest::PathExists(m_dir.sub("odd.rmesh")));
    // An existing output stays as it was.
    zvtest::WriteFile(m_dir.sub("kept.rmesh"), "mine");
    result = Run({"tools.car_raw=car.bin", "tools.car_output=kept.rmesh"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(kRawCarFailure), std::string::npos) << result.err;
    EXPECT_EQ(zvtest::ReadFile(m_dir.sub("kept.rmesh")), "mine");
}

} // namespace
