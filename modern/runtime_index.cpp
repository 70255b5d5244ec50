// Reading the two cache indexes. The texts are outside input held as spans:
// nothing here needs a terminating zero or reads past the given length.
// Both validators walk every line with the same row rules the lookups use,
// then look for repeated keys in a sorted copy of (asset, kind, line).
#include "modern/runtime_index.h"

#include "data/asset_path.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>

namespace {

// The text must begin with these bytes at offset zero; RuntimeIndexVersion then reads decimal
// digits up to the line's end. Because the line starts with '#', the row walks skip it like any
// other comment.
const char kIndexHeader[] = "# zorv-rmesh-index v";
constexpr size_t kIndexHeaderLength = sizeof(kIndexHeader) - 1;
// A kind's number is its index here. KindFromName needs an exact, case-sensitive match of the
// whole field, so "Model" is not kind 0.
const char *const kKindNames[kAssetKindCount] = {"model", "course", "terrain", "track-model-1", "track-model-2"};
// Both index formats have exactly four fields. SplitFields stores at most this many but counts
// every field, so a row with a fifth field reports a count of 5 and is rejected.
constexpr uint32_t kRowFields = 4;
// These are the first capacities of the key arrays the validators and RuntimeIndexTableBuild fill.
// Each doubles whenever it is full.
constexpr uint32_t kMeshKeysFirst = 64, kEnvironmentKeysFirst = 16;

struct Span {
    const char *text;
    size_t length;
};

// at is the byte offset of the next unread line. After each successful NextLine, number is the
// 1-based number of the line just returned, which is what error reports carry.
struct LineCursor {
    const char *text;
    size_t length;
    size_t at;
    uint32_t number;
};

// A line ends at its first '\n' or '\r', and a "\r\n" pair counts as one ending. For "a\r\nb", the
// first call yields "a" and moves at to 3; the second yields "b". A final line ending produces no
// extra empty line, because at then equals length.
int32_t NextLine(LineCursor *cursor, Span *line)
{
    if (cursor->at >= cursor->length) {
        return 0;
    }
    size_t end = cursor->at;
    while (end < cursor->length && cursor->text[end] != '\n' && cursor->text[end] != '\r') {
        end++;
    }
    *line = Span{cursor->text + cursor->at, end - cursor->at};
    // Checking end + 1 < length keeps the peek at the '\n' inside the text. A lone '\r' as the
    // last byte still moves at to exactly length.
    const int32_t pair = end + 1 < cursor->length && cursor->text[end] == '\r' && cursor->text[end + 1] == '\n';
    end += pair ? 1 : 0;
    cursor->at = end + 1;
    cursor->number++;
    return 1;
}

// Only space and tab separate fields. Line endings never get here, and any other control byte is
// part of a field.
int32_t IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The fields of a line, up to room of them; the result counts them all.
uint32_t SplitFields(Span line, Span *fields, uint32_t room)
{
    // For example, "7 model a b c" with room 4 stores four spans and returns 5, so the caller can
    // tell that the line has too many fields.
    uint32_t count = 0;
    size_t at = 0;
    while (at < line.length) {
        while (at < line.length && IsBlank(line.text[at])) {
            at++;
        }
        const size_t start = at;
        while (at < line.length && !IsBlank(line.text[at])) {
            at++;
        }
        if (at > start) {
            if (count < room) {
                fields[count] = Span{line.text + start, at - start};
            }
            count++;
        }
    }
    return count;
}

// The value is kept in 64 bits and checked after every digit, so it can never wrap. "4294967295"
// is accepted and "4294967296" fails. Only digits are allowed: no sign and no blanks. Leading
// zeros are fine ("007" is 7), and an empty field fails.
int32_t ParseNumber(Span field, uint32_t *out)
{
    uint64_t value = 0;
    if (field.length == 0) {
        return 0;
    }
    for (size_t n = 0; n < field.length; n++) {
        const char c = field.text[n];
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + (uint32_t)(c - '0');
        if (value > UINT32_MAX) {
            return 0;
        }
    }
    *out = (uint32_t)value;
    return 1;
}

int32_t KindFromName(Span field, uint32_t *kind)
{
    for (uint32_t k = 0; k < kAssetKindCount; k++) {
        if (strlen(kKindNames[k]) == field.length && memcmp(kKindNames[k], field.text, field.length) == 0) {
            *kind = k;
            return 1;
        }
    }
    return 0;
}

int32_t SafePath(Span field)
{
    return AssetPathIsRelativeFile(field.text, field.length);
}

enum LineClass { kLineSkip, kLineRow, kLineBad };

// A line's fields, or whether it is skipped or holds a zero byte.
LineClass ClassifyLine(Span line, Span fields[kRowFields], uint32_t *count)
{
    // The zero-byte test comes before the comment test, so a '#' line holding a zero byte is still
    // bad rather than skipped.
    if (memchr(line.text, 0, line.length)) {
        return kLineBad;
    }
    *count = SplitFields(line, fields, kRowFields);
    // Reading fields[0].text[0] is in bounds because a counted field is never empty. Any line
    // whose first field starts with '#' is skipped, even after leading blanks.
    return *count == 0 || fields[0].text[0] == '#' ? kLineSkip : kLineRow;
}

int32_t ParseMeshRow(const Span *fields, uint32_t count, uint32_t, uint32_t key[2], RuntimeIndexRow *row)
{
    // The key is (asset number, kind index). row may be null when a line is only being validated.
    if (count != kRowFields || !ParseNumber(fields[0], &key[0]) || !KindFromName(fields[1], &key[1]) ||
        !SafePath(fields[2]) || !SafePath(fields[3])) {
        return 0;
    }
    if (row) {
        *row = RuntimeIndexRow{fields[2].text, fields[2].length, fields[3].text, fields[3].length};
    }
    return 1;
}

int32_t ParseEnvironmentRow(const Span *fields, uint32_t count, uint32_t limit, uint32_t key[2],
                            EnvironmentIndexRow *row)
{
    uint32_t width = 0, height = 0;
    // Width and height must each be in 1..limit. Numbers that are too large already fail in
    // ParseNumber.
    if (count != kRowFields || !ParseNumber(fields[0], &key[0]) || !ParseNumber(fields[1], &width) ||
        !ParseNumber(fields[2], &height) || width < 1 || width > limit || height < 1 || height > limit ||
        !SafePath(fields[3])) {
        return 0;
    }
    // Kind is fixed at 0, so FirstRepeat compares environment rows by asset number alone.
    key[1] = 0;
    if (row) {
        *row = EnvironmentIndexRow{width, height, fields[3].text, fields[3].length};
    }
    return 1;
}

struct RowKey {
    uint32_t asset, kind, line;
};

// The smallest line of a row whose (asset, kind) an earlier row has; 0 when
// none does.
uint32_t FirstRepeat(RowKey *keys, uint32_t count)
{
    std::sort(keys, keys + count, [](const RowKey &a, const RowKey &b) {
        return a.asset != b.asset ? a.asset < b.asset : a.kind != b.kind ? a.kind < b.kind : a.line < b.line;
    });
    uint32_t first = 0;
    for (uint32_t n = 1; n < count; n++) {
        if (keys[n].asset == keys[n - 1].asset && keys[n].kind == keys[n - 1].kind &&
            (first == 0 || keys[n].line < first)) {
            first = keys[n].line;
        }
    }
    return first;
}

template <typename Row>
using RowParser = int32_t (*)(const Span *, uint32_t, uint32_t, uint32_t[2], Row *);

// Every line valid and no key repeated; the keys grow from room, doubling.
template <typename Row>
int32_t ValidateRows(const char *text, size_t length, uint32_t limit, RowParser<Row> parse, uint32_t room,
                     uint32_t *line)
{
    // When allocation fails, the function returns 0 without writing *line. Both callers have
    // already set it to 0 for this case.
    RowKey *keys = (RowKey *)malloc(sizeof(RowKey) * room);
    if (!keys) {
        return 0;
    }
    LineCursor cursor{text, length, 0, 0};
    uint32_t count = 0, bad = 0;
    Span current, fields[kRowFields];
    while (!bad && NextLine(&cursor, &current)) {
        uint32_t fieldCount = 0, key[2] = {0, 0};
        const LineClass kind = ClassifyLine(current, fields, &fieldCount);
        if (kind == kLineSkip) {
            continue;
        }
        // The first bad line ends the walk, and its number is reported before any repeat check.
        if (kind == kLineBad || !parse(fields, fieldCount, limit, key, nullptr)) {
            bad = cursor.number;
            break;
        }
        if (count == room) {
            // The room <= UINT32_MAX / 2 guard keeps room * 2 within 32 bits. When growing fails,
            // the keys are freed and 0 is returned.
            RowKey *grown =
                room <= UINT32_MAX / 2 ? (RowKey *)realloc(keys, sizeof(RowKey) * 2 * (size_t)room) : nullptr;
            if (!grown) {
                free(keys);
                return 0;
            }
            keys = grown;
            room *= 2;
        }
        keys[count++] = RowKey{key[0], key[1], cursor.number};
    }
    if (!bad) {
        // Repeats are looked for only when every line parsed.
        bad = FirstRepeat(keys, count);
    }
    free(keys);
    *line = bad;
    return bad == 0;
}

} // namespace

