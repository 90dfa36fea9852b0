// The collider grid: proxies, cached outlines refreshed when marked, cells in an open-addressed table.
#include "engine/physics/ColliderGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/base/StaticsRegistry.h"
#include "engine/math/Matrix4x4.h"
#include "engine/object/ObjectTable.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"

namespace engine {
namespace {

// Cells stay within this range of coordinates; outlines reaching beyond go to the wide list.
constexpr double kCellLimit = 1 << 29;
// An outline spanning more cells than this along an axis, or in all, goes to the wide list.
constexpr int64_t kMaxSpan = 256;
// Both limits matter: 256 x 4 cells make exactly 1024 and still fit, while 33 x 32 make 1056 and
// go to the wide list although each side is short.
constexpr int64_t kMaxCells = 1024;

// The step through uint32_t keeps a negative y from sign-extending over the x half, so (0, -1) and
// (-1, -1) get different keys.
uint64_t KeyOf(int32_t x, int32_t y) noexcept {
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y);
}

// The table uses just the low bits of the hash, and x sits in the upper half of the key. Without
// the mixing, cells of one row would start probing at the same slot.
size_t HashOf(uint64_t key) noexcept {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ULL;
    key ^= key >> 33;
    return static_cast<size_t>(key);
}

// The margin grows with the coordinates, and the constant keeps it above zero at the origin: 0 and
// 100 give 1e-7 + 1e-7 = 2e-7.
double PadOf(double a, double b) noexcept {
    return (std::fabs(a) + std::fabs(b)) * 1e-9 + 1e-7;
}

/// The float next to `value`, away from zero or toward it, as `std::nextafter` steps (for a value that
/// is not zero or NaN, and not infinite when stepping away); without the library call, which stood out
/// in every refresh.
float StepBits(float value, bool awayFromZero) noexcept {
    const auto bits = std::bit_cast<uint32_t>(value);
    // Within one sign, a float's magnitude grows with its bit pattern, so adding one moves outward
    // for negative values as well. Zero has no pattern below it to step to, which is why the
    // callers treat it apart.
    return std::bit_cast<float>(awayFromZero ? bits + 1u : bits - 1u);
}

float Lower(double value) noexcept {
    const auto rounded = static_cast<float>(value);
    // The cast rounds to nearest and may land above `value`; only then is a step down needed. The
    // negated comparison also hands a NaN back unchanged.
    if (!(static_cast<double>(rounded) > value)) {
        return rounded;
    }
    return rounded == 0.0f ? -std::numeric_limits<float>::denorm_min() : StepBits(rounded, rounded < 0.0f);
}

float Upper(double value) noexcept {
    const auto rounded = static_cast<float>(value);
    if (!(static_cast<double>(rounded) < value)) {
        return rounded;
    }
    return rounded == 0.0f ? std::numeric_limits<float>::denorm_min() : StepBits(rounded, rounded > 0.0f);
}

float LowerFrom(double value, double origin) noexcept {
    // The subtraction is done in double, before the rounding to float, so that precision does not
    // fade far from the origin. A left edge at 401 in the cell starting at 400 gives 1, less a pad
    // of about 8.6e-6.
    const double relative = value - origin;
    return Lower(relative - ColliderGrid::RelativePad(relative));
}

float UpperFrom(double value, double origin) noexcept {
    const double relative = value - origin;
    return Upper(relative + ColliderGrid::RelativePad(relative));
}

/// `box`'s entry in cell (x, y) of the cells [x0, x1] x [y0, y1] it is entered in.
CellEntry EntryIn(int32_t proxy, const Box2D& box, int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1,
                  int32_t y1) noexcept {
    // For a proxy in columns 3 to 5 of a single row, the entry in column 4 gets left and right (1
    // | 2 = 3), and the one in column 3 gets right alone (2).
    const auto reach =
        static_cast<uint8_t>((x > x0 ? CellEntry::kLeft : 0) | (x < x1 ? CellEntry::kRight : 0) |
                             (y > y0 ? CellEntry::kBelow : 0) | (y < y1 ? CellEntry::kAbove : 0));
    const double originX = x * ColliderGrid::kCellSize;
    const double originY = y * ColliderGrid::kCellSize;
    return CellEntry{proxy,
                     LowerFrom(box.minX, originX),
                     LowerFrom(box.minY, originY),
                     UpperFrom(box.maxX, originX),
                     UpperFrom(box.maxY, originY),
                     reach};
}

void Count(std::map<int32_t, int32_t>& counts, int32_t key, int32_t change) {
    auto& count = counts[key];
    count += change;
    // `KeepRange` takes the first and last keys of these maps as the range, so a key left behind
    // with a zero count would stretch it.
    if (count == 0) {
        counts.erase(key);
    }
}

/// One proxy's count moves from `from` to `to` (a proxy moving within a row or column leaves it alone).
void Recount(std::map<int32_t, int32_t>& counts, int32_t from, int32_t to) {
    if (from != to) {
        Count(counts, to, 1);
        Count(counts, from, -1);
    }
}

}  // namespace

