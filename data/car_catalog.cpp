/*
 * Parses, validates, merges and writes car catalogs. A catalog is line-based: each [[cars]] line
 * opens an entry and the key = value lines that follow fill it. One descriptor table drives every
 * step. Each descriptor gives a key, a setMask bit, a value kind, an element count and a byte
 * offset in CarCatalogEntry, and each step touches only fields whose bit is set. Parsing and
 * merging work on a heap copy and write the caller's catalog only after CarCatalogValidate accepts
 * the result. A failure therefore leaves the caller's catalog unchanged and returns 0 with a
 * message in the caller's buffer.
 */
#include "data/car_catalog.h"

#include "data/mod_file_policy.h"
#include "tesk/src/platform/plat_unix.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Holds the first variant index of each model, plus an end value of kCarCatalogVariants. Model m
// owns variants kFirstVariant[m] to kFirstVariant[m + 1] - 1. For example, model 1 has grades 0-2,
// which are variants 4-6.
static const int32_t kFirstVariant[kCarCatalogModels + 1] = {0, 4, 7, 9, 14, 18, 21, 23, 26, 28, 29, 30, 31, 32};

// The offset comes from offsetof, so each descriptor follows the struct layout.
#define CAR_FIELD(key, mask, kind, count, member, spec) \
    {key, mask, kind, count, offsetof(CarCatalogEntry, member), spec}

// Each field has one mask bit, matching the kCarSet names. Text counts are bytes. The last column
// is the byte offset in the car specification, or -1 for fields that are metadata only. The writer
// emits keys in this order.
static const CarCatalogField kCarCatalogFields[kCarCatalogFieldCount] = {
    CAR_FIELD("id", 0x1, kCarFieldText, kCarCatalogTextSize, id, -1),
    CAR_FIELD("model", 0x2, kCarFieldInt32, 1, model, -1),
    CAR_FIELD("grade", 0x4, kCarFieldInt32, 1, grade, -1),
    CAR_FIELD("name", 0x8, kCarFieldText, kCarCatalogTextSize, name, -1),
    CAR_FIELD("manufacturer", 0x10, kCarFieldText, kCarCatalogTextSize, manufacturer, -1),
    CAR_FIELD("class", 0x20, kCarFieldText, kCarCatalogTextSize, carClass, -1),
    CAR_FIELD("price", 0x40, kCarFieldInt32, 1, price, -1),
    CAR_FIELD("upgrade_price", 0x80, kCarFieldInt32, 1, upgrade_price, -1),
    CAR_FIELD("unlock_class", 0x100, kCarFieldInt32, 1, unlock_class, -1),
    CAR_FIELD("manual_only", 0x200, kCarFieldBool, 1, manual_only, -1),
    CAR_FIELD("torque_curve", 0x400, kCarFieldInt32, 16, torque_curve, 0),
    CAR_FIELD("torque_band", 0x800, kCarFieldInt32, 16, torque_band, 64),
    CAR_FIELD("torque_loss_value", 0x1000, kCarFieldInt32, 10, torque_loss_value, 128),
    CAR_FIELD("torque_loss_rpm", 0x2000, kCarFieldInt32, 9, torque_loss_rpm, 168),
    CAR_FIELD("gear_load", 0x4000, kCarFieldInt32, 6, gear_load, 204),
    CAR_FIELD("gear_ratio", 0x8000, kCarFieldInt32, 7, gear_ratio, 228),
    CAR_FIELD("torque_scale", 0x10000, kCarFieldInt16, 6, torque_scale, 276),
    CAR_FIELD("shift_points", 0x20000, kCarFieldInt16, 12, shift_points, 288),
    CAR_FIELD("rev_limit", 0x40000, kCarFieldInt16, 1, rev_limit, 256),
    CAR_FIELD("automatic_acceleration_scale", 0x80000, kCarFieldInt16, 1, automatic_acceleration_scale, 258),
    CAR_FIELD("top_gear", 0x100000, kCarFieldInt16, 1, top_gear, 260),
    CAR_FIELD("redline", 0x200000, kCarFieldInt16, 1, redline, 262),
    CAR_FIELD("steering_grip_response", 0x400000, kCarFieldInt16, 1, steering_grip_response, 264),
    CAR_FIELD("steer_response", 0x800000, kCarFieldUint16, 1, steer_response, 266),
    CAR_FIELD("reference_turn_radius", 0x1000000, kCarFieldInt16, 1, reference_turn_radius, 268),
    CAR_FIELD("torvane_steering_assist_scale", 0x2000000, kCarFieldInt16, 1, torvane_steering_assist_scale, 270),
    CAR_FIELD("speed_drag_divisor", 0x4000000, kCarFieldInt16, 1, speed_drag_divisor, 272),
    CAR_FIELD("base_steering_grip", 0x8000000, kCarFieldInt16, 1, base_steering_grip, 274),
};

