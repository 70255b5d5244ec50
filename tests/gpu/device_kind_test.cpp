// The kind of GPU device the backend opened: the software Vulkan driver
// (lavapipe, which vulkaninfo lists as a CPU device named "llvmpipe (...)")
// is told apart, with no device there is nothing to tell, and a list of
// physical devices is a software one only when every device in it is a CPU
// one (the types are Vulkan's own values).
#include "tests/gpu/gpu_test_kit.h"

#include <vulkan/vulkan_core.h>

#include <string>
#include <vector>

namespace {

using namespace zvgpu;

TEST_F(GpuTest, TheSoftwareDriverIsToldApart)
{
    VideoDeviceKind device;
    ASSERT_EQ(Tesk_VideoGetDeviceKind(&device), 0);
    EXPECT_EQ(device.kind, kVideoDeviceSoftware);
    EXPECT_EQ(std::string(device.name).rfind("llvmpipe (", 0), 0u) << device.name;
    EXPECT_EQ(Tesk_VideoGetDeviceKind(nullptr), kVideoDeviceKindNullPointer);

    ResetPlatform();
    EXPECT_EQ(Tesk_VideoGetDeviceKind(&device), kVideoDeviceKindNoDevice);
    ASSERT_TRUE(InitPlatform());
    ASSERT_EQ(Tesk_VideoGetDeviceKind(&device), 0) << "asked again for the new device";
    EXPECT_EQ(device.kind, kVideoDeviceSoftware);
}

TEST(DeviceKindTest, OnlyAListOfCpuDevicesIsSoftware)
{
    const struct {
        const char *name;
        std::vector<int32_t> types;
        int32_t software;
    } rows[] = {
        {"none", {}, 0},
        {"one CPU", {VK_PHYSICAL_DEVICE_TYPE_CPU}, 1},
        {"two CPU", {VK_PHYSICAL_DEVICE_TYPE_CPU, VK_PHYSICAL_DEVICE_TYPE_CPU}, 1},
        {"discrete", {VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU}, 0},
        {"integrated", {VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU}, 0},
        {"virtual", {VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU}, 0},
        {"other", {VK_PHYSICAL_DEVICE_TYPE_OTHER}, 0},
        {"CPU then integrated", {VK_PHYSICAL_DEVICE_TYPE_CPU, VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU}, 0},
        {"discrete then CPU", {VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, VK_PHYSICAL_DEVICE_TYPE_CPU}, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Video_DeviceTypesAllSoftware(row.types.data(), (uint32_t)row.types.size()), row.software);
    }
}

} // namespace