ColliderGrid& ColliderGrid::Get() {
    static ColliderGrid grid;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.physics.colliders", [] { grid.Clear(); });
        return true;
    }();
    (void)registered;
    // `Clear` stores the new reset count, so the grid is emptied once per reset and not at each
    // call.
    if (grid.objectResets_ != ObjectTable::get_resetCount()) {
        grid.Clear();
    }
    return grid;
}

int32_t ColliderGrid::CellOf(double value) noexcept {
    // std::floor of the quotient, without the library call: it fits an int32_t, so truncation and one
    // step down where it rounded up give the same cell.
    const double quotient = std::clamp(value, -kCellLimit, kCellLimit) / kCellSize;
    // Truncation goes toward zero, which is one cell too high for negative fractions: -1 / 4 =
    // -0.25 truncates to 0, which is above -0.25, so the cell is -1.
    const auto whole = static_cast<int32_t>(quotient);
    return static_cast<double>(whole) > quotient ? whole - 1 : whole;
}

double ColliderGrid::RelativePad(double value) noexcept {
    return std::fabs(value) * 0x1p-20 + 0x1p-17;
}

float ColliderGrid::FloatAtLeast(double value) noexcept {
    return Upper(value);
}

Box2D ColliderGrid::Widened(Point2D low, Point2D high) noexcept {
    const double padX = PadOf(low.x, high.x);
    const double padY = PadOf(low.y, high.y);
    return Box2D{low.x - padX, low.y - padY, high.x + padX, high.y + padY};
}

int32_t ColliderGrid::Add(Collider2D& collider) {
    // Freed indices are used up before the tables grow. The four tables grow together, so that one
    // index addresses a collider's entry in each of them.
    int32_t index = firstFree_;
    if (index >= 0) {
        firstFree_ = proxies_[static_cast<size_t>(index)].nextFree;
    } else {
        // Cell entries hold a proxy's index in the low bits of a lane's tag.
        if (proxies_.size() > CellBlock::kProxyMask) {
            throw std::length_error("ColliderGrid::Add: too many colliders");
        }
        index = static_cast<int32_t>(proxies_.size());
        proxies_.emplace_back();
        shapes_.emplace_back();
        queries_.emplace_back();
        stamps_.push_back(0);
    }
    ColliderProxy& proxy = proxies_[static_cast<size_t>(index)];
    proxy.collider = &collider;
    QueryProxy& query = queries_[static_cast<size_t>(index)];
    query = QueryProxy();
    query.handle = Ref<Collider2D>(&collider);
    query.transform = collider.get_transform();
    query.instanceId = collider.GetInstanceID();
    proxy.used = true;
    proxy.nextFree = -1;
    // Once a query has begun, `stamp_` is not 0, so a reused index does not count as already met
    // because of its former owner.
    stamps_[static_cast<size_t>(index)] = 0;
    proxy.inCells = false;
    proxy.wideIndex = -1;
    proxy.hasBounds = false;
    proxy.dirtyIndex = -1;
    // Has to follow the resets above: it reads the layer through `proxy.collider`, and takes a
    // `dirtyIndex` of 0 or more to mean that the proxy is listed already.
    Dirty(index);
    return index;
}