#undef CAR_FIELD

// count may be null.
const CarCatalogField *CarCatalogFields(size_t *count)
{
    if (count != nullptr) {
        *count = kCarCatalogFieldCount;
    }
    return kCarCatalogFields;
}

// Maps a model and grade to a flat variant index, or -1 when either is out of range. Model 1 with
// grade 2 gives 4 + 2 = 6, which is below 7, so the result is 6. Grade 3 gives 7, which belongs to
// model 2, so the result is -1. The 64-bit sum keeps a huge grade from wrapping.
int32_t CarCatalogVariant(int32_t model, int32_t grade)
{
    if (model < 0 || model >= kCarCatalogModels || grade < 0) {
        return -1;
    }
    int64_t variant = (int64_t)kFirstVariant[model] + grade;
    return variant < kFirstVariant[model + 1] ? (int32_t)variant : -1;
}

// Always returns 0, so callers can return its result directly; the message is written only when a
// buffer is given.
static int CarCatalogFail(char *error, size_t errorSize, const char *format, ...)
{
    if (error != nullptr && errorSize > 0) {
        va_list args;
        va_start(args, format);
        vsnprintf(error, errorSize, format, args);
        va_end(args);
    }
    return 0;
}

int CarCatalogValidate(const CarCatalog *catalog, char *error, size_t errorSize)
{
    // The count must be between 1 and kCarCatalogVariants.
    if (catalog == nullptr || catalog->count < 1 || catalog->count > kCarCatalogVariants) {
        return CarCatalogFail(error, errorSize, "catalog must contain at least one variant");
    }
    // Marks each variant already seen, so two entries with the same model and grade are rejected.
    uint8_t used[kCarCatalogVariants] = {};
    for (size_t i = 0; i < catalog->count; i++) {
        const CarCatalogEntry &entry = catalog->entries[i];
        if (entry.model < 0 || entry.model >= kCarCatalogModels) {
            return CarCatalogFail(error, errorSize, "entry %zu has invalid model", i);
        }
        int32_t variant = CarCatalogVariant(entry.model, entry.grade);
        if (variant < 0 || used[variant]) {
            return CarCatalogFail(error, errorSize, "entry %zu has invalid or duplicate grade", i);
        }
        used[variant] = 1;
        // Every entry needs id, model and grade, and id must be nonempty and NUL-terminated within
        // its array. The other checks apply only to fields whose bit is set.
        uint64_t set = entry.setMask;
        uint64_t required = kCarSetId | kCarSetModel | kCarSetGrade;
        if ((set & required) != required || memchr(entry.id, '\0', sizeof(entry.id)) == nullptr ||
            entry.id[0] == '\0' || ((set & kCarSetPrice) && entry.price < 0) ||
            ((set & kCarSetUpgradePrice) && entry.upgrade_price < 0) ||
            ((set & kCarSetUnlockClass) && entry.unlock_class < 0) ||
            ((set & kCarSetManualOnly) && entry.manual_only != 0 && entry.manual_only != 1) ||
            ((set & kCarSetRevLimit) && entry.rev_limit <= 0) ||
            ((set & kCarSetAutomaticScale) && entry.automatic_acceleration_scale <= 0) ||
            ((set & kCarSetTopGear) && (entry.top_gear < 1 || entry.top_gear > 6))) {
            return CarCatalogFail(error, errorSize, "entry %zu has invalid override metadata", i);
        }
    }
    // On success the error buffer is left empty.
    if (error != nullptr && errorSize > 0) {
        error[0] = '\0';
    }
    return 1;
}

