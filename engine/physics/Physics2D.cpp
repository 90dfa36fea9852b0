// Physics2D: casts and overlaps over the collider grid (hits ordered nearest first, then by creation),
// and the layer collision matrix.
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/math/DetMath.h"
#include "engine/object/GameObject.h"
#include "engine/object/ProjectSettings.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ColliderGrid.h"

namespace engine {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Within this distance of the world's origin a query's rounding stays far inside the boxes' margins, so
// boxes may rule colliders out; a query from farther out tests every collider, as a plain scan does.
constexpr double kPreciseReach = 262144.0;  // 2^18

bool IsFinite(const Vector2& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool IsPrecise(Point2D p) noexcept {
    return std::fabs(p.x) <= kPreciseReach && std::fabs(p.y) <= kPreciseReach;
}

Vector2 ToFloat(Point2D p) noexcept {
    return Vector2(static_cast<float>(p.x), static_cast<float>(p.y));
}

/// A ray or segment in double: `origin + step * t` for t in [0, tMax]; a zero step is a point test.
struct Probe {
    Vector2 origin;
    Point2D step;
    double tMax = 0.0;
    /// World units per unit of t.
    double distancePerT = 1.0;
    /// Fraction per unit of t.
    double fractionPerT = 0.0;
    /// Reported for a start inside: minus the unit direction, zero for a point test.
    Vector2 startNormal;

    Point2D Origin() const noexcept { return Point2D{origin.x, origin.y}; }
    bool IsPointTest() const noexcept { return step.x == 0.0 && step.y == 0.0; }
};

Probe RayProbe(const Vector2& origin, const Vector2& direction, float distance) {
    Probe probe;
    probe.origin = origin;
    const double dx = direction.x;
    const double dy = direction.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0) {
        probe.step = Point2D{dx / length, dy / length};
        probe.tMax = distance > 0.0f ? static_cast<double>(distance) : 0.0;
        probe.fractionPerT = std::isfinite(probe.tMax) && probe.tMax > 0.0 ? 1.0 / probe.tMax : 0.0;
        probe.startNormal = ToFloat(Point2D{-probe.step.x, -probe.step.y});
    }
    return probe;
}

Probe LineProbe(const Vector2& start, const Vector2& end) {
    Probe probe;
    probe.origin = start;
    const Point2D step{static_cast<double>(end.x) - start.x, static_cast<double>(end.y) - start.y};
    const double length = std::sqrt(step.x * step.x + step.y * step.y);
    if (length > 0.0) {
        probe.step = step;
        probe.tMax = 1.0;
        probe.distancePerT = length;
        probe.fractionPerT = 1.0;
        probe.startNormal = ToFloat(Point2D{-step.x / length, -step.y / length});
    }
    return probe;
}

/// Narrows [t0, t1] to where `origin + step * t` lies in [low, high] along one axis; false when nothing
/// is left.
bool ClipAxis(double origin, double step, double low, double high, double& t0, double& t1) noexcept {
    if (step == 0.0) {
        return origin >= low && origin <= high;
    }
    double ta = (low - origin) / step;
    double tb = (high - origin) / step;
    if (ta > tb) {
        std::swap(ta, tb);
    }
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    return t0 <= t1;
}

// Four floats side by side, as GCC and Clang both provide them (plain operators, no target's
// intrinsics).
using Float4 = float __attribute__((vector_size(16)));
using Mask4 = int32_t __attribute__((vector_size(16)));
using Pair2 = uint64_t __attribute__((vector_size(16)));

Float4 Load4(const float* values) noexcept {
    Float4 loaded;
    std::memcpy(&loaded, values, sizeof loaded);
    return loaded;
}

/// Bit i set where lane i of the eight (`low` then `high`) is true.
uint32_t LaneBits(Mask4 low, Mask4 high) noexcept {
    // Each lane's bit in its own place, then the four words folded into one.
    const Mask4 bits = (low & Mask4{1, 2, 4, 8}) | (high & Mask4{16, 32, 64, 128});
    Pair2 pair;
    std::memcpy(&pair, &bits, sizeof pair);
    const uint64_t folded = pair[0] | pair[1];
    return static_cast<uint32_t>(folded | folded >> 32);
}

/// As `std::min` and `std::max` pick (NaN included), for one float or four.
template <typename T>
T Min(T a, T b) noexcept {
    return b < a ? b : a;
}
template <typename T>
T Max(T a, T b) noexcept {
    return a < b ? b : a;
}

/// The probe as the box tests read it. Which steps are zero is fixed per probe, so the tests' branch on
/// it is always predicted.
struct ProbeBox {
    enum class Axes { Both, OnlyX, OnlyY, None };