const char *AssetKindIndexName(uint32_t kind)
{
    return kind < kAssetKindCount ? kKindNames[kind] : nullptr;
}

uint32_t RuntimeIndexVersion(const char *text, size_t length)
{
    // At least one byte must follow the header, because a version has at least one digit.
    if (!text || length < kIndexHeaderLength + 1 || memcmp(text, kIndexHeader, kIndexHeaderLength) != 0) {
        return 0;
    }
    size_t end = kIndexHeaderLength;
    while (end < length && text[end] >= '0' && text[end] <= '9') {
        end++;
    }
    uint32_t version = 0;
    // The digits must be followed by a line ending: "v2" as the very last bytes, or "v" with no
    // digits, gives 0. "v0" also gives 0, which callers cannot tell apart from a missing header.
    if (end == length || (text[end] != '\n' && text[end] != '\r') ||
        !ParseNumber(Span{text + kIndexHeaderLength, end - kIndexHeaderLength}, &version)) {
        return 0;
    }
    return version;
}

int32_t RuntimeIndexValidate(const char *text, size_t length, uint32_t *line)
{
    uint32_t ignored = 0;
    line = line ? line : &ignored;
    *line = 1;
    if (RuntimeIndexVersion(text, length) != kRuntimeIndexVersion) {
        return 0;
    }
    *line = 0;
    return ValidateRows<RuntimeIndexRow>(text, length, 0, ParseMeshRow, kMeshKeysFirst, line);
}

