// ColliderGrid: the live colliders with their world outlines cached, entered in a uniform grid of cells
// so that a query visits what it can touch.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/physics/Shape2D.h"

namespace engine {

class Collider2D;
class Transform;

/// A box in world x, y.
struct Box2D {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

/// One live collider as the queries see it.
/// One live collider as the grid keeps it (its outline, when it does not pack, apart: `Shape`). What a
/// change marks first: the collider, `dirtyIndex` and `used`.
struct ColliderProxy {
    Collider2D* collider = nullptr;
    /// In the list of proxies to refresh, that of layer `dirtyLayer`.
    int32_t dirtyIndex = -1;
    uint8_t dirtyLayer = 0;
    bool used = false;
    bool hasBounds = false;
    /// Entered in cells [cellX0, cellX1] x [cellY0, cellY1], or in the wide list (too large or too far
    /// out for cells), or in neither (empty outline).
    bool inCells = false;
    int32_t wideIndex = -1;
    int32_t nextFree = -1;
    int32_t cellX0 = 0;
    int32_t cellY0 = 0;
    int32_t cellX1 = -1;
    int32_t cellY1 = -1;
    /// The outline's box, widened a little so that no computed point of the outline lies outside it.
    Box2D bounds;
};

/// What a query reads of one proxy, in one cache line: the filters' values, the packed outline, and the
/// handles a hit reports.
struct alignas(64) QueryProxy {
    Ref<Collider2D> handle;
    Ref<Transform> transform;
    int32_t instanceId = 0;
    float depth = 0.0f;
    uint8_t layer = 0;
    bool isTrigger = false;
    /// False: the outline is only in the proxy's full shape.
    bool packed = false;
    PackedShape2D shape;
};

/// One proxy's entry in a cell, with a copy of its box measured from the cell's lower-left corner,
/// widened by `ColliderGrid::RelativePad` and rounded outward to floats (small numbers near the cell,
/// so that float tests of them stay far inside the margin).
struct CellEntry {
    /// Bits of `reach`: the proxy is entered in the cell on that side of this one too.
    static constexpr uint8_t kLeft = 1;
    static constexpr uint8_t kRight = 2;
    static constexpr uint8_t kBelow = 4;
    static constexpr uint8_t kAbove = 8;

    int32_t proxy = 0;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    uint8_t reach = 0;
};

/// A cell's entries in runs of `kLanes`, each field in an array of its own, so that a query tests a
/// run's boxes together (lanes past the cell's count hold zeros). 160 bytes on a 32-byte boundary: a
/// run spans three cache lines wherever it lies.
struct alignas(32) CellBlock {
    static constexpr size_t kLanes = 8;
    /// A lane's tag holds its proxy in the low bits and its reach bits above them.
    static constexpr uint32_t kReachShift = 28;
    static constexpr uint32_t kProxyMask = (1u << kReachShift) - 1u;
    float minX[kLanes] = {};
    float minY[kLanes] = {};
    float maxX[kLanes] = {};
    float maxY[kLanes] = {};
    uint32_t tags[kLanes] = {};

    int32_t Proxy(size_t lane) const noexcept { return static_cast<int32_t>(tags[lane] & kProxyMask); }
    CellEntry At(size_t lane) const noexcept {
        const auto reach = static_cast<uint8_t>(tags[lane] >> kReachShift);
        return CellEntry{Proxy(lane), minX[lane], minY[lane], maxX[lane], maxY[lane], reach};
    }
    void Set(size_t lane, const CellEntry& entry) noexcept {
        tags[lane] = static_cast<uint32_t>(entry.proxy) | static_cast<uint32_t>(entry.reach) << kReachShift;
        minX[lane] = entry.minX;
        minY[lane] = entry.minY;
        maxX[lane] = entry.maxX;
        maxY[lane] = entry.maxY;
    }
};
static_assert(sizeof(CellBlock) == 160);

/// The entries of one cell: `count` of them, in `blocks` (ceil(count / kLanes) of them), and the world
/// position of the cell's lower-left corner their boxes are measured from.
/// Left unset by default (the walk keeps a few in a buffer it fills); `CellView{}` is empty.
struct CellView {
    const CellBlock* blocks;
    size_t count;
    double originX;
    double originY;

