// Mesh and environment index texts on arbitrary bytes, in a buffer of
// exactly the input's size. When a text validates, every row it holds is
// found again for its key, with spans that point at that row's own fields;
// on any text the table read once answers as the walk does.
#include "modern/runtime_index.h"

#include "fuzz/fuzz_exact_buffer.h"
#include "fuzz/fuzz_seeds.h"
#include "tools/asset_builder/native_cache_writer.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLimit = 16384;

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "runtime_index: %s\n", what);
        abort();
    }
}

struct Field {
    const char *text;
    size_t length;
};

// The fields of every row line of a text the validator accepted: lines cut
// at '\r' and '\n', fields at spaces and tabs, comments and blanks skipped.
std::vector<std::vector<Field>> Rows(const char *text, size_t length)
{
    std::vector<std::vector<Field>> rows;
    std::vector<Field> fields;
    size_t start = 0;
    for (size_t at = 0; at <= length; at++) {
        const bool lineEnd = at == length || text[at] == '\n' || text[at] == '\r';
        const bool blank = !lineEnd && (text[at] == ' ' || text[at] == '\t');
        if ((lineEnd || blank) && at > start) {
            fields.push_back(Field{text + start, at - start});
        }
        if (lineEnd || blank) {
            start = at + 1;
        }
        if (lineEnd) {
            if (!fields.empty() && fields[0].text[0] != '#') {
                rows.push_back(fields);
            }
            fields.clear();
        }
    }
    return rows;
}

uint32_t Number(Field field)
{
    return (uint32_t)strtoul(std::string(field.text, field.length).c_str(), nullptr, 10);
}

// The rows read once into a table answer as the walk over the text does,
// valid text or not: the same result and the same spans, for the keys the
// text's lines name and their neighbours, in every kind and one past.
void CheckTable(const char *text, size_t length)
{
    RuntimeIndexTable table;
    if (!RuntimeIndexTableBuild(&table, text, length)) {
        Check(text == nullptr, "no table for a text");
        return;
    }
    size_t asked = 0;
    for (const std::vector<Field> &row : Rows(text, length)) {
        if (asked++ == 64) {
            break;
        }
        const uint32_t number = Number(row[0]);
        for (uint32_t asset : {number, number + 1}) {
            for (uint32_t kind = 0; kind <= kAssetKindCount; kind++) {
                RuntimeIndexRow walked, tabled;
                const int32_t a = RuntimeIndexFind(text, length, asset, kind, &walked);
                const int32_t b = RuntimeIndexTableFind(&table, asset, kind, &tabled);
                Check(a == b && memcmp(&walked, &tabled, sizeof(walked)) == 0,
                      "the table and the walk answer differently");
            }
        }
    }
    RuntimeIndexTableRelease(&table);
}

void CheckMeshIndex(const char *text, size_t length)
{
    CheckTable(text, length);
    uint32_t line = 0;
    if (!RuntimeIndexValidate(text, length, &line)) {
        Check(line > 0, "a refused mesh index names no line");
        return;
    }
    for (const std::vector<Field> &row : Rows(text, length)) {
        Check(row.size() == 4, "an accepted row has other than four fields");
        uint32_t kind = 0;
        while (kind < kAssetKindCount &&
               (strlen(AssetKindIndexName(kind)) != row[1].length ||
                memcmp(AssetKindIndexName(kind), row[1].text, row[1].length) != 0)) {
            kind++;
        }
        RuntimeIndexRow found;
        Check(RuntimeIndexFind(text, length, Number(row[0]), kind, &found) == 1, "an accepted row is not found");
        Check(found.meshPath == row[2].text && found.meshPathLength == row[2].length &&
                  found.materialPath == row[3].text && found.materialPathLength == row[3].length,
              "a found row is not the row of its key");
    }
}

void CheckEnvironmentIndex(const char *text, size_t length)
{
    uint32_t line = 0;
    if (!EnvironmentIndexValidate(text, length, kLimit, &line)) {
        return;
    }
    for (const std::vector<Field> &row : Rows(text, length)) {
        Check(row.size() == 4, "an accepted environment row has other than four fields");
        EnvironmentIndexRow found;
        Check(EnvironmentIndexFind(text, length, Number(row[0]), kLimit, &found) == 1,
              "an accepted environment row is not found");
        Check(found.width == Number(row[1]) && found.height == Number(row[2]) && found.path == row[3].text &&
                  found.pathLength == row[3].length,
              "a found environment row is not the row of its key");
    }
}

void MakeSeeds(FuzzSeedSink *sink)
{
    NativeCacheFolder folder;
    for (uint32_t kind = 0; kind < kAssetKindCount; kind++) {
        NativeCacheRow row;
        row.asset = 90 + 2 * kind;
        row.kind = AssetKindIndexName(kind);
        row.meshPath = "m/" + row.kind + ".rmesh";
        row.materialPath = "m/" + row.kind + ".rmat";
        folder.rows.push_back(row);
    }
    folder.environment = {{90, 256, 128, "env/a.rgba"}, {92, 1, 16384, "env/b.rgba"}};
    for (const char *end : {"\n", "\r\n", "\r"}) {
        folder.lineEnd = end;
        const std::string index = NativeCacheIndexText(folder), environment = NativeEnvironmentIndexText(folder);
        FuzzSeedAdd(sink, index.data(), index.size());
        FuzzSeedAdd(sink, environment.data(), environment.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzExactBuffer s_text;
    char *text = (char *)FuzzExactBufferUse(&s_text, size);
    if (size) {
        memcpy(text, data, size);
    }
    CheckMeshIndex(text, size);
    CheckEnvironmentIndex(text, size);
    return 0;
}
