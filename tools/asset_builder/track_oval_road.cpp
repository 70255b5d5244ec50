#include "tools/asset_builder/track_oval_road.h"

#include "data/le_read.h"
#include "tools/asset_builder/terrain_builder.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <math.h>
#include <stddef.h>

#include <algorithm>
#include <map>

namespace {

constexpr int32_t kCellSize = 2048;
constexpr int32_t kGridSide = 32;
constexpr uint32_t kGridCells = kGridSide * kGridSide;
constexpr int32_t kUnitsPerWorld = 4; // cell model vertices are in quarter units
constexpr int32_t kGroundFacesPerSide = 2;
constexpr size_t kVisibilityAt = 2048;
constexpr uint16_t kNoModel = 0x3FF;
constexpr uint8_t kTexelSpan = 15; // a face's texels: 16 x 16 from its area's corner
constexpr uint8_t kGroundTexelU = 16;
constexpr uint32_t kSeamsOff = 0x80000000u;
constexpr uint16_t kFaceKind = 3; // textured, not depth-cued, next CLUT
constexpr int32_t kRoadPieceLength = 512;

const double kPi = 3.14159265358979323846;

struct Place {
    double x, y, z;
};
using Polygon = std::vector<Place>;

// The road's two edges at each point: its widths along the point's lateral
// axis (-sin h, cos h).
struct EdgePair {
    Place negative, positive;
};

std::vector<EdgePair> RoadEdges(const std::vector<uint8_t> &road)
{
    const int32_t count = LeReadS32(road.data());
    std::vector<EdgePair> edges;
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *p = road.data() + 4 + 24 * (size_t)i;
        const double x = LeReadS32(p), z = LeReadS32(p + 4), y = LeReadS16(p + 8);
        const double h = LeReadS16(p + 10) * 2.0 * kPi / 4096.0;
        const double lx = -sin(h), lz = cos(h);
        const double negative = LeReadS16(p + 16), positive = LeReadS16(p + 18);
        edges.push_back({{x - lx * negative, y, z - lz * negative}, {x + lx * positive, y, z + lz * positive}});
    }
    return edges;
}

// One side of a Sutherland-Hodgman clip: keeps what lies where
// inside(place) >= 0, cutting edges where it is 0.
template <typename Inside>
Polygon ClipSide(const Polygon &in, Inside inside)
{
    Polygon out;
    for (size_t i = 0; i < in.size(); i++) {
        const Place &a = in[i], &b = in[(i + 1) % in.size()];
        const double da = inside(a), db = inside(b);
        if (da >= 0) {
            out.push_back(a);
        }
        if ((da >= 0) != (db >= 0)) {
            const double t = da / (da - db);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
        }
    }
    return out;
}

Polygon ClipToCell(Polygon polygon, int32_t column, int32_t row)
{
    const double x0 = (double)column * kCellSize, x1 = x0 + kCellSize;
    const double z0 = (double)row * kCellSize, z1 = z0 + kCellSize;
    polygon = ClipSide(polygon, [x0](const Place &p) { return p.x - x0; });
    polygon = ClipSide(polygon, [x1](const Place &p) { return x1 - p.x; });
    polygon = ClipSide(polygon, [z0](const Place &p) { return p.z - z0; });
    return ClipSide(polygon, [z1](const Place &p) { return z1 - p.z; });
}

// Twice the signed area in (x, z), positive counter-clockwise with x to the
// right and z up.
double TwiceArea(const Polygon &polygon)
{
    double sum = 0;
    for (size_t i = 0; i < polygon.size(); i++) {
        const Place &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
        sum += a.x * b.z - b.x * a.z;
    }
    return sum;
}

struct CellModel {
    std::vector<AssetTerrainFace> road;
};

struct TerrainParts {
    std::vector<AssetVertex> vertices;
    std::map<int32_t, CellModel> roadCells; // by row * 32 + column
};