namespace {

// The (asset, kind) a line names in its first two fields, whatever the rest.
int32_t LineKey(Span line, Span fields[kRowFields], uint32_t *count, uint32_t key[2])
{
    *count = SplitFields(line, fields, kRowFields);
    // Only the first two fields are read. A comment line fails here because '#' is not a digit,
    // and a line with a zero byte can still match; KeyedRow checks the rest.
    return *count >= 2 && ParseNumber(fields[0], &key[0]) && KindFromName(fields[1], &key[1]);
}

// The row of a line whose key matched: 0 when the line is bad.
int32_t KeyedRow(Span line, const Span *fields, uint32_t count, RuntimeIndexRow *out)
{
    uint32_t key[2];
    // The zero-byte test is repeated here because LineKey does not make it.
    return !memchr(line.text, 0, line.length) && ParseMeshRow(fields, count, 0, key, out);
}

} // namespace

int32_t RuntimeIndexFind(const char *text, size_t length, uint32_t asset, uint32_t kind, RuntimeIndexRow *out)
{
    if (out) {
        memset(out, 0, sizeof(*out));
    }
    if (!text || !out || kind >= kAssetKindCount) {
        return 0;
    }
    LineCursor cursor{text, length, 0, 0};
    Span current, fields[kRowFields];
    while (NextLine(&cursor, &current)) {
        uint32_t count = 0, key[2] = {0, 0};
        // The first line whose key matches decides the answer. If that row is bad, the result is 0
        // even when a later line with the same key is good, which matches the table keeping each
        // key's first line.
        if (LineKey(current, fields, &count, key) && key[0] == asset && key[1] == kind) {
            return KeyedRow(current, fields, count, out);
        }
    }
    return 0;
}