// A view into the catalog text without its own storage; it is not NUL-terminated.
struct CarSpan {
    const char *text;
    size_t length;
};

static int CarBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

static CarSpan CarTrim(CarSpan span)
{
    while (span.length > 0 && CarBlank(span.text[0])) {
        span.text++;
        span.length--;
    }
    while (span.length > 0 && CarBlank(span.text[span.length - 1])) {
        span.length--;
    }
    return span;
}

// True only when the whole span equals the whole C string.
static int CarSpanIs(CarSpan span, const char *text)
{
    size_t length = strlen(text);
    return span.length == length && memcmp(span.text, text, length) == 0;
}

// A decimal integer with an optional sign that fits 32 signed bits.
static int CarInteger(CarSpan span, int64_t *out)
{
    size_t i = 0;
    int negative = 0;
    if (i < span.length && (span.text[i] == '-' || span.text[i] == '+')) {
        negative = span.text[i] == '-';
        i++;
    }
    // An empty span or a lone sign is not a number.
    if (i == span.length) {
        return 0;
    }
    int64_t value = 0;
    for (; i < span.length; i++) {
        char c = span.text[i];
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + (c - '0');
        // Stops once the magnitude passes 2^31, the largest that a negative 32-bit value needs, so
        // a long string of digits cannot overflow int64. The range check below then rejects
        // +2147483648.
        if (value > (int64_t)INT32_MAX + 1) {
            return 0;
        }
    }
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX) {
        return 0;
    }
    *out = value;
    return 1;
}

// Int32 values need no check beyond CarInteger's.
static int CarInKind(int32_t kind, int64_t value)
{
    switch (kind) {
    case kCarFieldInt16:
        return value >= INT16_MIN && value <= INT16_MAX;
    case kCarFieldUint16:
        return value >= 0 && value <= UINT16_MAX;
    default:
        return 1;
    }
}

// Writes element index with memcpy at the field's offset: 2 bytes per element for 16-bit kinds and
// 4 bytes otherwise, which includes bool.
static void CarStore(CarCatalogEntry *entry, const CarCatalogField &field, uint32_t index, int64_t value)
{
    uint8_t *base = (uint8_t *)entry + field.offset;
    if (field.kind == kCarFieldInt16) {
        int16_t v = (int16_t)value;
        memcpy(base + index * 2, &v, 2);
    } else if (field.kind == kCarFieldUint16) {
        uint16_t v = (uint16_t)value;
        memcpy(base + index * 2, &v, 2);
    } else {
        int32_t v = (int32_t)value;
        memcpy(base + index * 4, &v, 4);
    }
}

