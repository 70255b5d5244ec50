// The kind of GPU device the backend opened: the software Vulkan driver
// (lavapipe, which vulkaninfo lists as a CPU device named "llvmpipe (...)")
// is told apart, with no device there is nothing to tell, and the device is
// the one SDL 3.2.10's Vulkan backend takes from the list (the types are
// Vulkan's own values; the expected picks worked by hand from the backend's
// rules: ranks discrete 4, integrated 3, virtual 2, CPU 1, other 0; a
// device ranked below the best seen so far is passed over; an unsuitable
// one of a higher rank rules out all lower ones; of equal rank the last
// suitable one is taken).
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

TEST(DeviceKindTest, TheDeviceIsTheOneSdlsRulesChoose)
{
    const int32_t cpu = VK_PHYSICAL_DEVICE_TYPE_CPU;
    const int32_t discrete = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
    const int32_t integrated = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
    const int32_t virtualGpu = VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU;
    const int32_t other = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    const struct {
        const char *name;
        std::vector<VideoDeviceCandidate> devices;
        int32_t chosen; // -1: SDL creates no Vulkan device
    } rows[] = {
        {"none", {}, -1},
        {"one CPU", {{cpu, 1}}, 0},
        {"one CPU, unsuitable", {{cpu, 0}}, -1},
        {"discrete then CPU", {{discrete, 1}, {cpu, 1}}, 0},
        {"CPU then integrated", {{cpu, 1}, {integrated, 1}}, 1},
        {"virtual then CPU", {{virtualGpu, 1}, {cpu, 1}}, 0},
        // Other ranks below CPU: the software driver is taken.
        {"other then CPU", {{other, 1}, {cpu, 1}}, 1},
        {"CPU then other", {{cpu, 1}, {other, 1}}, 0},
        {"other alone", {{other, 1}}, 0},
        {"unsuitable other then CPU", {{other, 0}, {cpu, 1}}, 1},
        // An unsuitable GPU rules the software driver out, listed before
        // or after it.
        {"unsuitable discrete then CPU", {{discrete, 0}, {cpu, 1}}, -1},
        {"CPU then unsuitable integrated", {{cpu, 1}, {integrated, 0}}, -1},
        {"unsuitable discrete then integrated", {{discrete, 0}, {integrated, 1}}, -1},
        // ... but a better one after it is taken.
        {"unsuitable integrated then discrete", {{integrated, 0}, {discrete, 1}}, 1},
        {"two CPU, the second unsuitable", {{cpu, 1}, {cpu, 0}}, 0},
        {"two CPU, the first unsuitable", {{cpu, 0}, {cpu, 1}}, 1},
        {"two integrated: the last", {{integrated, 1}, {integrated, 1}}, 1},
        {"discrete between CPUs", {{cpu, 1}, {discrete, 1}, {cpu, 1}}, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Video_ChooseDeviceAsSdl(row.devices.data(), (uint32_t)row.devices.size()), row.chosen);
    }
    EXPECT_EQ(Video_ChooseDeviceAsSdl(nullptr, 3), -1);
}

} // namespace