    /// The probe from where it enters a cell on, measured from the cell's corner in float: close to the
    /// cell, so float rounding stays far inside the entries' margin (`ColliderGrid::RelativePad`).
    struct Start {
        float x = 0.0f;
        float y = 0.0f;
        /// The probe's remaining range of t, rounded up.
        float limit = 0.0f;
        /// False: the float form's bounds do not hold (a start far from the cell, or a step so close to
        /// an axis that its reciprocal is huge); the entries are tested in double instead.
        bool usable = false;
    };

    double originX = 0.0;
    double originY = 0.0;
    double stepX = 0.0;
    double stepY = 0.0;
    double inverseX = 0.0;
    double inverseY = 0.0;
    double tMax = 0.0;
    float inverseXf = 0.0f;
    float inverseYf = 0.0f;
    bool floatSteps = false;
    Axes axes = Axes::Both;

    explicit ProbeBox(const Probe& probe)
        : originX(probe.origin.x),
          originY(probe.origin.y),
          stepX(probe.step.x),
          stepY(probe.step.y),
          inverseX(probe.step.x != 0.0 ? 1.0 / probe.step.x : 0.0),
          inverseY(probe.step.y != 0.0 ? 1.0 / probe.step.y : 0.0),
          tMax(probe.tMax),
          inverseXf(static_cast<float>(inverseX)),
          inverseYf(static_cast<float>(inverseY)) {
        const bool movesX = probe.step.x != 0.0;
        const bool movesY = probe.step.y != 0.0;
        axes = movesX ? (movesY ? Axes::Both : Axes::OnlyX) : (movesY ? Axes::OnlyY : Axes::None);
        constexpr double kLargestInverse = 0x1p40;
        floatSteps = std::fabs(inverseX) <= kLargestInverse && std::fabs(inverseY) <= kLargestInverse;
    }

    /// Whether the probe may touch the box. Boxes are widened well beyond the rounding of the
    /// reciprocals, so this never drops a true hit.
    bool Meets(double minX, double minY, double maxX, double maxY) const noexcept {
        switch (axes) {
            case Axes::Both:
                return MeetsAs<Axes::Both>(minX, minY, maxX, maxY);
            case Axes::OnlyX:
                return MeetsAs<Axes::OnlyX>(minX, minY, maxX, maxY);
            case Axes::OnlyY:
                return MeetsAs<Axes::OnlyY>(minX, minY, maxX, maxY);
            case Axes::None:
                return MeetsAs<Axes::None>(minX, minY, maxX, maxY);
        }
        return true;
    }

    /// The probe from `tEntry` on (where it enters `cell`), for `MeetsLanes`.
    Start From(const CellView& cell, double tEntry) const noexcept {
        Start start;
        const double x = originX + stepX * tEntry - cell.originX;
        const double y = originY + stepY * tEntry - cell.originY;
        constexpr double kNear = 2.0 * ColliderGrid::kCellSize;
        start.usable = floatSteps && std::fabs(x) <= kNear && std::fabs(y) <= kNear;
        start.x = static_cast<float>(x);
        start.y = static_cast<float>(y);
        start.limit = ColliderGrid::FloatAtLeast(tMax - tEntry);
        return start;
    }

    /// Whether the probe from `start` on may touch each lane's box in `block` of `cell`: bit i is lane
    /// i's answer. It never drops a box the probe touches: the entries' margin holds every rounding of
    /// the float form.
    uint32_t MeetsLanes(const CellBlock& block, const CellView& cell, const Start& start) const noexcept {
        if (!start.usable) {
            return MeetsLanesInDouble(block, cell);
        }
        switch (axes) {
            case Axes::Both:
                return MeetsLanesAs<Axes::Both>(block, start);
            case Axes::OnlyX:
                return MeetsLanesAs<Axes::OnlyX>(block, start);
            case Axes::OnlyY:
                return MeetsLanesAs<Axes::OnlyY>(block, start);
            case Axes::None:
                return MeetsLanesAs<Axes::None>(block, start);
        }
        return ~0u;
    }

private:
    template <Axes kAxes>
    bool MeetsAs(double minX, double minY, double maxX, double maxY) const noexcept {
        return MeetsFrom<kAxes>(originX, originY, inverseX, inverseY, tMax, 0.0, minX, minY, maxX, maxY);
    }