static int CarValue(CarCatalogEntry *entry, const CarCatalogField &field, CarSpan value)
{
    if (field.kind == kCarFieldText) {
        // Text must be double-quoted, with no backslash, because escapes are not supported. The
        // content must also fit in kCarCatalogTextSize bytes with its NUL, so "abc" (length 5)
        // stores 3 bytes and at most 31 characters fit.
        if (value.length < 2 || value.text[0] != '"' || value.text[value.length - 1] != '"' ||
            value.length - 2 > kCarCatalogTextSize - 1 || memchr(value.text, '\\', value.length) != nullptr) {
            return 0;
        }
        char *out = (char *)entry + field.offset;
        // Zeroing first leaves the copy NUL-terminated and clears the rest of the array.
        memset(out, 0, kCarCatalogTextSize);
        memcpy(out, value.text + 1, value.length - 2);
        return 1;
    }
    if (field.kind == kCarFieldBool) {
        if (CarSpanIs(value, "true") || CarSpanIs(value, "false")) {
            // Stores 1 for true and 0 for false.
            CarStore(entry, field, 0, value.text[0] == 't');
            return 1;
        }
        return 0;
    }
    int64_t number = 0;
    // A scalar takes a bare integer. An array takes a bracketed, comma-separated list of exactly
    // count elements.
    if (field.count == 1) {
        if (!CarInteger(value, &number) || !CarInKind(field.kind, number)) {
            return 0;
        }
        CarStore(entry, field, 0, number);
        return 1;
    }
    if (value.length < 2 || value.text[0] != '[' || value.text[value.length - 1] != ']') {
        return 0;
    }
    CarSpan rest = {value.text + 1, value.length - 2};
    for (uint32_t i = 0; i < field.count; i++) {
        const char *comma = (const char *)memchr(rest.text, ',', rest.length);
        size_t length = comma != nullptr ? (size_t)(comma - rest.text) : rest.length;
        // Every element but the last must be followed by a comma, and the last must not. With a
        // count of 3, [1,2] fails on the second element and [1,2,3,4] fails on the third. An empty
        // element fails in CarInteger.
        if ((i + 1 < field.count) != (comma != nullptr)) {
            return 0; // too few or too many elements
        }
        CarSpan element = CarTrim({rest.text, length});
        if (!CarInteger(element, &number) || !CarInKind(field.kind, number)) {
            return 0;
        }
        CarStore(entry, field, i, number);
        if (comma != nullptr) {
            // Steps past the comma; length excludes the comma, hence the extra 1.
            rest = {comma + 1, rest.length - length - 1};
        }
    }
    return 1;
}

static int CarParseLine(CarSpan line, CarCatalog *catalog, int *inEntry, char *error, size_t errorSize)
{
    // Everything from # on is a comment. This also cuts a # inside a quoted value, which is why
    // CarTextWritable refuses # in text.
    const char *hash = (const char *)memchr(line.text, '#', line.length);
    if (hash != nullptr) {
        line.length = (size_t)(hash - line.text);
    }
    line = CarTrim(line);
    if (line.length == 0) {
        return 1;
    }
    // Each [[cars]] line appends a zeroed entry, which receives the key lines that follow.
    if (CarSpanIs(line, "[[cars]]")) {
        if (catalog->count >= kCarCatalogVariants) {
            return CarCatalogFail(error, errorSize, "too many cars");
        }
        memset(&catalog->entries[catalog->count++], 0, sizeof(CarCatalogEntry));
        *inEntry = 1;
        return 1;
    }
    const char *equals = (const char *)memchr(line.text, '=', line.length);
    // A line without =, or a key line before the first [[cars]], is an error.
    if (equals == nullptr || !*inEntry) {
        return CarCatalogFail(error, errorSize, "invalid catalog line");
    }
    CarSpan key = CarTrim({line.text, (size_t)(equals - line.text)});
    CarSpan value = CarTrim({equals + 1, line.length - (size_t)(equals - line.text) - 1});
    CarCatalogEntry *entry = &catalog->entries[catalog->count - 1];
    // An unknown key, a field already set in this entry, and a bad value all fall through to the
    // same error.
    for (const CarCatalogField &field : kCarCatalogFields) {
        if (CarSpanIs(key, field.key)) {
            if ((entry->setMask & field.mask) || !CarValue(entry, field, value)) {
                break;
            }
            entry->setMask |= field.mask;
            return 1;
        }
    }
    // Quotes at most 64 characters of the key.
    return CarCatalogFail(error, errorSize, "invalid value for %.*s", (int)(key.length > 64 ? 64 : key.length),
                          key.text);
}