AssetTerrainFace Face(uint16_t v0, uint16_t v1, uint16_t v2, uint16_t v3, uint8_t u, int8_t bias)
{
    AssetTerrainFace face;
    face.vertices[0] = v0, face.vertices[1] = v1, face.vertices[2] = v2, face.vertices[3] = v3;
    const uint8_t uv[8] = {u, 0, (uint8_t)(u + kTexelSpan), 0, u, kTexelSpan, (uint8_t)(u + kTexelSpan), kTexelSpan};
    for (int k = 0; k < 8; k++) {
        face.uv[k] = uv[k];
    }
    // The palette before the road's: the face's kind takes the next one.
    face.clut = (uint16_t)((kOvalRoadClutY << 6 | kOvalRoadClutX / 16) - 1);
    face.page = kOvalRoadPage;
    face.bias = bias;
    face.columnBase = kOvalTerrainLevelBase;
    face.rowBase = kOvalTerrainLevelBase;
    face.seam = kSeamsOff;
    face.r = face.g = face.b = kOvalTerrainShade;
    return face;
}

uint16_t AddVertex(TerrainParts &parts, const Place &p, int32_t column, int32_t row)
{
    const double cx = (double)(column * kCellSize + kCellSize / 2), cz = (double)(row * kCellSize + kCellSize / 2);
    parts.vertices.push_back({(int16_t)lround((p.x - cx) * kUnitsPerWorld), (int16_t)lround(p.y * kUnitsPerWorld),
                              (int16_t)lround((p.z - cz) * kUnitsPerWorld)});
    return (uint16_t)(parts.vertices.size() - 1);
}

// A convex piece of road in one cell as quads of a fan from its first
// corner, wound so that they face a camera above them: clockwise with x to
// the right and z up, corners in the console's order (top left, top right,
// bottom left, bottom right) with a last triangle's third corner doubled.
void AddRoadPiece(TerrainParts &parts, Polygon piece, int32_t column, int32_t row)
{
    if (piece.size() < 3 || fabs(TwiceArea(piece)) < 1.0) {
        return;
    }
    if (TwiceArea(piece) > 0) {
        std::reverse(piece.begin(), piece.end());
    }
    std::vector<uint16_t> index;
    for (const Place &p : piece) {
        index.push_back(AddVertex(parts, p, column, row));
    }
    CellModel &model = parts.roadCells[row * kGridSide + column];
    for (size_t k = 1; k + 1 < index.size(); k += 2) {
        const uint16_t a = index[0], b = index[k], c = index[k + 1];
        const uint16_t d = k + 2 < index.size() ? index[k + 2] : c;
        model.road.push_back(Face(a, b, d, c, 0, kOvalRoadDepthBias));
    }
}

// The points the road's pieces join at: from point 0, each piece as many
// whole segments as fit in kRoadPieceLength (at least one), so a half
// circle of short segments is drawn in a few pieces; their chords stray
// from the arc by R (1 - cos a / 2) for a piece turning by a.
std::vector<size_t> PieceJoins(const std::vector<uint8_t> &road)
{
    const size_t count = (size_t)LeReadS32(road.data());
    std::vector<size_t> joins = {0};
    int32_t length = 0;
    for (size_t i = 0; i < count; i++) {
        const int32_t segment = LeReadS16(road.data() + 4 + 24 * i + 22);
        if (length > 0 && length + segment > kRoadPieceLength) {
            joins.push_back(i);
            length = 0;
        }
        length += segment;
    }
    return joins;
}

void AddRoad(TerrainParts &parts, const std::vector<EdgePair> &edges, const std::vector<size_t> &joins)
{
    for (size_t j = 0; j < joins.size(); j++) {
        const EdgePair &p = edges[joins[j]], &q = edges[j + 1 < joins.size() ? joins[j + 1] : 0];
        const Polygon quad = {p.negative, q.negative, q.positive, p.positive};
        double x0 = quad[0].x, x1 = x0, z0 = quad[0].z, z1 = z0;
        for (const Place &c : quad) {
            x0 = fmin(x0, c.x), x1 = fmax(x1, c.x), z0 = fmin(z0, c.z), z1 = fmax(z1, c.z);
        }
        for (int32_t row = (int32_t)floor(z0 / kCellSize); row <= (int32_t)floor(z1 / kCellSize); row++) {
            for (int32_t column = (int32_t)floor(x0 / kCellSize); column <= (int32_t)floor(x1 / kCellSize);
                 column++) {
                if (row >= 0 && row < kGridSide && column >= 0 && column < kGridSide) {
                    AddRoadPiece(parts, ClipToCell(quad, column, row), column, row);
                }
            }
        }
    }
}