    /// The slab test from a start point, for one value or four: the one-entry form in double from the
    /// probe's origin, the lanes' form in float from a cell's entry point. Without branches (`&` of the
    /// conditions), so that the lanes' tests run side by side.
    template <Axes kAxes, typename V>
    static auto MeetsFrom(V x, V y, V ix, V iy, V limit, V zero, V minX, V minY, V maxX, V maxY) noexcept {
        if constexpr (kAxes == Axes::Both) {
            const V ax = (minX - x) * ix;
            const V bx = (maxX - x) * ix;
            const V ay = (minY - y) * iy;
            const V by = (maxY - y) * iy;
            const V t0 = Max(Max(Min(ax, bx), Min(ay, by)), zero);
            const V t1 = Min(Min(Max(ax, bx), Max(ay, by)), limit);
            return t0 <= t1;
        } else if constexpr (kAxes == Axes::OnlyX) {
            const V ax = (minX - x) * ix;
            const V bx = (maxX - x) * ix;
            return (y >= minY) & (y <= maxY) & (Max(Min(ax, bx), zero) <= Min(Max(ax, bx), limit));
        } else if constexpr (kAxes == Axes::OnlyY) {
            const V ay = (minY - y) * iy;
            const V by = (maxY - y) * iy;
            return (x >= minX) & (x <= maxX) & (Max(Min(ay, by), zero) <= Min(Max(ay, by), limit));
        } else {
            return (x >= minX) & (x <= maxX) & (y >= minY) & (y <= maxY);
        }
    }

    /// `MeetsFrom` four lanes at a time.
    template <Axes kAxes>
    uint32_t MeetsLanesAs(const CellBlock& block, const Start& start) const noexcept {
        const Float4 x = {start.x, start.x, start.x, start.x};
        const Float4 y = {start.y, start.y, start.y, start.y};
        const Float4 ix = {inverseXf, inverseXf, inverseXf, inverseXf};
        const Float4 iy = {inverseYf, inverseYf, inverseYf, inverseYf};
        const Float4 limit = {start.limit, start.limit, start.limit, start.limit};
        const Float4 zero = {};
        static_assert(CellBlock::kLanes == 8);
        const auto low = MeetsFrom<kAxes>(x, y, ix, iy, limit, zero, Load4(block.minX), Load4(block.minY),
                                          Load4(block.maxX), Load4(block.maxY));
        const auto high =
            MeetsFrom<kAxes>(x, y, ix, iy, limit, zero, Load4(block.minX + 4), Load4(block.minY + 4),
                             Load4(block.maxX + 4), Load4(block.maxY + 4));
        return LaneBits(low, high);
    }