int CarCatalogParseBytes(const char *text, size_t length, CarCatalog *catalog, char *error, size_t errorSize)
{
    if (text == nullptr || catalog == nullptr) {
        return CarCatalogFail(error, errorSize, "catalog text is missing");
    }
    if (length > kCarCatalogFileMax) {
        return CarCatalogFail(error, errorSize, "invalid car catalog size");
    }
    if (memchr(text, '\0', length) != nullptr) {
        return CarCatalogFail(error, errorSize, "embedded null in car catalog");
    }
    // Parses into a zeroed heap catalog, so *catalog is written only on full success.
    CarCatalog *parsed = (CarCatalog *)calloc(1, sizeof(CarCatalog));
    if (parsed == nullptr) {
        return CarCatalogFail(error, errorSize, "out of memory parsing catalog");
    }
    int inEntry = 0;
    int ok = 1;
    size_t at = 0;
    // Splits the text on \n, and trimming removes a trailing \r. On the last line, at = end + 1
    // passes length, which ends the loop.
    while (ok && at < length) {
        const char *newline = (const char *)memchr(text + at, '\n', length - at);
        size_t end = newline != nullptr ? (size_t)(newline - text) : length;
        ok = CarParseLine({text + at, end - at}, parsed, &inEntry, error, errorSize);
        at = end + 1;
    }
    // Runs even after a clean parse. Text with no [[cars]] line fails here with count 0, and so
    // does an entry without id, model or grade.
    ok = ok && CarCatalogValidate(parsed, error, errorSize);
    if (ok) {
        *catalog = *parsed;
    }
    free(parsed);
    return ok;
}

int CarCatalogParse(const char *text, CarCatalog *catalog, char *error, size_t errorSize)
{
    if (text == nullptr || catalog == nullptr) {
        return CarCatalogFail(error, errorSize, "catalog text is missing");
    }
    // strlen stops at the first NUL, so the embedded-NUL check never fires on this path.
    return CarCatalogParseBytes(text, strlen(text), catalog, error, errorSize);
}

// Takes ownership of fd and closes it on every path. The extra byte holds a NUL after the text.
static int CarCatalogReadDescriptor(int fd, uint64_t size, CarCatalog *catalog, char *error, size_t errorSize)
{
    char *text = (char *)malloc((size_t)size + 1);
    if (text == nullptr) {
        close(fd);
        return CarCatalogFail(error, errorSize, "out of memory reading catalog");
    }
    int read = Tesk_ReadAt(fd, text, (size_t)size, 0);
    // A failed close also counts as a read failure.
    if (close(fd) != 0 || !read) {
        free(text);
        return CarCatalogFail(error, errorSize, "cannot read car catalog");
    }
    text[size] = '\0';
    int ok = CarCatalogParseBytes(text, (size_t)size, catalog, error, errorSize);
    free(text);
    return ok;
}

int CarCatalogReadFile(const char *path, CarCatalog *catalog, char *error, size_t errorSize)
{
    int fd = Tesk_OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        return CarCatalogFail(error, errorSize, "cannot open car catalog");
    }
    struct stat info;
    // The size is taken from the open descriptor and limited to kCarCatalogFileMax before any
    // buffer is allocated.
    if (fstat(fd, &info) != 0 || info.st_size < 0 || (uint64_t)info.st_size > kCarCatalogFileMax) {
        close(fd);
        return CarCatalogFail(error, errorSize, "invalid car catalog size");
    }
    return CarCatalogReadDescriptor(fd, (uint64_t)info.st_size, catalog, error, errorSize);
}

int CarCatalogReadBelow(const char *root, const char *relative, CarCatalog *catalog, char *error,
                        size_t errorSize)
{
    int fd = -1;
    uint64_t size = 0;
    int32_t opened = ModFileOpenBelow(root, relative, kCarCatalogFileMax, &fd, &size);
    // An oversized file gets the same message as in CarCatalogReadFile.
    if (opened == kModOpenTooLarge) {
        return CarCatalogFail(error, errorSize, "invalid car catalog size");
    }
    if (opened != kModOpenOk) {
        return CarCatalogFail(error, errorSize, "cannot open car catalog");
    }
    return CarCatalogReadDescriptor(fd, size, catalog, error, errorSize);
}