    size_t BlockCount() const noexcept { return (count + CellBlock::kLanes - 1) / CellBlock::kLanes; }
    CellEntry At(size_t i) const noexcept { return blocks[i / CellBlock::kLanes].At(i % CellBlock::kLanes); }
};

/// Main thread only; reset with the engine's statics. Cell order, proxy order and the grid's layout
/// never reach a query's result: callers order what they find by distance and instance id.
class ColliderGrid {
public:
    /// The edge of a cell in world units.
    static constexpr double kCellSize = 4.0;

    /// The grid, emptied first when the object world was reset since (its colliders died unheard).
    static ColliderGrid& Get();

    /// Enters `collider` (live now); its outline is built at the next `Refresh`. Returns the proxy.
    int32_t Add(Collider2D& collider);
    /// Takes `collider`'s proxy out (nothing when the proxy is not its).
    void Remove(int32_t proxy, const Collider2D& collider) noexcept;
    /// `collider`'s outline must be built again before the next query that may see its layer.
    void MarkDirty(int32_t proxy, const Collider2D& collider) noexcept;
    /// Rebuilds the outlines marked dirty whose colliders are on one of `layers` (bit i: layer i) and
    /// moves their entries. Those left stay dirty: their query records hold their layer, so a query
    /// that leaves it out never reads what they hold.
    void Refresh(uint32_t layers = ~0u);

    /// The proxy at `index` (valid until the next `Add`).
    const ColliderProxy& Proxy(int32_t index) const noexcept { return proxies_[static_cast<size_t>(index)]; }
    /// The outline of the proxy at `index` as it was at its last refresh (every change marks the proxy
    /// for one); kept only when it does not pack: queries read the packed copy otherwise.
    const Shape2D& Shape(int32_t index) const noexcept { return shapes_[static_cast<size_t>(index)]; }
    /// What queries read of the proxy at `index`.
    const QueryProxy& Query(int32_t index) const noexcept { return queries_[static_cast<size_t>(index)]; }
    /// Starts a query: `Meet` is true once per proxy per query.
    void BeginQuery() noexcept;
    bool Meet(int32_t proxy) noexcept {
        uint32_t& stamp = stamps_[static_cast<size_t>(proxy)];
        if (stamp == stamp_) {
            return false;
        }
        stamp = stamp_;
        return true;
    }

    /// Proxies too large or too far out for cells (every query tests them).
    std::span<const int32_t> get_wide() const noexcept { return wide_; }
    /// Every slot of the proxy table, used or free (a full scan checks `used`).
    const std::vector<ColliderProxy>& get_proxies() const noexcept { return proxies_; }
    /// Proxies entered in cells.
    int32_t get_cellProxyCount() const noexcept { return cellProxyCount_; }

