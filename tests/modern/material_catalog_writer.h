// Writes material catalog texts the way a native asset cache holds them,
// for the tests, the fuzz target's seeds and the benchmark.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace zvtest {

struct CatalogLineSpec {
    uint32_t number = 0;
    std::vector<std::string> paths;
    std::string secondary = "-";  // versions 5 and 6
    std::string properties = "lit opaque 0.5 0 1 1 1 1 0 0 0"; // version 6
};

inline std::string CatalogLine(uint32_t version, const CatalogLineSpec &line)
{
    std::string out = std::to_string(line.number);
    for (const std::string &path : line.paths) {
        out += " " + path;
    }
    if (version >= 5) {
        out += " | " + line.secondary;
    }
    if (version >= 6) {
        out += " | " + line.properties;
    }
    return out;
}

inline std::string WriteMaterialCatalog(uint32_t version, const std::vector<CatalogLineSpec> &lines)
{
    std::string out = "# zorv-rmat v" + std::to_string(version) + "\n";
    for (const CatalogLineSpec &line : lines) {
        out += CatalogLine(version, line) + "\n";
    }
    return out;
}

} // namespace zvtest