// Each overlay entry updates the base entry with the same model and grade, or is appended when
// none exists. Only the fields the overlay entry set are copied. Both inputs are validated first
// and the result is validated again before base is replaced.
int CarCatalogMerge(CarCatalog *base, const CarCatalog *overlay, char *error, size_t errorSize)
{
    if (base == nullptr || overlay == nullptr) {
        return CarCatalogFail(error, errorSize, "catalog text is missing");
    }
    if (!CarCatalogValidate(base, error, errorSize) || !CarCatalogValidate(overlay, error, errorSize)) {
        return 0;
    }
    CarCatalog *merged = (CarCatalog *)malloc(sizeof(CarCatalog));
    if (merged == nullptr) {
        return CarCatalogFail(error, errorSize, "out of memory parsing catalog");
    }
    *merged = *base;
    for (size_t i = 0; i < overlay->count; i++) {
        const CarCatalogEntry &from = overlay->entries[i];
        CarCatalogEntry *to = nullptr;
        // Takes the first match; validation has already ruled out duplicates.
        for (size_t j = 0; j < merged->count && to == nullptr; j++) {
            if (merged->entries[j].model == from.model && merged->entries[j].grade == from.grade) {
                to = &merged->entries[j];
            }
        }
        if (to == nullptr) {
            if (merged->count >= kCarCatalogVariants) {
                free(merged);
                return CarCatalogFail(error, errorSize, "too many merged cars");
            }
            to = &merged->entries[merged->count++];
            memset(to, 0, sizeof(*to));
        }
        for (const CarCatalogField &field : kCarCatalogFields) {
            if (from.setMask & field.mask) {
                // Bytes to copy by kind: the count for text, 2 per element for 16-bit kinds, and 4
                // per element otherwise, bool included.
                size_t bytes = field.kind == kCarFieldText                                      ? field.count
                               : (field.kind == kCarFieldInt16 || field.kind == kCarFieldUint16) ? field.count * 2u
                                                                                                : field.count * 4u;
                memcpy((uint8_t *)to + field.offset, (const uint8_t *)&from + field.offset, bytes);
                // Fields the overlay left unset keep their base value and their base bit.
                to->setMask |= field.mask;
            }
        }
    }
    int ok = CarCatalogValidate(merged, error, errorSize);
    if (ok) {
        *base = *merged;
    }
    free(merged);
    return ok;
}

// Reads an element back as CarStore wrote it, widened so that every kind prints with %lld.
static int64_t CarLoad(const CarCatalogEntry &entry, const CarCatalogField &field, uint32_t index)
{
    const uint8_t *base = (const uint8_t *)&entry + field.offset;
    if (field.kind == kCarFieldInt16) {
        int16_t v;
        memcpy(&v, base + index * 2, 2);
        return v;
    }
    if (field.kind == kCarFieldUint16) {
        uint16_t v;
        memcpy(&v, base + index * 2, 2);
        return v;
    }
    int32_t v;
    memcpy(&v, base + index * 4, 4);
    return v;
}

// Text is writable only if it is terminated within its array and holds no control character, DEL,
// backslash, double quote or #. The parser has no escapes and cuts lines at #, so these characters
// would not read back.
static int CarTextWritable(const char *text, char *error, size_t errorSize)
{
    const char *end = (const char *)memchr(text, '\0', kCarCatalogTextSize);
    if (end == nullptr) {
        return CarCatalogFail(error, errorSize, "unterminated profile text");
    }
    for (const char *p = text; p < end; p++) {
        unsigned char c = (unsigned char)*p;
        if (c < 32 || c == 127 || c == '\\' || c == '"' || c == '#') {
            return CarCatalogFail(error, errorSize, "unsupported profile text character");
        }
    }
    return 1;
}

