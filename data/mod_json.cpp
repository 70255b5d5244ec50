/*
 * Wraps yyjson with the extra checks strict mod files need. A null buffer is refused before
 * parsing. A string counts only when it has no inner NUL. An object counts only when all its keys
 * pass that string test and no key repeats. ModJsonString is the shared test that
 * ModJsonUniqueObject applies to each key.
 */
#include "data/mod_json.h"

#include <string.h>

yyjson_doc *ModJsonRead(const char *text, size_t length)
{
    if (text == nullptr) {
        return nullptr;
    }
    return yyjson_read(text, length, 0);
}

const char *ModJsonString(yyjson_val *value)
{
    if (!yyjson_is_str(value)) {
        return nullptr;
    }
    const char *text = yyjson_get_str(value);
    size_t length = yyjson_get_len(value);
    // A yyjson string carries its own length and may hold a NUL, which would make it read shorter
    // as C text, so such strings are refused.
    if (text == nullptr || memchr(text, '\0', length) != nullptr) {
        return nullptr;
    }
    return text;
}

int ModJsonUniqueObject(yyjson_val *value, size_t maxMembers)
{
    if (!yyjson_is_obj(value) || yyjson_obj_size(value) > maxMembers) {
        return 0;
    }
    yyjson_val *key = nullptr;
    yyjson_val *item = nullptr;
    size_t index = 0;
    size_t count = 0;
    yyjson_obj_foreach(value, index, count, key, item)
    {
        (void)item;
        if (ModJsonString(key) == nullptr) {
            return 0;
        }
        yyjson_val *other = nullptr;
        yyjson_val *otherItem = nullptr;
        size_t otherIndex = 0;
        size_t otherCount = 0;
        yyjson_obj_foreach(value, otherIndex, otherCount, other, otherItem)
        {
            (void)otherItem;
            // Each key is compared only with the keys before it, so each pair is checked once;
            // maxMembers bounds this quadratic scan.
            if (otherIndex >= index) {
                break;
            }
            if (yyjson_get_len(other) == yyjson_get_len(key) &&
                memcmp(yyjson_get_str(other), yyjson_get_str(key), yyjson_get_len(key)) == 0) {
                return 0;
            }
        }
    }
    return 1;
}

int ModJsonSha256Text(const char *text)
{
    if (text == nullptr) {
        return 0;
    }
    // Any byte outside 0-9 and a-f stops the scan, NUL included, so a short string fails without
    // reading past its terminator.
    for (int i = 0; i < 64; i++) {
        char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return 0;
        }
    }
    return text[64] == '\0';
}