    /// The lanes' boxes taken back to the world (their margin holds that rounding too) and tested by
    /// `Meets`.
    uint32_t MeetsLanesInDouble(const CellBlock& block, const CellView& cell) const noexcept {
        uint32_t lanes = 0;
        for (size_t i = 0; i < CellBlock::kLanes; ++i) {
            const bool meets = Meets(block.minX[i] + cell.originX, block.minY[i] + cell.originY,
                                     block.maxX[i] + cell.originX, block.maxY[i] + cell.originY);
            lanes |= static_cast<uint32_t>(meets) << i;
        }
        return lanes;
    }
};

bool BoxesMeet(const Box2D& a, const Box2D& b) noexcept {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

/// Whether `entry`'s box in `cell`, taken back to the world (its margin holds that rounding), meets `b`.
bool BoxesMeet(const CellEntry& entry, const CellView& cell, const Box2D& b) noexcept {
    return entry.minX + cell.originX <= b.maxX && b.minX <= entry.maxX + cell.originX &&
           entry.minY + cell.originY <= b.maxY && b.minY <= entry.maxY + cell.originY;
}

/// What a query lets through, read at the call.
struct Filter {
    uint32_t mask = 0;
    float minDepth = 0.0f;
    float maxDepth = 0.0f;
    bool hitTriggers = true;

    Filter(int32_t layerMask, float low, float high)
        : mask(static_cast<uint32_t>(layerMask)),
          minDepth(low),
          maxDepth(high),
          hitTriggers(ProjectSettings::get_queriesHitTriggers()) {}

    bool Passes(const QueryProxy& proxy) const noexcept {
        if (proxy.isTrigger && !hitTriggers) {
            return false;
        }
        if ((mask >> static_cast<uint32_t>(proxy.layer) & 1u) == 0) {
            return false;
        }
        return proxy.depth >= minDepth && proxy.depth <= maxDepth;
    }
};

/// One hit and the key queries order by.
struct Found {
    float distance;
    int32_t instanceId;
    RaycastHit2D hit;
};

bool Nearer(const Found& a, const Found& b) noexcept {
    if (a.distance < b.distance) {
        return true;
    }
    if (b.distance < a.distance) {
        return false;
    }
    return a.instanceId < b.instanceId;
}

/// The hits of one cast. The buffer is kept between queries (main thread only; a query runs no code
/// that queries again), so the buffered forms allocate nothing once it has grown.
class CastQuery {
public:
    /// Collects the hits of `probe`, nearest first; `keep` is how many of the nearest the caller takes
    /// (more may be collected).
    CastQuery(const Probe& probe, const Filter& filter, size_t keep)
        : probe_(probe),
          box_(probe),
          filter_(filter),
          keep_(keep),
          grid_(ColliderGrid::Get()),
          found_(Buffer()),
          met_(MetBuffer()) {
        found_.clear();
        grid_.Refresh(filter_.mask);
        startInColliders_ = ProjectSettings::get_queriesStartInColliders();
        if (!IsPrecise(probe_.Origin())) {
            ScanAll(false);
        } else {
            // Proxies are in the wide list or in cells, never both.
            for (int32_t index : grid_.get_wide()) {
                const Box2D& box = grid_.Proxy(index).bounds;
                if (box_.Meets(box.minX, box.minY, box.maxX, box.maxY)) {
                    Consider(index);
                }
            }
            if (!WalkCells()) {
                // The walk gave up, maybe halfway: a scan of every box from the start.
                found_.clear();
                ScanAll(true);
            }
        }
        std::sort(found_.begin(), found_.end(), Nearer);
    }

    const std::vector<Found>& get_found() const noexcept { return found_; }

private:
    static std::vector<Found>& Buffer() {
        static std::vector<Found> buffer;
        return buffer;
    }
    static std::vector<int32_t>& MetBuffer() {
        static std::vector<int32_t> buffer;
        return buffer;
    }

    void Consider(int32_t index) {
        const QueryProxy& proxy = grid_.Query(index);
        if (!filter_.Passes(proxy)) {
            return;
        }
        const Point2D origin = probe_.Origin();
        std::optional<ShapeCastHit> hit;
        if (probe_.IsPointTest()) {
            if (proxy.packed ? Shape2D::ContainsPacked(proxy.shape, origin)
                             : grid_.Shape(index).Contains(origin)) {
                hit = ShapeCastHit{0.0, origin, Point2D{}, true};
            }
        } else {
            // Every probe that is not a point test is a valid cast (finite, a step, a range >= 0).
            hit = proxy.packed ? Shape2D::CastPackedValid(proxy.shape, origin, probe_.step, probe_.tMax)
                               : grid_.Shape(index).Cast(origin, probe_.step, probe_.tMax);
        }
        if (!hit) {
            return;
        }
        if (hit->startedInside) {
            if (startInColliders_) {
                found_.push_back({0.0f, proxy.instanceId,
                                  RaycastHit2D(probe_.origin, probe_.startNormal, 0.0f, 0.0f, proxy.handle,
                                               proxy.transform)});
            }
            return;
        }
        const auto distance = static_cast<float>(hit->t * probe_.distancePerT);
        found_.push_back(
            {distance, proxy.instanceId,
             RaycastHit2D(ToFloat(hit->point), ToFloat(hit->normal), distance,
                          static_cast<float>(hit->t * probe_.fractionPerT), proxy.handle, proxy.transform)});
    }

    /// Appends to the met proxies (`met_` up to `metCount_`) those whose box in `cell` the probe from
    /// `tEntry` on (where it enters the cell) may touch. Entries
    /// that also reach the side in `seen` (the cell visited just before) were met there already: the
    /// walk's cells step one cell at a time, never back, so the cells a proxy is entered in (a
    /// rectangle) are visited in one unbroken run, and the first of them was tested with the probe from
    /// where it enters the rectangle on, which is all of the probe that can touch the box.
    void Collect(const CellView& cell, uint8_t seen, double tEntry) {
        const size_t blocks = cell.BlockCount();
        const ProbeBox::Start start = box_.From(cell, tEntry);
        const uint32_t skip = static_cast<uint32_t>(seen) << CellBlock::kReachShift;
        // Every lane is written and counted only when it passes: which lanes pass is as good as random
        // to the branch predictor, so a branch per lane or per passing lane costs more than the writes.
        size_t count = metCount_;
        if (met_.size() < count + blocks * CellBlock::kLanes) {
            met_.resize(count + blocks * CellBlock::kLanes);
        }
        int32_t* out = met_.data();
        for (size_t b = 0; b < blocks; ++b) {
            const CellBlock& block = cell.blocks[b];
            uint32_t lanes = box_.MeetsLanes(block, cell, start);
            const size_t filled = cell.count - b * CellBlock::kLanes;
            if (filled < CellBlock::kLanes) {
                lanes &= (1u << filled) - 1u;
            }
            if (skip != 0) {
                Mask4 low;
                Mask4 high;
                std::memcpy(&low, block.tags, sizeof low);
                std::memcpy(&high, block.tags + 4, sizeof high);
                const auto skips = static_cast<int32_t>(skip);
                const Mask4 sides = {skips, skips, skips, skips};
                lanes &= LaneBits((low & sides) == 0, (high & sides) == 0);
            }
            for (size_t lane = 0; lane < CellBlock::kLanes; ++lane) {
                out[count] = static_cast<int32_t>(block.tags[lane] & CellBlock::kProxyMask);
                count += lanes >> lane & 1u;
            }
        }
        metCount_ = count;
    }

    /// True when no hit in a cell entered at `tEntry` (or later) can be among the `keep` nearest: that
    /// many were found, and the distance any later hit reports lies beyond the last of them.
    bool Settled(double tEntry) {
        if (found_.size() < keep_) {
            return false;
        }
        if (found_.size() > keep_) {
            std::nth_element(found_.begin(), found_.begin() + static_cast<std::ptrdiff_t>(keep_ - 1),
                             found_.end(), Nearer);
            found_.resize(keep_);
        }
        const float last = std::max_element(found_.begin(), found_.end(), Nearer)->distance;
        // A wide margin, which rounding in the cell walk and in the casts never crosses.
        const double nearest = (tEntry * (1.0 - 1e-6) - 1e-9) * probe_.distancePerT;
        return static_cast<float>(nearest) > last;
    }

    /// Walks the cells along the probe in order of entry; false when the walk would visit more cells
    /// than there are proxies in cells (a scan is cheaper) or strays from its course.
    bool WalkCells() {
        int32_t x0 = 0;
        int32_t y0 = 0;
        int32_t x1 = 0;
        int32_t y1 = 0;
        if (!grid_.GetCellRange(x0, y0, x1, y1)) {
            return true;
        }
        const double size = ColliderGrid::kCellSize;
        const double minX = x0 * size;
        const double minY = y0 * size;
        const double maxX = (static_cast<double>(x1) + 1.0) * size;
        const double maxY = (static_cast<double>(y1) + 1.0) * size;
        const Point2D origin = probe_.Origin();
        if (probe_.IsPointTest()) {
            if (origin.x >= minX && origin.x <= maxX && origin.y >= minY && origin.y <= maxY) {
                metCount_ = 0;
                Collect(grid_.CellAt(std::clamp(ColliderGrid::CellOf(origin.x), x0, x1),
                                     std::clamp(ColliderGrid::CellOf(origin.y), y0, y1)),
                        0, 0.0);
                for (size_t i = 0; i < metCount_; ++i) {
                    Consider(met_[i]);
                }
            }
            return true;
        }
        const Point2D step = probe_.step;
        double t0 = 0.0;
        double t1 = probe_.tMax;
        if (!ClipAxis(origin.x, step.x, minX, maxX, t0, t1) ||
            !ClipAxis(origin.y, step.y, minY, maxY, t0, t1)) {
            return true;
        }
        int32_t cellX = std::clamp(ColliderGrid::CellOf(origin.x + step.x * t0), x0, x1);
        int32_t cellY = std::clamp(ColliderGrid::CellOf(origin.y + step.y * t0), y0, y1);
        const int32_t endX = std::clamp(ColliderGrid::CellOf(origin.x + step.x * t1), x0, x1);
        const int32_t endY = std::clamp(ColliderGrid::CellOf(origin.y + step.y * t1), y0, y1);
        const int64_t cells =
            std::abs(static_cast<int64_t>(endX) - cellX) + std::abs(static_cast<int64_t>(endY) - cellY) + 1;
        if (cells > static_cast<int64_t>(grid_.get_cellProxyCount()) + 16) {
            return false;
        }
        const int32_t stepX = step.x > 0.0 ? 1 : (step.x < 0.0 ? -1 : 0);
        const int32_t stepY = step.y > 0.0 ? 1 : (step.y < 0.0 ? -1 : 0);
        // The cells are found a few at a time and their entries asked for, so that their memory
        // arrives together; their boxes are tested, and then the cells are visited in order.
        constexpr size_t kAhead = 4;
        // Filled before they are read (zeroing them stood out in short rays).
        struct Stop {
            CellView cell;
            double t;
            uint8_t seen;
            size_t metEnd;
        };
        Stop stops[kAhead];
        double t = t0;
        uint8_t seen = 0;
        int64_t visited = 0;
        bool ended = false;
        while (!ended) {
            size_t count = 0;
            while (count < kAhead && !ended) {
                if (visited++ > cells + 8) {
                    return false;
                }
                Stop& stop = stops[count++];
                stop.cell = grid_.CellAt(cellX, cellY);
                stop.t = t;
                stop.seen = seen;
                Prefetch(stop.cell);
                const double nextX =
                    stepX != 0 ? ((cellX + (stepX > 0 ? 1.0 : 0.0)) * size - origin.x) / step.x : kInfinity;
                const double nextY =
                    stepY != 0 ? ((cellY + (stepY > 0 ? 1.0 : 0.0)) * size - origin.y) / step.y : kInfinity;
                if (nextX <= nextY) {
                    ended = !(nextX <= t1);
                    t = nextX;
                    cellX += stepX;
                    seen = stepX > 0 ? CellEntry::kLeft : CellEntry::kRight;
                } else {
                    ended = !(nextY <= t1);
                    t = nextY;
                    cellY += stepY;
                    seen = stepY > 0 ? CellEntry::kBelow : CellEntry::kAbove;
                }
                ended = ended || cellX < x0 || cellX > x1 || cellY < y0 || cellY > y1;
            }
            metCount_ = 0;
            for (size_t i = 0; i < count; ++i) {
                Collect(stops[i].cell, stops[i].seen, stops[i].t);
                stops[i].metEnd = metCount_;
            }
            // The candidates' records, asked for together: they arrive while the first are cast.
            for (size_t i = 0; i < metCount_; ++i) {
                __builtin_prefetch(&grid_.Query(met_[i]));
            }
            size_t next = 0;
            for (size_t i = 0; i < count; ++i) {
                if (Settled(stops[i].t)) {
                    return true;
                }
                for (; next < stops[i].metEnd; ++next) {
                    Consider(met_[next]);
                }
            }
        }
        return true;
    }

    /// Asks for the memory of the cell's first entries.
    static void Prefetch(CellView cell) noexcept {
        constexpr size_t kLimit = 1024;
        const auto* bytes = reinterpret_cast<const char*>(cell.blocks);
        const size_t size = std::min(kLimit, cell.BlockCount() * sizeof(CellBlock));
        for (size_t at = 0; at < size; at += 64) {
            __builtin_prefetch(bytes + at);
        }
    }

    /// Every proxy; with `boxes`, only those whose box the probe meets.
    void ScanAll(bool boxes) {
        const std::vector<ColliderProxy>& proxies = grid_.get_proxies();
        for (size_t at = 0; at < proxies.size(); ++at) {
            const ColliderProxy& proxy = proxies[at];
            const auto index = static_cast<int32_t>(at);
            if (!proxy.used || !proxy.hasBounds) {
                continue;
            }
            const Box2D& box = proxy.bounds;
            if (!boxes || box_.Meets(box.minX, box.minY, box.maxX, box.maxY)) {
                Consider(index);
            }
        }
    }

    const Probe& probe_;
    const ProbeBox box_;
    const Filter& filter_;
    size_t keep_;
    ColliderGrid& grid_;
    std::vector<Found>& found_;
    // The proxies the walk's cells ahead let through, in the cells' order: the first `metCount_` (the
    // buffer only grows, so that lanes are written without a check each).
    std::vector<int32_t>& met_;
    size_t metCount_ = 0;
    bool startInColliders_ = true;
};

int32_t CopyNearest(const std::vector<Found>& found, std::span<RaycastHit2D> results) {
    const size_t count = std::min(found.size(), results.size());
    for (size_t i = 0; i < count; ++i) {
        results[i] = found[i].hit;
    }
    return static_cast<int32_t>(count);
}

RaycastHit2D Nearest(const std::vector<Found>& found) {
    return found.empty() ? RaycastHit2D() : found.front().hit;
}

std::vector<RaycastHit2D> AllOf(const std::vector<Found>& found) {
    std::vector<RaycastHit2D> hits;
    hits.reserve(found.size());
    for (const Found& each : found) {
        hits.push_back(each.hit);
    }
    return hits;
}

/// The first collider, in creation order, that `touches` accepts among those the filter passes; only
/// colliders whose box meets `area` are tried while the area lies near the origin.
template <typename Touches>
Ref<Collider2D> FirstTouching(const Box2D& area, const Filter& filter, const Touches& touches) {
    ColliderGrid& grid = ColliderGrid::Get();
    grid.Refresh(filter.mask);
    grid.BeginQuery();
    const QueryProxy* best = nullptr;
    int32_t bestId = 0;
    Shape2D unpacked;
    const auto consider = [&](int32_t index) {
        const QueryProxy& proxy = grid.Query(index);
        if ((best != nullptr && proxy.instanceId >= bestId) || !filter.Passes(proxy)) {
            return;
        }
        const Shape2D* shape = &grid.Shape(index);
        if (proxy.packed) {
            unpacked.Unpack(proxy.shape);
            shape = &unpacked;
        }
        if (!touches(*shape)) {
            return;
        }
        best = &proxy;
        bestId = proxy.instanceId;
    };
    const auto scanAll = [&](bool boxes) {
        const std::vector<ColliderProxy>& proxies = grid.get_proxies();
        for (size_t at = 0; at < proxies.size(); ++at) {
            const auto index = static_cast<int32_t>(at);
            if (proxies[at].used && proxies[at].hasBounds &&
                (!boxes || BoxesMeet(proxies[at].bounds, area)) && grid.Meet(index)) {
                consider(index);
            }
        }
    };
    if (!IsPrecise(Point2D{area.minX, area.minY}) || !IsPrecise(Point2D{area.maxX, area.maxY})) {
        scanAll(false);
        return best != nullptr ? best->handle : Ref<Collider2D>();
    }
    for (int32_t index : grid.get_wide()) {
        if (BoxesMeet(grid.Proxy(index).bounds, area) && grid.Meet(index)) {
            consider(index);
        }
    }
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    if (grid.GetCellRange(x0, y0, x1, y1)) {
        const int32_t fromX = std::max(ColliderGrid::CellOf(area.minX), x0);
        const int32_t toX = std::min(ColliderGrid::CellOf(area.maxX), x1);
        const int32_t fromY = std::max(ColliderGrid::CellOf(area.minY), y0);
        const int32_t toY = std::min(ColliderGrid::CellOf(area.maxY), y1);
        const int64_t cells = fromX > toX || fromY > toY ? 0
                                                         : (static_cast<int64_t>(toX) - fromX + 1) *
                                                               (static_cast<int64_t>(toY) - fromY + 1);
        if (cells > static_cast<int64_t>(grid.get_cellProxyCount()) + 16) {
            scanAll(true);
        } else {
            for (int32_t x = fromX; x <= toX; ++x) {
                for (int32_t y = fromY; y <= toY; ++y) {
                    const CellView cell = grid.CellAt(x, y);
                    for (size_t i = 0; i < cell.count; ++i) {
                        const CellEntry entry = cell.At(i);
                        if (BoxesMeet(entry, cell, area) && grid.Meet(entry.proxy)) {
                            consider(entry.proxy);
                        }
                    }
                }
            }
        }
    }
    return best != nullptr ? best->handle : Ref<Collider2D>();
}

Ref<Collider2D> FirstOverlapping(const Shape2D& shape, const Filter& filter) {
    Point2D low;
    Point2D high;
    if (!shape.GetBounds(low, high)) {
        return Ref<Collider2D>();
    }
    const Box2D area = ColliderGrid::Widened(low, high);
    return FirstTouching(area, filter, [&](const Shape2D& other) { return shape.Overlaps(other); });
}

}  // namespace

bool Physics2D::get_queriesHitTriggers() noexcept {
    return ProjectSettings::get_queriesHitTriggers();
}

void Physics2D::set_queriesHitTriggers(bool value) noexcept {
    ProjectSettings::set_queriesHitTriggers(value);
}

bool Physics2D::get_queriesStartInColliders() noexcept {
    return ProjectSettings::get_queriesStartInColliders();
}

void Physics2D::set_queriesStartInColliders(bool value) noexcept {
    ProjectSettings::set_queriesStartInColliders(value);
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance,
                                int32_t layerMask, float minDepth, float maxDepth) {
    if (!IsFinite(origin) || !IsFinite(direction)) {
        return RaycastHit2D();
    }
    const Filter filter(layerMask, minDepth, maxDepth);
    return Nearest(CastQuery(RayProbe(origin, direction, distance), filter, 1).get_found());
}

int32_t Physics2D::RaycastNonAlloc(const Vector2& origin, const Vector2& direction,
                                   std::span<RaycastHit2D> results, float distance, int32_t layerMask,
                                   float minDepth, float maxDepth) {
    if (!IsFinite(origin) || !IsFinite(direction) || results.empty()) {
        return 0;
    }
    const Filter filter(layerMask, minDepth, maxDepth);
    return CopyNearest(CastQuery(RayProbe(origin, direction, distance), filter, results.size()).get_found(),
                       results);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(const Vector2& origin, const Vector2& direction,
                                                float distance, int32_t layerMask, float minDepth,
                                                float maxDepth) {
    if (!IsFinite(origin) || !IsFinite(direction)) {
        return {};
    }
    const Filter filter(layerMask, minDepth, maxDepth);
    return AllOf(CastQuery(RayProbe(origin, direction, distance), filter, SIZE_MAX).get_found());
}

RaycastHit2D Physics2D::Linecast(const Vector2& start, const Vector2& end, int32_t layerMask, float minDepth,
                                 float maxDepth) {
    if (!IsFinite(start) || !IsFinite(end)) {
        return RaycastHit2D();
    }
    const Filter filter(layerMask, minDepth, maxDepth);
    return Nearest(CastQuery(LineProbe(start, end), filter, 1).get_found());
}

int32_t Physics2D::LinecastNonAlloc(const Vector2& start, const Vector2& end, std::span<RaycastHit2D> results,
                                    int32_t layerMask, float minDepth, float maxDepth) {
    if (!IsFinite(start) || !IsFinite(end) || results.empty()) {
        return 0;
    }
    const Filter filter(layerMask, minDepth, maxDepth);
    return CopyNearest(CastQuery(LineProbe(start, end), filter, results.size()).get_found(), results);
}

Ref<Collider2D> Physics2D::OverlapPoint(const Vector2& point, int32_t layerMask, float minDepth,
                                        float maxDepth) {
    const Point2D at{point.x, point.y};
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) {
        return Ref<Collider2D>();
    }
    const Filter filter(layerMask, minDepth, maxDepth);
    return FirstTouching(Box2D{at.x, at.y, at.x, at.y}, filter,
                         [&](const Shape2D& shape) { return shape.Contains(at); });
}

Ref<Collider2D> Physics2D::OverlapBox(const Vector2& point, const Vector2& size, float angle,
                                      int32_t layerMask, float minDepth, float maxDepth) {
    const double cosine = detmath::CosDeg(angle);
    const double sine = detmath::SinDeg(angle);
    const double halfX = static_cast<double>(size.x) * 0.5;
    const double halfY = static_cast<double>(size.y) * 0.5;
    const double signs[4][2] = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
    Point2D corners[4];
    for (int i = 0; i < 4; ++i) {
        const double x = signs[i][0] * halfX;
        const double y = signs[i][1] * halfY;
        corners[i] = Point2D{point.x + (cosine * x - sine * y), point.y + (sine * x + cosine * y)};
    }
    return FirstOverlapping(Shape2D::ConvexPolygon(corners), Filter(layerMask, minDepth, maxDepth));
}

Ref<Collider2D> Physics2D::OverlapCircle(const Vector2& point, float radius, int32_t layerMask,
                                         float minDepth, float maxDepth) {
    return FirstOverlapping(Shape2D::Circle(Point2D{point.x, point.y}, radius),
                            Filter(layerMask, minDepth, maxDepth));
}

bool Physics2D::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) {
    return ProjectSettings::GetIgnoreLayerCollision(layer1, layer2);
}

void Physics2D::IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore) {
    ProjectSettings::IgnoreLayerCollision(layer1, layer2, ignore);
}

}  // namespace engine
