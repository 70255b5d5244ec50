#include "data/host_disc.h"

#include "port/base/runtime_config.h"

#include <stdio.h>
#include <string.h>

// Stand-in until disc images can be opened: test mode runs without a disc,
// as it will once images open, and every other start fails cleanly.
static const char kTestDiscPath[] = "disc/PAL/Zorv Vekan (Europe)/Zorv Vekan (Europe).cue";

static const char *s_region = "unknown";

int HostInitDisc(void)
{
    s_region = "unknown";
    const char *configured = RuntimeConfigGet("disc.image");
    if (configured == nullptr || configured[0] == '\0') {
        configured = RuntimeConfigGetForced("disc.cue");
    }
    if (RuntimeConfigEnabled("runtime.test_mode")) {
        const char *path = configured != nullptr && configured[0] != '\0' ? configured : kTestDiscPath;
        fprintf(stderr, "zorv-port: no test disc at %s; scenes that need disc data will stay black\n", path);
        return 1;
    }
    if (configured != nullptr && configured[0] != '\0') {
        fprintf(stderr, "zorv-port: cannot open disc image %s: disc images are not supported yet\n", configured);
    }
    return 0;
}

int HostDumpArchive(const char *path, char *digest)
{
    (void)path;
    if (digest != nullptr) {
        digest[0] = '\0';
    }
    return 0;
}

int HostDiscFingerprint(char *out)
{
    if (out != nullptr) {
        out[0] = '\0';
    }
    return 0;
}

const char *HostDiscRegion(void)
{
    return s_region;
}