// Writes each entry as a [[cars]] block of its set fields, followed by a blank line, in a form the
// parser reads back. Once a write fails, ok stays false and && skips the remaining writes.
static int CarWriteEntries(FILE *file, const CarCatalog *catalog)
{
    int ok = 1;
    for (size_t i = 0; i < catalog->count; i++) {
        const CarCatalogEntry &entry = catalog->entries[i];
        ok = ok && fputs("[[cars]]\n", file) >= 0;
        for (const CarCatalogField &field : kCarCatalogFields) {
            if (!(entry.setMask & field.mask)) {
                continue;
            }
            ok = ok && fprintf(file, "%s = ", field.key) >= 0;
            if (field.kind == kCarFieldText) {
                ok = ok && fprintf(file, "\"%s\"\n", (const char *)&entry + field.offset) >= 0;
            } else if (field.kind == kCarFieldBool) {
                ok = ok && fputs(CarLoad(entry, field, 0) ? "true\n" : "false\n", file) >= 0;
            } else if (field.count == 1) {
                ok = ok && fprintf(file, "%lld\n", (long long)CarLoad(entry, field, 0)) >= 0;
            } else {
                ok = ok && fputc('[', file) != EOF;
                for (uint32_t k = 0; k < field.count; k++) {
                    ok = ok && fprintf(file, "%s%lld", k > 0 ? ", " : "", (long long)CarLoad(entry, field, k)) >= 0;
                }
                ok = ok && fputs("]\n", file) >= 0;
            }
        }
        ok = ok && fputc('\n', file) != EOF;
    }
    return ok;
}

// Written into a temporary file created exclusively beside the target, then
// linked into place, which fails when the target exists: no existing file is
// replaced and a failure leaves no partial file.
int CarCatalogWriteFile(const char *path, const CarCatalog *catalog, char *error, size_t errorSize)
{
    if (path == nullptr || path[0] == '\0') {
        return CarCatalogFail(error, errorSize, "cannot create car catalog");
    }
    // Everything is checked before any file is touched.
    if (!CarCatalogValidate(catalog, error, errorSize)) {
        return 0;
    }
    for (size_t i = 0; i < catalog->count; i++) {
        const CarCatalogEntry &entry = catalog->entries[i];
        for (const CarCatalogField &field : kCarCatalogFields) {
            if (field.kind == kCarFieldText && (entry.setMask & field.mask) &&
                !CarTextWritable((const char *)&entry + field.offset, error, errorSize)) {
                return 0;
            }
        }
    }
    struct stat existing;
    size_t length = strlen(path);
    char *temporary = (char *)malloc(length + sizeof(".tmp.XXXXXX"));
    // Goes on only when lstat reports that the path does not exist; any other lstat result stops
    // here.
    if (temporary == nullptr || lstat(path, &existing) == 0 || errno != ENOENT) {
        free(temporary);
        return CarCatalogFail(error, errorSize, "cannot create car catalog");
    }
    memcpy(temporary, path, length);
    // sizeof includes the NUL, so the template ends in the six X characters that mkstemp replaces.
    memcpy(temporary + length, ".tmp.XXXXXX", sizeof(".tmp.XXXXXX"));
    int fd = mkstemp(temporary);
    FILE *file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) {
            close(fd);
            unlink(temporary);
        }
        free(temporary);
        return CarCatalogFail(error, errorSize, "cannot create car catalog");
    }
    // mkstemp creates the file with mode 0600; it is widened to 0644 before the link.
    fchmod(fd, 0644);
    int ok = CarWriteEntries(file, catalog);
    // Flush and close results are folded into ok, so data buffered until close still counts as
    // written.
    ok = (fflush(file) == 0) && ok;
    ok = (fclose(file) == 0) && ok;
    int linked = 0;
    if (ok) {
        linked = link(temporary, path) == 0;
    }
    // Saved before unlink and free can change errno.
    int linkError = errno;
    // The temporary name is removed in every case; on success the data stays reachable through the
    // target link.
    unlink(temporary);
    free(temporary);
    if (!ok) {
        return CarCatalogFail(error, errorSize, "cannot write car catalog");
    }
    if (!linked) {
        return CarCatalogFail(error, errorSize, linkError == EEXIST ? "cannot create car catalog"
                                                                    : "cannot write car catalog");
    }
    return 1;
}
