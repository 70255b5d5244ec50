// A material as the modern renderer draws it, and the one-line property text
// that material catalogs and mod manifests share. This module depends on
// nothing else of the program, so the data layer can check manifest entries
// with it without reaching up into the renderer.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

enum RenderMaterialLighting : uint32_t {
    kMaterialLightingInherit = 0,
    kMaterialLightingLit = 1,
    kMaterialLightingUnlit = 2,
};

enum RenderMaterialAlpha : uint32_t {
    kMaterialAlphaAuto = 0,
    kMaterialAlphaOpaque = 1,
    kMaterialAlphaMask = 2,
    kMaterialAlphaBlend = 3,
};

// A span of text owned by someone else (a catalog, a manifest).
struct MaterialText {
    const char *text;
    size_t length;
};

struct RenderMaterial {
    MaterialText texture;
    MaterialText secondaryTexture;
    float baseColor[4];
    float emissive[3];
    float roughness;
    float metallic;
    uint32_t lighting;
    uint32_t alphaMode;
};

// The next run of non-space bytes from *at; spaces alone separate, so a tab
// is part of a token. 0 at the end of the text.
int RenderMaterialNextToken(const char *text, size_t length, size_t *at, MaterialText *out);
inline int RenderMaterialTokenIs(const MaterialText &token, const char *word)
{
    size_t length = strlen(word);
    return token.length == length && memcmp(token.text, word, length) == 0;
}

void RenderMaterialDefault(RenderMaterial *material);
// Lighting word, alpha word and nine numbers in 0..1 (roughness, metallic,
// base colour r g b a, emissive r g b), separated by spaces. 1 with the
// material updated (paths kept); 0 with it unchanged.
int RenderMaterialParseProperties(const char *text, size_t length, RenderMaterial *material);