// A collider may keep its index across a `Clear`, after which the index can be out of range, free
// or given to another collider. Comparing the pointer turns `Remove` and `MarkDirty` into no-ops
// then.
bool ColliderGrid::Holds(int32_t index, const Collider2D& collider) const noexcept {
    return index >= 0 && static_cast<size_t>(index) < proxies_.size() &&
           proxies_[static_cast<size_t>(index)].used &&
           proxies_[static_cast<size_t>(index)].collider == &collider;
}

void ColliderGrid::Remove(int32_t index, const Collider2D& collider) noexcept {
    if (Holds(index, collider)) {
        Drop(index);
    }
}

void ColliderGrid::MarkDirty(int32_t index, const Collider2D& collider) noexcept {
    if (Holds(index, collider)) {
        Dirty(index);
    }
}

void ColliderGrid::Drop(int32_t index) noexcept {
    ColliderProxy& proxy = proxies_[static_cast<size_t>(index)];
    // The proxy leaves the cells, the wide list and the dirty list before its index joins the free
    // list; otherwise a list could still name an index that `Add` has handed to another collider.
    LeaveCells(index);
    LeaveWide(index);
    Undirty(index);
    proxy.used = false;
    proxy.collider = nullptr;
    queries_[static_cast<size_t>(index)] = QueryProxy();
    proxy.nextFree = firstFree_;
    firstFree_ = index;
}

void ColliderGrid::Dirty(int32_t index) noexcept {
    ColliderProxy& proxy = proxies_[static_cast<size_t>(index)];
    // Layers are 0..31 (`GameObject::set_layer`); a change of layer marks the collider again.
    const auto layer = static_cast<uint8_t>(proxy.collider->get_gameObject()->get_layer());
    // A proxy is in at most one dirty list, so many changes between two queries cost a single
    // rebuild. A change from layer 3 to 5 moves it to list 5, where a refresh of layer 5 alone
    // finds it.
    if (proxy.dirtyIndex >= 0) {
        if (proxy.dirtyLayer == layer) {
            return;
        }
        Undirty(index);
    }
    queries_[static_cast<size_t>(index)].layer = layer;
    std::vector<int32_t>& list = dirty_[layer];
    proxy.dirtyIndex = static_cast<int32_t>(list.size());
    proxy.dirtyLayer = layer;
    // A list only grows to the number of live colliders, so this allocates only while that grows.
    list.push_back(index);
    dirtyLayers_ |= 1u << layer;
}

void ColliderGrid::Undirty(int32_t index) noexcept {
    ColliderProxy& proxy = proxies_[static_cast<size_t>(index)];
    if (proxy.dirtyIndex < 0) {
        return;
    }
    std::vector<int32_t>& list = dirty_[proxy.dirtyLayer];
    // The last element fills the gap, so removal takes constant time: taking 7 out of {7, 2, 9}
    // leaves {9, 2}, with 9 now at index 0. If the proxy is itself the last, it is written over
    // itself, which is why its `dirtyIndex` is set to -1 only afterwards.
    const int32_t moved = list.back();
    list[static_cast<size_t>(proxy.dirtyIndex)] = moved;
    proxies_[static_cast<size_t>(moved)].dirtyIndex = proxy.dirtyIndex;
    list.pop_back();
    proxy.dirtyIndex = -1;
    if (list.empty()) {
        dirtyLayers_ &= ~(1u << proxy.dirtyLayer);
    }
}

void ColliderGrid::BeginQuery() noexcept {
    // Raising one number makes the stamps of earlier queries stale without touching them. When it
    // wraps to 0, old stamps could match coming values, so they are cleared and counting restarts
    // at 1.
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
}

void ColliderGrid::Refresh(uint32_t layers) {
    // `pending & (pending - 1)` drops the lowest set bit, so a mask of binary 1010 visits layer 1,
    // then layer 3.
    for (uint32_t pending = dirtyLayers_ & layers; pending != 0; pending &= pending - 1) {
        const auto layer = static_cast<size_t>(std::countr_zero(pending));
        std::vector<int32_t>& list = dirty_[layer];
        while (!list.empty()) {
            const int32_t index = list.back();
            list.pop_back();
            // Unlisted before the rebuild, so a mark made while it runs would list the proxy again
            // instead of being ignored.
            proxies_[static_cast<size_t>(index)].dirtyIndex = -1;
            RefreshOne(index);
        }
        dirtyLayers_ &= ~(1u << layer);
    }
}

