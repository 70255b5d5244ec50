// Whether the GPU device SDL opened is a software rasteriser, and its name.
// SDL 3.2 does not say which physical device it took, so the Vulkan loader
// is asked on an instance of our own, in the same process and so with the
// same drivers, and the device is chosen again by the rules of SDL's Vulkan
// backend: devices ranked by type (discrete, integrated, virtual, CPU, then
// other), a device that lacks SDL's features, extensions or a graphics
// queue that can present outranking the lower ones all the same. A driver
// other than Vulkan is simply not told apart.
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <SDL3/SDL_gpu.h>

#include <stdio.h>
#include <string.h>

#if __has_include(<vulkan/vulkan_core.h>)
#define ZV_ASK_VULKAN 1
#define VK_NO_PROTOTYPES
#include <vulkan/vulkan_core.h>
#define NO_SDL_VULKAN_TYPEDEFS
#include <SDL3/SDL_vulkan.h>
#endif

enum {
    kDeviceKindMaxListed = 16, // more than any machine carries
};

// Vulkan's device types (VkPhysicalDeviceType values) and SDL's rank of
// each when it creates a device without preferring low power.
enum {
    kVulkanDeviceTypeCpu = 4,
    kVulkanDeviceTypeCount = 5,
};
static const uint8_t kSdlDeviceRank[kVulkanDeviceTypeCount] = {0, 3, 4, 2, 1}; // other, integrated, discrete, virtual, CPU

static int32_t s_testKind = -1;
static char s_testName[sizeof(VideoDeviceKind::name)];

static uint8_t SdlRank(int32_t type)
{
    return type >= 0 && type < kVulkanDeviceTypeCount ? kSdlDeviceRank[type] : 0;
}

int32_t Video_ChooseDeviceAsSdl(const VideoDeviceCandidate *devices, uint32_t count)
{
    if (devices == nullptr) {
        return -1;
    }
    int32_t chosen = -1;
    uint8_t highest = 0;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t rank = SdlRank(devices[i].type);
        if (rank < highest) {
            continue; // outranked: not even looked at
        }
        if (devices[i].suitable) {
            chosen = (int32_t)i; // a later device of the same rank wins
        } else if (rank > highest) {
            // A better kind of device that cannot be used still rules out
            // every lesser one, before it and after it.
            chosen = -1;
        }
        highest = rank;
    }
    return chosen;
}

static void CopyName(char *to, const char *from, size_t fromSize)
{
    const size_t room = sizeof(VideoDeviceKind::name) - 1;
    const size_t length = strnlen(from, fromSize < room ? fromSize : room);
    memcpy(to, from, length);
    to[length] = '\0';
}

#ifdef ZV_ASK_VULKAN
struct VulkanCalls {
    PFN_vkGetPhysicalDeviceProperties properties;
    PFN_vkGetPhysicalDeviceFeatures features;
    PFN_vkEnumerateDeviceExtensionProperties extensions;
    PFN_vkGetPhysicalDeviceQueueFamilyProperties queues;
};

enum {
    kDeviceKindMaxExtensions = 512,
    kDeviceKindMaxQueueFamilies = 32,
};

// The features, device extensions and queue SDL's Vulkan backend requires.
static int32_t Suitable(const VulkanCalls &vk, VkInstance instance, VkPhysicalDevice device)
{
    VkPhysicalDeviceFeatures features = {};
    vk.features(device, &features);
    if (!features.independentBlend || !features.imageCubeArray || !features.depthClamp ||
        !features.shaderClipDistance || !features.drawIndirectFirstInstance) {
        return 0;
    }
    static VkExtensionProperties s_extensions[kDeviceKindMaxExtensions];
    uint32_t extensionCount = kDeviceKindMaxExtensions;
    const VkResult listed = vk.extensions(device, nullptr, &extensionCount, s_extensions);
    if (listed != VK_SUCCESS && listed != VK_INCOMPLETE) {
        return 0;
    }
    bool swapchain = false;
    bool maintenance1 = false;
    for (uint32_t i = 0; i < extensionCount; i++) {
        swapchain = swapchain || strcmp(s_extensions[i].extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME) == 0;
        maintenance1 = maintenance1 || strcmp(s_extensions[i].extensionName, VK_KHR_MAINTENANCE_1_EXTENSION_NAME) == 0;
    }
    if (!swapchain || !maintenance1) {
        return 0;
    }
    VkQueueFamilyProperties families[kDeviceKindMaxQueueFamilies];
    uint32_t familyCount = kDeviceKindMaxQueueFamilies;
    vk.queues(device, &familyCount, families);
    for (uint32_t i = 0; i < familyCount && i < kDeviceKindMaxQueueFamilies; i++) {
        if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && SDL_Vulkan_GetPresentationSupport(instance, device, i)) {
            return 1;
        }
    }
    return 0;
}

