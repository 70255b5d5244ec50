#include "modern/render_material.h"

#include <locale.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <system_error>

enum {
    kMaterialNumberCount = 9,
    kMaterialFloatTokenMax = 63,
};

void RenderMaterialDefault(RenderMaterial *material)
{
    if (material == nullptr) {
        return;
    }
    *material = RenderMaterial{};
    for (float &channel : material->baseColor) {
        channel = 1.0f;
    }
    material->roughness = 1.0f;
    material->metallic = 0.0f;
    material->lighting = kMaterialLightingInherit;
    material->alphaMode = kMaterialAlphaAuto;
}

int RenderMaterialNextToken(const char *text, size_t length, size_t *at, MaterialText *out)
{
    size_t i = *at;
    while (i < length && text[i] == ' ') {
        i++;
    }
    if (i >= length) {
        *at = i;
        return 0;
    }
    size_t start = i;
    while (i < length && text[i] != ' ') {
        i++;
    }
    out->text = text + start;
    out->length = i - start;
    *at = i;
    return 1;
}

static int MaterialWord(const MaterialText &token, const char *const *words, uint32_t count, uint32_t *out)
{
    for (uint32_t i = 0; i < count; i++) {
        if (RenderMaterialTokenIs(token, words[i])) {
            *out = i;
            return 1;
        }
    }
    return 0;
}

// Material texts are written with a '.' decimal point whatever the user's
// numeric locale says, so numbers are read in the C locale.
static locale_t MaterialCLocale(void)
{
    static locale_t s_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return s_locale;
}

// The C conversion's result for a token that only it can settle: one whose
// value underflows or overflows a float.
static int MaterialNumberInC(const MaterialText &token, float *out)
{
    char buffer[kMaterialFloatTokenMax + 1];
    memcpy(buffer, token.text, token.length);
    buffer[token.length] = '\0';
    locale_t locale = MaterialCLocale();
    if (locale == (locale_t)0) {
        return 0;
    }
    char *end = nullptr;
    *out = strtof_l(buffer, &end, locale);
    return end == buffer + token.length;
}

// A decimal number in 0..1: digits, sign, point and exponent only (no hex,
// no "inf" or "nan"), consumed whole as the C conversion reads it. The
// locale-free conversion is the fast path; it knows no leading '+'.
static int MaterialNumber(const MaterialText &token, float *out)
{
    if (token.length == 0 || token.length > kMaterialFloatTokenMax) {
        return 0;
    }
    for (size_t i = 0; i < token.length; i++) {
        char c = token.text[i];
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) {
            return 0;
        }
    }
    const char *begin = token.text;
    const char *end = token.text + token.length;
    if (begin[0] == '+') {
        begin++;
        if (begin == end || *begin == '+' || *begin == '-') {
            return 0;
        }
    }
    float value = 0.0f;
    std::from_chars_result result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        if (!MaterialNumberInC(token, &value)) {
            return 0;
        }
    } else if (result.ec != std::errc() || result.ptr != end) {
        return 0;
    }
    if (!isfinite(value) || !(value >= 0.0f && value <= 1.0f)) {
        return 0;
    }
    *out = value;
    return 1;
}

int RenderMaterialParseProperties(const char *text, size_t length, RenderMaterial *material)
{
    static const char *const kLighting[] = {"inherit", "lit", "unlit"};
    static const char *const kAlpha[] = {"auto", "opaque", "mask", "blend"};
    if (text == nullptr || material == nullptr) {
        return 0;
    }
    size_t at = 0;
    MaterialText token;
    uint32_t lighting = 0;
    uint32_t alpha = 0;
    if (!RenderMaterialNextToken(text, length, &at, &token) || !MaterialWord(token, kLighting, 3, &lighting)) {
        return 0;
    }
    if (!RenderMaterialNextToken(text, length, &at, &token) || !MaterialWord(token, kAlpha, 4, &alpha)) {
        return 0;
    }
    float numbers[kMaterialNumberCount];
    for (float &number : numbers) {
        if (!RenderMaterialNextToken(text, length, &at, &token) || !MaterialNumber(token, &number)) {
            return 0;
        }
    }
    if (RenderMaterialNextToken(text, length, &at, &token)) {
        return 0; // a tenth number or any other trailing token
    }
    material->lighting = lighting;
    material->alphaMode = alpha;
    material->roughness = numbers[0];
    material->metallic = numbers[1];
    for (int i = 0; i < 4; i++) {
        material->baseColor[i] = numbers[2 + i];
    }
    for (int i = 0; i < 3; i++) {
        material->emissive[i] = numbers[6 + i];
    }
    return 1;
}