// Reads the collider anew, then leaves its proxy in one of three places: the cells, the wide list,
// or neither when the outline is empty.
void ColliderGrid::RefreshOne(int32_t index) {
    ColliderProxy* proxy = &proxies_[static_cast<size_t>(index)];
    const Collider2D& collider = *proxy->collider;
    QueryProxy& query = queries_[static_cast<size_t>(index)];
    query.layer = static_cast<uint8_t>(collider.get_gameObject()->get_layer());
    query.isTrigger = collider.get_isTrigger();
    const Matrix4x4 localToWorld = collider.get_transform()->get_localToWorldMatrix();
    collider.BuildShape(localToWorld, built_);
    query.depth = localToWorld.m23;
    query.packed = built_.Pack(query.shape);
    if (!query.packed) {
        shapes_[static_cast<size_t>(index)] = built_;
    }
    Point2D low;
    Point2D high;
    // Read before the next line overwrites it; it tells below whether the proxy had a box at its
    // previous refresh.
    const bool hadBounds = proxy->hasBounds;
    proxy->hasBounds = built_.GetBounds(low, high);
    if (!proxy->hasBounds) {
        LeaveCells(index);
        LeaveWide(index);
        return;
    }
    proxy->bounds = Widened(low, high);
    const Box2D& box = proxy->bounds;
    // Checked before `CellOf`, which clamps and would put a distant box in the edge cells. A NaN
    // coordinate fails these comparisons too, so such a box goes to the wide list and is not
    // converted to a cell.
    const bool inRange = box.minX >= -kCellLimit && box.maxX <= kCellLimit && box.minY >= -kCellLimit &&
                         box.maxY <= kCellLimit;
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    if (inRange) {
        x0 = CellOf(box.minX);
        y0 = CellOf(box.minY);
        x1 = CellOf(box.maxX);
        y1 = CellOf(box.maxY);
    }
    // Both end cells count, hence the + 1: a box from x = -1 to 5 covers cells -1, 0 and 1, a span
    // of 3.
    const int64_t spanX = static_cast<int64_t>(x1) - x0 + 1;
    const int64_t spanY = static_cast<int64_t>(y1) - y0 + 1;
    if (!inRange || spanX > kMaxSpan || spanY > kMaxSpan || spanX * spanY > kMaxCells) {
        LeaveCells(index);
        EnterWide(index);
        return;
    }
    LeaveWide(index);
    proxy = &proxies_[static_cast<size_t>(index)];
    if (hadBounds && proxy->inCells && x0 == proxy->cellX0 && x1 == proxy->cellX1 && y0 == proxy->cellY0 &&
        y1 == proxy->cellY1) {
        // The same cells: only the boxes copied into them change.
        for (int32_t x = x0; x <= x1; ++x) {
            for (int32_t y = y0; y <= y1; ++y) {
                // The lookups succeed because `inCells` with an unchanged rectangle means
                // `AddEntries` has put an entry in each of these cells.
                Cell& cell = cells_[static_cast<size_t>(FindCell(x, y))];
                cell.Set(cell.Find(index), EntryIn(index, box, x, y, x0, y0, x1, y1));
            }
        }
        return;
    }
    if (proxy->inCells) {
        // Moved to other cells: the entries move; the range's counts change only where its edges did.
        RemoveEntries(index);
        Recount(startColumns_, proxy->cellX0, x0);
        Recount(endColumns_, proxy->cellX1, x1);
        Recount(startRows_, proxy->cellY0, y0);
        Recount(endRows_, proxy->cellY1, y1);
        KeepRange();
        AddEntries(index, x0, y0, x1, y1);
        return;
    }
    EnterCells(index, x0, y0, x1, y1);
}

