/*
 * Formats one frame-time figure line and publishes it, either by appending it to a file or by
 * printing it on standard output.
 */
#include "bench/bench_figures.h"

#include <stdio.h>
#include <stdlib.h>

namespace zvbench {

std::string FigureLine(const char *name, double p50Us, double p99Us, const std::string &obstacle)
{
    char line[512];
    const bool met = p99Us <= kFrameTargetUs;
    // p50Us 12000 and p99Us 18000 give "p50 12.0 ms, p99 18.0 ms (target 16.7 ms): not met: "
    // followed by the obstacle.
    snprintf(line, sizeof line, "%s: p50 %.1f ms, p99 %.1f ms (target %.1f ms): %s%s", name, p50Us / 1000.0,
             p99Us / 1000.0, kFrameTargetUs / 1000.0, met ? "met" : "not met: ", met ? "" : obstacle.c_str());
    return line;
}

void PublishFigure(const std::string &line)
{
    const char *path = getenv("ZV_BENCH_FIGURES");
    // An unset or empty variable, or a file that fails to open, falls back to standard output.
    FILE *file = path != nullptr && path[0] != '\0' ? fopen(path, "a") : nullptr;
    if (file == nullptr) {
        printf("%s\n", line.c_str());
        fflush(stdout);
        return;
    }
    fprintf(file, "%s\n", line.c_str());
    fclose(file);
}

} // namespace zvbench
