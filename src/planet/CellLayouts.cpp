#include "planet/CellLayouts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "planet/LayoutTable.h"

namespace game {
namespace {

using Triangle = std::array<int, 3>;

// Points stay where the subdivision put them (on the flat faces, or at flat centroids); only the
// cell corners are pushed out to the sphere. Every triangle is clockwise as seen from outside.
struct Triangulation {
    std::vector<glm::dvec3> points;
    std::vector<Triangle> triangles;
};

// In a right-handed frame a clockwise triangle's normal points inwards.
Triangle clockwise(const std::vector<glm::dvec3>& points, Triangle t) {
    const glm::dvec3& a = points[t[0]];
    const glm::dvec3& b = points[t[1]];
    const glm::dvec3& c = points[t[2]];
    if (glm::dot(glm::cross(b - a, c - a), a + b + c) > 0.0)
        std::swap(t[1], t[2]);
    return t;
}

glm::dvec3 onSphereAt(double azimuthDegrees, double z, double distanceFromAxis) {
    const double azimuth = azimuthDegrees * (3.14159265358979323846 / 180.0);
    return {distanceFromAxis * std::cos(azimuth), distanceFromAxis * std::sin(azimuth), z};
}

// Vertices in pentagon order: top pole, upper ring from -90°, lower ring from -54°, bottom pole.
// Faces: the top cap, the band between the rings, the bottom cap, each by growing azimuth.
Triangulation icosahedron() {
    const double ringZ = 1.0 / std::sqrt(5.0);
    const double ringDistance = 2.0 / std::sqrt(5.0);
    Triangulation ico;
    ico.points.push_back({0.0, 0.0, 1.0});
    for (int i = 0; i < 5; ++i)
        ico.points.push_back(onSphereAt(-90.0 + 72.0 * i, ringZ, ringDistance));
    for (int i = 0; i < 5; ++i)
        ico.points.push_back(onSphereAt(-54.0 + 72.0 * i, -ringZ, ringDistance));
    ico.points.push_back({0.0, 0.0, -1.0});

    const int top = 0, bottom = 11;
    auto upper = [](int i) { return 1 + i % 5; };
    auto lower = [](int i) { return 6 + i % 5; };
    std::vector<Triangle> faces;
    for (int i = 0; i < 5; ++i)
        faces.push_back({top, upper(i), upper(i + 1)});
    for (int i = 0; i < 5; ++i) {
        faces.push_back({upper(i), upper(i + 1), lower(i)});
        faces.push_back({lower(i), lower(i + 1), upper(i + 1)});
    }
    for (int i = 0; i < 5; ++i)
        faces.push_back({bottom, lower(i), lower(i + 1)});
    for (const Triangle& face : faces)
        ico.triangles.push_back(clockwise(ico.points, face));
    return ico;
}

// Grid points on a face edge are met again from the neighbouring face; the first one made is kept so
// that both faces share the very same point.
int sharedPoint(std::vector<glm::dvec3>& points, const glm::dvec3& p) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (glm::length(points[i] - p) < 1e-9)
            return static_cast<int>(i);
    }
    points.push_back(p);
    return static_cast<int>(points.size() - 1);
}

Triangulation splitFaces(const Triangulation& coarse, int frequency) {
    if (frequency == 1)
        return coarse;
    Triangulation fine;
    fine.points = coarse.points;
    const double step = 1.0 / frequency;
    for (const Triangle& face : coarse.triangles) {
        const glm::dvec3& a = coarse.points[face[0]];
        const glm::dvec3 alongB = coarse.points[face[1]] - a;
        const glm::dvec3 alongC = coarse.points[face[2]] - a;
        auto grid = [&](int i, int j) {
            return sharedPoint(fine.points, a + alongB * (i * step) + alongC * (j * step));
        };
        for (int i = 0; i < frequency; ++i) {
            for (int j = 0; i + j < frequency; ++j) {
                fine.triangles.push_back(
                    clockwise(fine.points, {grid(i, j), grid(i + 1, j), grid(i, j + 1)}));
                if (i + j < frequency - 1)
                    fine.triangles.push_back(
                        clockwise(fine.points, {grid(i + 1, j), grid(i + 1, j + 1), grid(i, j + 1)}));
            }
        }
    }
    return fine;
}

// Every edge (a, b) between triangles t and u becomes (a, centroid t, centroid u) and
// (b, centroid t, centroid u); the old edges vanish and the centroids become new vertices.
Triangulation splitAtCentroids(const Triangulation& coarse) {
    Triangulation fine;
    fine.points = coarse.points;
    const int firstCentroid = static_cast<int>(fine.points.size());
    for (const Triangle& t : coarse.triangles)
        fine.points.push_back((coarse.points[t[0]] + coarse.points[t[1]] + coarse.points[t[2]]) / 3.0);

    std::vector<std::pair<int, int>> edges;  // in order of first appearance
    std::map<std::pair<int, int>, std::vector<int>> trianglesOfEdge;
    for (int t = 0; t < static_cast<int>(coarse.triangles.size()); ++t) {
        for (int corner = 0; corner < 3; ++corner) {
            const int a = coarse.triangles[t][corner];
            const int b = coarse.triangles[t][(corner + 1) % 3];
            const std::pair<int, int> key = std::minmax(a, b);
            std::vector<int>& owners = trianglesOfEdge[key];
            if (owners.empty())
                edges.push_back(key);
            owners.push_back(t);
        }
    }
    for (const auto& edge : edges) {
        const std::vector<int>& owners = trianglesOfEdge[edge];
        const int ct = firstCentroid + owners.at(0);
        const int cu = firstCentroid + owners.at(1);
        fine.triangles.push_back(clockwise(fine.points, {edge.first, ct, cu}));
        fine.triangles.push_back(clockwise(fine.points, {edge.second, ct, cu}));
    }
    return fine;
}