// The ground of a cell: 2 x 2 squares over the first 9 vertices.
std::vector<AssetTerrainFace> GroundFaces(void)
{
    std::vector<AssetTerrainFace> faces;
    const int32_t side = kGroundFacesPerSide + 1;
    for (int32_t j = 0; j < kGroundFacesPerSide; j++) {
        for (int32_t i = 0; i < kGroundFacesPerSide; i++) {
            // Vertex (i, j) lies at x step i, z step j; the far edge is j + 1.
            const uint16_t nearLeft = (uint16_t)(j * side + i), farLeft = (uint16_t)((j + 1) * side + i);
            faces.push_back(Face(farLeft, (uint16_t)(farLeft + 1), nearLeft, (uint16_t)(nearLeft + 1), kGroundTexelU,
                                 kOvalGroundDepthBias));
        }
    }
    return faces;
}

} // namespace

std::vector<uint8_t> TrackOvalRoadTerrain(const TrackOvalBuilt &built)
{
    TerrainParts parts;
    const int32_t step = kCellSize / kGroundFacesPerSide * kUnitsPerWorld;
    const int32_t half = kCellSize / 2 * kUnitsPerWorld;
    for (int32_t j = 0; j <= kGroundFacesPerSide; j++) {
        for (int32_t i = 0; i <= kGroundFacesPerSide; i++) {
            parts.vertices.push_back({(int16_t)(i * step - half), 0, (int16_t)(j * step - half)});
        }
    }
    AddRoad(parts, RoadEdges(built.road), PieceJoins(built.road));

    const std::vector<AssetTerrainFace> ground = GroundFaces();
    std::vector<AssetTerrainModel> models = {{{kFaceKind, ground}}};
    std::vector<uint16_t> grid(kGridCells, kNoModel);
    // The model of cell (column, row) sits at grid row 31 - row.
    for (const auto &cell : parts.roadCells) {
        const int32_t row = cell.first / kGridSide, column = cell.first % kGridSide;
        for (int32_t dz = -kOvalGroundMargin; dz <= kOvalGroundMargin; dz++) {
            for (int32_t dx = -kOvalGroundMargin; dx <= kOvalGroundMargin; dx++) {
                const int32_t z = row + dz, x = column + dx;
                if (z >= 0 && z < kGridSide && x >= 0 && x < kGridSide) {
                    grid[(size_t)((kGridSide - 1 - z) * kGridSide + x)] = 0;
                }
            }
        }
    }
    for (const auto &cell : parts.roadCells) {
        const int32_t row = cell.first / kGridSide, column = cell.first % kGridSide;
        grid[(size_t)((kGridSide - 1 - row) * kGridSide + column)] = (uint16_t)models.size();
        models.push_back({{kFaceKind, ground}, {kFaceKind, cell.second.road}});
    }
    std::vector<uint8_t> block = AssetBuildTerrain(models, parts.vertices, grid);
    // Every cell seen from every cell.
    for (uint32_t cell = 0; cell < kGridCells; cell++) {
        AssetPut32(block, kVisibilityAt + 4 * cell, 0xFFFFFFFFu);
    }
    return block;
}

std::vector<AssetImage> TrackOvalRoadImages(void)
{
    AssetImage road;
    road.x = kOvalRoadTexelsX;
    road.y = kOvalRoadTexelsY;
    road.width = 4; // 16 texels of 4 bits
    road.height = kTexelSpan + 1;
    road.pixels = {(uint16_t)(kOvalRoadIndex * 0x1111)};
    road.palette = true;
    road.paletteX = kOvalRoadClutX;
    road.paletteY = kOvalRoadClutY;
    road.paletteColours.assign(16, 0);
    road.paletteColours[kOvalRoadIndex] = kOvalRoadColour;
    road.paletteColours[kOvalGroundIndex] = kOvalGroundColour;
    AssetImage ground = road;
    ground.x = (uint16_t)(kOvalRoadTexelsX + kGroundTexelU / 4);
    ground.pixels = {(uint16_t)(kOvalGroundIndex * 0x1111)};
    return {road, ground};
}
