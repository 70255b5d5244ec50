// The CD music tests open the audio device, and one starts the whole game
// with its display: with the suite's display SDL keeps a D-Bus allocation
// and the software Vulkan driver a few of its own until the process ends;
// their names are kept out of the leak reports.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libvulkan_lvp.so\nleak:libvulkan.so\nleak:libLLVM\n";
}