static int ChooseOnInstance(const PFN_vkGetInstanceProcAddr procAddr, VkInstance instance, VideoDeviceKind *out)
{
    const auto enumerate = (PFN_vkEnumeratePhysicalDevices)procAddr(instance, "vkEnumeratePhysicalDevices");
    VulkanCalls vk = {};
    vk.properties = (PFN_vkGetPhysicalDeviceProperties)procAddr(instance, "vkGetPhysicalDeviceProperties");
    vk.features = (PFN_vkGetPhysicalDeviceFeatures)procAddr(instance, "vkGetPhysicalDeviceFeatures");
    vk.extensions = (PFN_vkEnumerateDeviceExtensionProperties)procAddr(instance, "vkEnumerateDeviceExtensionProperties");
    vk.queues =
        (PFN_vkGetPhysicalDeviceQueueFamilyProperties)procAddr(instance, "vkGetPhysicalDeviceQueueFamilyProperties");
    if (enumerate == nullptr || vk.properties == nullptr || vk.features == nullptr || vk.extensions == nullptr ||
        vk.queues == nullptr) {
        return kVideoDeviceKindUnknown;
    }
    VkPhysicalDevice devices[kDeviceKindMaxListed];
    uint32_t count = kDeviceKindMaxListed;
    const VkResult listed = enumerate(instance, &count, devices);
    if ((listed != VK_SUCCESS && listed != VK_INCOMPLETE) || count == 0) {
        return kVideoDeviceKindUnknown;
    }
    VideoDeviceCandidate candidates[kDeviceKindMaxListed];
    VkPhysicalDeviceProperties properties[kDeviceKindMaxListed];
    for (uint32_t i = 0; i < count; i++) {
        properties[i] = VkPhysicalDeviceProperties{};
        vk.properties(devices[i], &properties[i]);
        candidates[i].type = (int32_t)properties[i].deviceType;
        candidates[i].suitable = Suitable(vk, instance, devices[i]);
    }
    const int32_t chosen = Video_ChooseDeviceAsSdl(candidates, count);
    if (chosen < 0) {
        return kVideoDeviceKindUnknown; // SDL would have taken none: our view differs from its
    }
    out->kind = candidates[chosen].type == kVulkanDeviceTypeCpu ? kVideoDeviceSoftware : kVideoDeviceHardware;
    CopyName(out->name, properties[chosen].deviceName, sizeof(properties[chosen].deviceName));
    return 0;
}

// On SDL's own loader, with the instance extensions SDL creates its
// instance with, so that presentation is asked as SDL asks it.
static int AskVulkan(VideoDeviceKind *out)
{
    if (!SDL_Vulkan_LoadLibrary(nullptr)) {
        return kVideoDeviceKindUnknown;
    }
    const auto procAddr = (PFN_vkGetInstanceProcAddr)SDL_Vulkan_GetVkGetInstanceProcAddr();
    const auto create = procAddr != nullptr ? (PFN_vkCreateInstance)procAddr(nullptr, "vkCreateInstance") : nullptr;
    Uint32 extensionCount = 0;
    const char *const *extensions = SDL_Vulkan_GetInstanceExtensions(&extensionCount);
    int result = kVideoDeviceKindUnknown;
    VkInstance instance = VK_NULL_HANDLE;
    if (create != nullptr && extensions != nullptr) {
        VkApplicationInfo application = {};
        application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
        application.pApplicationName = "Zorv Vekan";
        application.apiVersion = VK_API_VERSION_1_0;
        VkInstanceCreateInfo info = {};
        info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
        info.pApplicationInfo = &application;
        info.enabledExtensionCount = extensionCount;
        info.ppEnabledExtensionNames = extensions;
        if (create(&info, nullptr, &instance) == VK_SUCCESS) {
            result = ChooseOnInstance(procAddr, instance, out);
            const auto destroy = (PFN_vkDestroyInstance)procAddr(instance, "vkDestroyInstance");
            if (destroy != nullptr) {
                destroy(instance, nullptr);
            }
        }
    }
    SDL_Vulkan_UnloadLibrary();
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