int32_t RuntimeIndexTableBuild(RuntimeIndexTable *table, const char *text, size_t length)
{
    if (!table) {
        return 0;
    }
    *table = RuntimeIndexTable{text, length, nullptr, 0};
    if (!text) {
        return 0;
    }
    uint32_t room = kMeshKeysFirst, count = 0;
    RuntimeIndexKey *keys = (RuntimeIndexKey *)malloc(sizeof(RuntimeIndexKey) * room);
    LineCursor cursor{text, length, 0, 0};
    // start is the offset of the line NextLine returns next. It is moved to cursor.at after each
    // line, so every recorded key points to the beginning of its own line.
    size_t start = 0;
    Span current, fields[kRowFields];
    // If the first malloc fails, keys is null, the loop never runs, and the build returns 0.
    while (keys && NextLine(&cursor, &current)) {
        uint32_t fieldCount = 0, key[2] = {0, 0};
        if (LineKey(current, fields, &fieldCount, key)) {
            if (count == room) {
                RuntimeIndexKey *grown = room <= UINT32_MAX / 2 ? (RuntimeIndexKey *)realloc(
                                                                      keys, sizeof(RuntimeIndexKey) * 2 * (size_t)room)
                                                                : nullptr;
                if (!grown) {
                    free(keys);
                    keys = nullptr;
                    break;
                }
                keys = grown;
                room *= 2;
            }
            // Any line with a readable (asset, kind) is recorded, whatever its remaining fields. A
            // bad remainder surfaces at lookup through KeyedRow, as it does in RuntimeIndexFind.
            keys[count++] = RuntimeIndexKey{key[0], key[1], start};
        }
        start = cursor.at;
    }
    if (!keys) {
        return 0;
    }
    // Line offsets grow through the text, so the first line of a key sorts
    // first among its repeats and is the one kept.
    std::sort(keys, keys + count, [](const RuntimeIndexKey &a, const RuntimeIndexKey &b) {
        return a.asset != b.asset ? a.asset < b.asset : a.kind != b.kind ? a.kind < b.kind : a.line < b.line;
    });
    uint32_t kept = 0;
    for (uint32_t n = 0; n < count; n++) {
        // The compaction works in place because kept never passes n. Each run of equal keys keeps
        // its first entry, the one with the smallest offset.
        if (kept == 0 || keys[n].asset != keys[kept - 1].asset || keys[n].kind != keys[kept - 1].kind) {
            keys[kept++] = keys[n];
        }
    }
    table->keys = keys;
    table->count = kept;
    return 1;
}

int32_t RuntimeIndexTableFind(const RuntimeIndexTable *table, uint32_t asset, uint32_t kind, RuntimeIndexRow *out)
{
    if (out) {
        memset(out, 0, sizeof(*out));
    }
    if (!table || !table->keys || !out || kind >= kAssetKindCount) {
        return 0;
    }
    const RuntimeIndexKey *begin = table->keys, *end = table->keys + table->count;
    // The comparison ignores the offset. After the build the keys are unique, so lower_bound lands
    // on the only candidate.
    const RuntimeIndexKey *found = std::lower_bound(
        begin, end, RuntimeIndexKey{asset, kind, 0}, [](const RuntimeIndexKey &a, const RuntimeIndexKey &b) {
            return a.asset != b.asset ? a.asset < b.asset : a.kind < b.kind;
        });
    if (found == end || found->asset != asset || found->kind != kind) {
        return 0;
    }
    // The cursor starts at the stored line offset. Its line number is not used here.
    LineCursor cursor{table->text, table->length, (size_t)found->line, 0};
    Span current, fields[kRowFields];
    uint32_t count = 0, key[2] = {0, 0};
    return NextLine(&cursor, &current) && LineKey(current, fields, &count, key) &&
           KeyedRow(current, fields, count, out);
}

void RuntimeIndexTableRelease(RuntimeIndexTable *table)
{
    if (table) {
        // free accepts null, and the table is reset afterwards, so releasing twice or releasing a
        // failed build is harmless.
        free(table->keys);
        *table = RuntimeIndexTable{nullptr, 0, nullptr, 0};
    }
}

int32_t EnvironmentIndexValidate(const char *text, size_t length, uint32_t limit, uint32_t *line)
{
    uint32_t ignored = 0;
    line = line ? line : &ignored;
    *line = 0;
    // With a limit of 0 no size could pass, so the check is refused up front.
    if (!text || limit == 0) {
        return 0;
    }
    return ValidateRows<EnvironmentIndexRow>(text, length, limit, ParseEnvironmentRow, kEnvironmentKeysFirst, line);
}

int32_t EnvironmentIndexFind(const char *text, size_t length, uint32_t asset, uint32_t limit,
                             EnvironmentIndexRow *out)
{
    if (out) {
        memset(out, 0, sizeof(*out));
    }
    if (!text || !out) {
        return 0;
    }
    LineCursor cursor{text, length, 0, 0};
    Span current, fields[kRowFields];
    while (NextLine(&cursor, &current)) {
        uint32_t count = 0, key[2] = {0, 0};
        // Unlike RuntimeIndexFind, this fully parses every row up to the match. The first bad line
        // returns 0 even if the asset appears later, and the first matching row wins without a
        // repeat check.
        const LineClass kind = ClassifyLine(current, fields, &count);
        if (kind == kLineSkip) {
            continue;
        }
        EnvironmentIndexRow row;
        if (kind == kLineBad || !ParseEnvironmentRow(fields, count, limit, key, &row)) {
            return 0;
        }
        if (key[0] == asset) {
            *out = row;
            return 1;
        }
    }
    return 0;
}