void ColliderGrid::AddEntries(int32_t index, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    ColliderProxy& proxy = proxies_[static_cast<size_t>(index)];
    // The entries copy this box, so `bounds` must be up to date before the call.
    const Box2D& box = proxy.bounds;
    proxy.cellX0 = x0;
    proxy.cellX1 = x1;
    proxy.cellY0 = y0;
    proxy.cellY1 = y1;
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            cells_[static_cast<size_t>(FindOrAddCell(x, y))].Add(EntryIn(index, box, x, y, x0, y0, x1, y1));
        }
    }
}

void ColliderGrid::EnterCells(int32_t index, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    AddEntries(index, x0, y0, x1, y1);
    proxies_[static_cast<size_t>(index)].inCells = true;
    Count(startColumns_, x0, 1);
    Count(endColumns_, x1, 1);
    Count(startRows_, y0, 1);
    Count(endRows_, y1, 1);
    ++cellProxyCount_;
    // Comes last because it reads the maps and the proxy count updated just above.
    KeepRange();
}

void ColliderGrid::LeaveCells(int32_t index) noexcept {
    ColliderProxy& proxy = proxies_[static_cast<size_t>(index)];
    if (!proxy.inCells) {
        return;
    }
    RemoveEntries(index);
    Count(startColumns_, proxy.cellX0, -1);
    Count(endColumns_, proxy.cellX1, -1);
    Count(startRows_, proxy.cellY0, -1);
    Count(endRows_, proxy.cellY1, -1);
    // Lowered before `KeepRange`: when the last proxy leaves, the maps are empty and have no first
    // or last key to read, and the zero count makes `KeepRange` return early.
    --cellProxyCount_;
    KeepRange();
    proxy.inCells = false;
}

// Walks the rectangle recorded by `AddEntries` and leaves it in place for the callers, who still
// need its edges for the counts. Emptied cells stay in the table for reuse.
void ColliderGrid::RemoveEntries(int32_t index) noexcept {
    const ColliderProxy& proxy = proxies_[static_cast<size_t>(index)];
    for (int32_t x = proxy.cellX0; x <= proxy.cellX1; ++x) {
        for (int32_t y = proxy.cellY0; y <= proxy.cellY1; ++y) {
            const int32_t cell = FindCell(x, y);
            if (cell < 0) {
                continue;
            }
            Cell& entries = cells_[static_cast<size_t>(cell)];
            const size_t found = entries.Find(index);
            if (found < entries.count) {
                entries.RemoveAt(found);
            }
        }
    }
}

void ColliderGrid::EnterWide(int32_t index) {
    ColliderProxy& proxy = proxies_[static_cast<size_t>(index)];
    if (proxy.wideIndex >= 0) {
        return;
    }
    proxy.wideIndex = static_cast<int32_t>(wide_.size());
    wide_.push_back(index);
}

void ColliderGrid::LeaveWide(int32_t index) noexcept {
    ColliderProxy& proxy = proxies_[static_cast<size_t>(index)];
    if (proxy.wideIndex < 0) {
        return;
    }
    // Same removal as in `Undirty`: the last index fills the gap, and `wideIndex` is reset at the
    // end because the moved proxy may be this one.
    const int32_t moved = wide_.back();
    wide_[static_cast<size_t>(proxy.wideIndex)] = moved;
    proxies_[static_cast<size_t>(moved)].wideIndex = proxy.wideIndex;
    wide_.pop_back();
    proxy.wideIndex = -1;
}

CellView ColliderGrid::CellAt(int32_t x, int32_t y) const noexcept {
    const int32_t cell = FindCell(x, y);
    if (cell < 0) {
        return {};
    }
    const Cell& found = cells_[static_cast<size_t>(cell)];
    // The view points into the cell's own blocks, so it holds only until the cell's entries
    // change. Cell (-1, 2) has its corner at (-4, 8).
    return CellView{found.blocks.data(), found.count, x * kCellSize, y * kCellSize};
}

void ColliderGrid::Cell::Add(const CellEntry& entry) {
    // True at 0, 8, 16 and so on, when the existing blocks are full and the next entry needs a new
    // one.
    if (count % CellBlock::kLanes == 0) {
        blocks.emplace_back();
    }
    Set(count++, entry);
}