    /// The entries of cell (x, y), empty when it holds none.
    CellView CellAt(int32_t x, int32_t y) const noexcept;
    /// The cell range every cell entry lies in; false when no proxy is in cells.
    bool GetCellRange(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const noexcept {
        x0 = rangeX0_;
        y0 = rangeY0_;
        x1 = rangeX1_;
        y1 = rangeY1_;
        return cellProxyCount_ != 0;
    }
    /// The cell holding world coordinate `value` (clamped to the cells' range of coordinates).
    static int32_t CellOf(double value) noexcept;
    /// What an entry's box coordinate `value` (measured from its cell's corner) is widened by before it
    /// is rounded to a float: far more than the rounding of a float ray test measured from a point
    /// within a few cells, or of the coordinate taken back to the world.
    static double RelativePad(double value) noexcept;
    /// The smallest float at or above `value` (not NaN).
    static float FloatAtLeast(double value) noexcept;
    /// The box from `low` to `high` widened by a margin that rounding in the casts, the overlap tests and
    /// the cell walk never crosses near the origin.
    static Box2D Widened(Point2D low, Point2D high) noexcept;

    /// Drops every proxy and cell (between tests).
    void Clear() noexcept;

private:
    struct Cell {
        std::vector<CellBlock> blocks;
        size_t count = 0;

        void Add(const CellEntry& entry);
        /// The lane of `proxy`'s entry, or `count` when the cell holds none.
        size_t Find(int32_t proxy) const noexcept;
        void Set(size_t i, const CellEntry& entry) noexcept {
            blocks[i / CellBlock::kLanes].Set(i % CellBlock::kLanes, entry);
        }
        /// Takes entry `i` out; the last entry takes its place.
        void RemoveAt(size_t i) noexcept;
    };

    int32_t FindCell(int32_t x, int32_t y) const noexcept;
    int32_t FindOrAddCell(int32_t x, int32_t y);
    void Rehash(size_t slots);
    /// Enters the proxy in cells [x0, x1] x [y0, y1] (those of its bounds).
    void EnterCells(int32_t proxy, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void LeaveCells(int32_t proxy) noexcept;
    /// The proxy's entries in cells [x0, x1] x [y0, y1], recorded as its cells (the range's counts
    /// left to the caller).
    void AddEntries(int32_t proxy, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    /// Takes the proxy's entries out of its cells (the range's counts left to the caller).
    void RemoveEntries(int32_t proxy) noexcept;
    /// Takes the cell range from the counts (queries read it at every call, the counts change rarely).
    void KeepRange() noexcept;
    void EnterWide(int32_t proxy);
    void LeaveWide(int32_t proxy) noexcept;
    void RefreshOne(int32_t proxy);
    void Drop(int32_t proxy) noexcept;
    void Dirty(int32_t proxy) noexcept;
    /// Takes the proxy out of its list of proxies to refresh.
    void Undirty(int32_t proxy) noexcept;
    bool Holds(int32_t proxy, const Collider2D& collider) const noexcept;

    std::vector<ColliderProxy> proxies_;
    // Apart from the proxies, so that refreshes and marks of packed outlines never touch them.
    std::vector<Shape2D> shapes_;
    // Where refreshes build outlines (kept, so that it stays in the near caches and allocates nothing
    // once grown); only an outline that does not pack is copied to `shapes_`.
    Shape2D built_;
    std::vector<QueryProxy> queries_;
    // The last query that met each proxy, apart from the proxies so the check stays in the near caches.
    std::vector<uint32_t> stamps_;
    int32_t firstFree_ = -1;
    // The proxies to refresh, by their collider's layer now (which their query record holds already, so
    // that a query leaving the layer out passes over their stale entries); bit i: list i is not empty.
    std::array<std::vector<int32_t>, 32> dirty_;
    uint32_t dirtyLayers_ = 0;
    std::vector<int32_t> wide_;
    std::vector<Cell> cells_;
    // Open addressing over cell coordinates; a slot's cell is its index + 1 (0: empty).
    struct Slot {
        uint64_t key = 0;
        int32_t cell = 0;
    };
    std::vector<Slot> slots_;
    int32_t cellProxyCount_ = 0;
    // How many cell-entered proxies start at each column and row, and end there: the cells' range.
    std::map<int32_t, int32_t> startColumns_;
    std::map<int32_t, int32_t> endColumns_;
    std::map<int32_t, int32_t> startRows_;
    std::map<int32_t, int32_t> endRows_;
    int32_t rangeX0_ = 0;
    int32_t rangeY0_ = 0;
    int32_t rangeX1_ = -1;
    int32_t rangeY1_ = -1;
    uint32_t stamp_ = 0;
    uint64_t objectResets_ = 0;
};

}  // namespace engine
