/*
 * Checks a relative path byte by byte, testing each '/'-separated segment when its slash or the
 * end of the text is reached.
 */
#include "data/asset_path.h"

int AssetPathIsRelativeFile(const char *text, size_t length)
{
    if (text == nullptr || length == 0) {
        return 0;
    }
    size_t segmentStart = 0;
    // Running on to i == length checks the last segment too, so "a/" fails on its empty tail.
    for (size_t i = 0; i <= length; i++) {
        if (i < length) {
            unsigned char c = (unsigned char)text[i];
            if (c < 32 || c == ':' || c == '\\' || c == 127) {
                return 0;
            }
            if (c != '/') {
                continue;
            }
        }
        size_t segment = i - segmentStart;
        if (segment == 0 || (segment == 1 && text[segmentStart] == '.') ||
            (segment == 2 && text[segmentStart] == '.' && text[segmentStart + 1] == '.')) {
            return 0;
        }
        segmentStart = i + 1;
    }
    return 1;
}