size_t ColliderGrid::Cell::Find(int32_t proxy) const noexcept {
    // The search stops at `count`, not at the end of the block: unused lanes hold zeros, which
    // would read as proxy 0.
    for (size_t i = 0; i < count; ++i) {
        if (blocks[i / CellBlock::kLanes].Proxy(i % CellBlock::kLanes) == proxy) {
            return i;
        }
    }
    return count;
}

void ColliderGrid::Cell::RemoveAt(size_t i) noexcept {
    // `i` must be below the count, so the cell is not empty. With 9 entries, removing entry 2
    // moves entry 8 into its place, and the second block, now empty, is dropped.
    const size_t last = --count;
    Set(i, blocks[last / CellBlock::kLanes].At(last % CellBlock::kLanes));
    // Lanes past the count stay zero, as a new run's do.
    blocks[last / CellBlock::kLanes].Set(last % CellBlock::kLanes, CellEntry{});
    if (count % CellBlock::kLanes == 0) {
        blocks.pop_back();
    }
}

void ColliderGrid::KeepRange() noexcept {
    // The old range stays in the fields here; `GetCellRange` returns false for a zero count.
    if (cellProxyCount_ == 0) {
        return;
    }
    // The lowest start and the highest end bound the proxies in cells: columns 2 to 5 and 3 to 9
    // give 2 to 9.
    rangeX0_ = startColumns_.begin()->first;
    rangeX1_ = endColumns_.rbegin()->first;
    rangeY0_ = startRows_.begin()->first;
    rangeY1_ = endRows_.rbegin()->first;
}

int32_t ColliderGrid::FindCell(int32_t x, int32_t y) const noexcept {
    if (slots_.empty()) {
        return -1;
    }
    const uint64_t key = KeyOf(x, y);
    const size_t mask = slots_.size() - 1;
    // Linear probing ends at a match or an empty slot. `FindOrAddCell` keeps the table at most
    // half full, so there is an empty slot to stop at.
    for (size_t at = HashOf(key) & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        // Tested before the key, because an empty slot's key is 0, which is also the key of cell
        // (0, 0).
        if (slot.cell == 0) {
            return -1;
        }
        if (slot.key == key) {
            return slot.cell - 1;
        }
    }
}

int32_t ColliderGrid::FindOrAddCell(int32_t x, int32_t y) {
    const int32_t found = FindCell(x, y);
    if (found >= 0) {
        return found;
    }
    // Cells are kept once made (an emptied one is reused), so the table never holds tombstones.
    if ((cells_.size() + 1) * 2 > slots_.size()) {
        // Sizes go 64, 128, 256: powers of two, as the masks require. The 33rd cell needs 66 slots
        // by this rule, so it doubles the table of 64.
        Rehash(std::max<size_t>(64, slots_.size() * 2));
    }
    const uint64_t key = KeyOf(x, y);
    const size_t mask = slots_.size() - 1;
    size_t at = HashOf(key) & mask;
    // `FindCell` has shown that the key is absent, so the first free slot on its probe path is the
    // right one and keys need no comparing.
    while (slots_[at].cell != 0) {
        at = (at + 1) & mask;
    }
    cells_.emplace_back();
    // After the `emplace_back` the size equals the new cell's index + 1, which is the form slots
    // store.
    slots_[at] = Slot{key, static_cast<int32_t>(cells_.size())};
    return static_cast<int32_t>(cells_.size()) - 1;
}

// `count` must be a power of two for the mask to work. Slots are placed again since a new mask
// changes where probing starts; the cells do not move, so their indices stay valid.
void ColliderGrid::Rehash(size_t count) {
    std::vector<Slot> slots(count);
    const size_t mask = count - 1;
    for (const Slot& slot : slots_) {
        if (slot.cell == 0) {
            continue;
        }
        size_t at = HashOf(slot.key) & mask;
        while (slots[at].cell != 0) {
            at = (at + 1) & mask;
        }
        slots[at] = slot;
    }
    slots_ = std::move(slots);
}

void ColliderGrid::Clear() noexcept {
    *this = ColliderGrid();
    // The assignment above sets this back to 0; without storing the count again, `Get` would empty
    // the grid at each call after a reset.
    objectResets_ = ObjectTable::get_resetCount();
}

}  // namespace engine