// The corner one third of the way from `from` towards `to`, pushed out onto the sphere.
glm::vec3 thirdOfTheWay(const glm::dvec3& from, const glm::dvec3& to) {
    return glm::vec3(glm::normalize(from + (to - from) / 3.0));
}

// A triangle's six corners, two beside each of its vertices, starting beside its first vertex on
// the edge that comes in from its last vertex.
CellCorners triangleCell(const Triangulation& mesh, const Triangle& t) {
    CellCorners corners;
    for (int i = 0; i < 3; ++i) {
        const glm::dvec3& here = mesh.points[t[i]];
        corners.push_back(thirdOfTheWay(here, mesh.points[t[(i + 2) % 3]]));
        corners.push_back(thirdOfTheWay(here, mesh.points[t[(i + 1) % 3]]));
    }
    return corners;
}

// Around vertex v the neighbours follow each other clockwise as they do in v's clockwise triangles
// (v, b, c): b, then c. The walk starts in the earliest triangle that has v.
std::vector<CellCorners> vertexCells(const Triangulation& mesh) {
    const int count = static_cast<int>(mesh.points.size());
    std::vector<std::vector<std::pair<int, int>>> nextNeighbour(count);
    for (const Triangle& t : mesh.triangles) {
        for (int i = 0; i < 3; ++i)
            nextNeighbour[t[i]].push_back({t[(i + 1) % 3], t[(i + 2) % 3]});
    }
    std::vector<CellCorners> cells;
    for (int v = 0; v < count; ++v) {
        const auto& ring = nextNeighbour[v];
        CellCorners corners;
        int neighbour = ring.front().first;
        for (std::size_t step = 0; step < ring.size(); ++step) {
            corners.push_back(thirdOfTheWay(mesh.points[v], mesh.points[neighbour]));
            neighbour = std::find_if(ring.begin(), ring.end(), [&](const auto& link) {
                            return link.first == neighbour;
                        })->second;
        }
        cells.push_back(std::move(corners));
    }
    return cells;
}

struct BuiltInLayout {
    std::vector<CellCorners> cells;
    std::string table;
    std::once_flag cellsMade;
    std::once_flag tableMade;
};

// Each layout is made the first time it is asked for: a planet uses one or two of them, and making all
// of them at once was a long pause in the browser build's start-up. Its text is written only when asked
// for too: the planets read the cells.
BuiltInLayout& builtIn(std::string_view name) {
    const auto* found = std::find(CellLayouts::kNames.begin(), CellLayouts::kNames.end(), name);
    if (found == CellLayouts::kNames.end())
        throw UnknownLayoutError("unknown layout \"" + std::string(name) +
                                 "\"; valid names: " + CellLayouts::namesList());
    const auto index = static_cast<size_t>(found - CellLayouts::kNames.begin());
    static std::array<BuiltInLayout, CellLayouts::kNames.size()> layouts;
    BuiltInLayout& layout = layouts[index];
    std::call_once(layout.cellsMade, [&] {
        const bool refined = name[5] == '2';
        const int frequency = name[7] - '0';
        layout.cells = CellLayouts::generate(frequency, refined);
    });
    return layout;
}

}  // namespace

bool CellLayouts::isKnown(std::string_view name) {
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

std::string CellLayouts::namesList() {
    std::string list;
    for (std::string_view name : kNames) {
        if (!list.empty())
            list += ", ";
        list += name;
    }
    return list;
}

const std::vector<CellCorners>& CellLayouts::cells(std::string_view name) {
    return builtIn(name).cells;
}

const std::string& CellLayouts::table(std::string_view name) {
    BuiltInLayout& layout = builtIn(name);
    std::call_once(layout.tableMade, [&] { layout.table = writeLayoutTable(layout.cells); });
    return layout.table;
}

std::vector<CellCorners> CellLayouts::generate(int frequency, bool refined) {
    if (frequency < 1 || frequency > 3)
        throw std::invalid_argument("layout frequency must be 1, 2 or 3, not " + std::to_string(frequency));
    Triangulation mesh = splitFaces(icosahedron(), frequency);
    if (refined)
        mesh = splitAtCentroids(mesh);
    std::vector<CellCorners> cells;
    for (const Triangle& t : mesh.triangles)
        cells.push_back(triangleCell(mesh, t));
    for (CellCorners& cell : vertexCells(mesh))
        cells.push_back(std::move(cell));
    return cells;
}

const std::string& layoutTable(std::string_view name) {
    return CellLayouts::table(name);
}

}  // namespace game
