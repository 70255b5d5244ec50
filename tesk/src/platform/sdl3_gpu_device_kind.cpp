// Whether the GPU device SDL opened is a software rasteriser. SDL 3.2 does
// not say, so the Vulkan loader is asked on an instance of our own, in the
// same process and so with the same drivers. SDL's Vulkan backend takes any
// other kind of device before a CPU one; the device it opened is therefore
// a software one exactly when every physical device the loader lists is of
// the CPU type. The loader is opened at run time, as SDL opens it, so the
// program needs no Vulkan library to start and a driver other than Vulkan
// is simply not told apart.
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <SDL3/SDL_gpu.h>

#include <stdio.h>
#include <string.h>

#if __has_include(<vulkan/vulkan_core.h>) && __has_include(<dlfcn.h>)
#define ZV_ASK_VULKAN 1
#define VK_NO_PROTOTYPES
#include <vulkan/vulkan_core.h>

#include <dlfcn.h>
#endif

enum {
    kDeviceKindMaxListed = 16, // more than any machine carries
};

// The Vulkan type of a CPU device (VK_PHYSICAL_DEVICE_TYPE_CPU).
static const int32_t kVulkanDeviceTypeCpu = 4;

static int32_t s_testKind = -1;
static char s_testName[sizeof(VideoDeviceKind::name)];

int32_t Video_DeviceTypesAllSoftware(const int32_t *types, uint32_t count)
{
    if (types == nullptr || count == 0) {
        return 0;
    }
    for (uint32_t i = 0; i < count; i++) {
        if (types[i] != kVulkanDeviceTypeCpu) {
            return 0;
        }
    }
    return 1;
}

static void CopyName(char *to, const char *from, size_t fromSize)
{
    const size_t room = sizeof(VideoDeviceKind::name) - 1;
    const size_t length = strnlen(from, fromSize < room ? fromSize : room);
    memcpy(to, from, length);
    to[length] = '\0';
}

#ifdef ZV_ASK_VULKAN
// The loader stays open once opened: SDL holds it as well, and nothing is
// gained by unloading drivers while the program runs.
static PFN_vkGetInstanceProcAddr OpenLoader(void)
{
    static void *s_loader;
    if (s_loader == nullptr) {
        s_loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    }
    return s_loader != nullptr ? (PFN_vkGetInstanceProcAddr)dlsym(s_loader, "vkGetInstanceProcAddr") : nullptr;
}

static int AskVulkan(VideoDeviceKind *out)
{
    const PFN_vkGetInstanceProcAddr procAddr = OpenLoader();
    const PFN_vkCreateInstance create =
        procAddr != nullptr ? (PFN_vkCreateInstance)procAddr(nullptr, "vkCreateInstance") : nullptr;
    if (create == nullptr) {
        return kVideoDeviceKindUnknown;
    }
    VkApplicationInfo application = {};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "Zorv Vekan";
    application.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    VkInstance instance = VK_NULL_HANDLE;
    if (create(&info, nullptr, &instance) != VK_SUCCESS) {
        return kVideoDeviceKindUnknown;
    }
    const auto destroy = (PFN_vkDestroyInstance)procAddr(instance, "vkDestroyInstance");
    const auto enumerate = (PFN_vkEnumeratePhysicalDevices)procAddr(instance, "vkEnumeratePhysicalDevices");
    const auto properties = (PFN_vkGetPhysicalDeviceProperties)procAddr(instance, "vkGetPhysicalDeviceProperties");
    VkPhysicalDevice devices[kDeviceKindMaxListed];
    uint32_t count = kDeviceKindMaxListed;
    const VkResult listed = enumerate != nullptr && properties != nullptr ? enumerate(instance, &count, devices)
                                                                          : VK_ERROR_INITIALIZATION_FAILED;
    int result = kVideoDeviceKindUnknown;
    if ((listed == VK_SUCCESS || listed == VK_INCOMPLETE) && count > 0) {
        int32_t types[kDeviceKindMaxListed];
        for (uint32_t i = 0; i < count; i++) {
            VkPhysicalDeviceProperties device = {};
            properties(devices[i], &device);
            types[i] = (int32_t)device.deviceType;
            if (i == 0) {
                CopyName(out->name, device.deviceName, sizeof(device.deviceName));
            }
        }
        out->kind = Video_DeviceTypesAllSoftware(types, count) ? kVideoDeviceSoftware : kVideoDeviceHardware;
        result = 0;
    }
    if (destroy != nullptr) {
        destroy(instance, nullptr);
    }
    return result;
}
#else
static int AskVulkan(VideoDeviceKind *out)
{
    (void)out;
    return kVideoDeviceKindUnknown;
}
#endif

static int AskDevice(VideoDeviceKind *out)
{
    const char *driver = SDL_GetGPUDeviceDriver(g_platform.device);
    if (driver == nullptr || strcmp(driver, "vulkan") != 0) {
        return kVideoDeviceKindUnknown;
    }
    return AskVulkan(out);
}

int Tesk_VideoGetDeviceKind(VideoDeviceKind *out)
{
    if (out == nullptr) {
        return kVideoDeviceKindNullPointer;
    }
    *out = VideoDeviceKind{};
    if (s_testKind >= 0) {
        out->kind = s_testKind;
        CopyName(out->name, s_testName, sizeof(s_testName));
        return 0;
    }
    if (g_platform.device == nullptr) {
        return kVideoDeviceKindNoDevice;
    }
    if (!g_platform.deviceKindAsked) {
        g_platform.deviceKindAsked = true;
        g_platform.deviceKind = VideoDeviceKind{};
        g_platform.deviceKindResult = AskDevice(&g_platform.deviceKind);
    }
    *out = g_platform.deviceKind;
    return g_platform.deviceKindResult;
}

void Tesk_VideoSetDeviceKindForTests(int32_t kind, const char *name)
{
    s_testKind = kind < 0 ? -1 : kind;
    snprintf(s_testName, sizeof(s_testName), "%s", name != nullptr ? name : "");
}
