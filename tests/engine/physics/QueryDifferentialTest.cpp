// The queries against the plain scan of every collider: random scenes of boxes, circles and edges under
// turned, scaled, mirrored and nested transforms, changed between queries, must give exactly the
// scan's hits in the scan's order. Also the cached outlines following parents and animated fields.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/object/FieldBinder.h"
#include "engine/object/ProjectSettings.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/ColliderBuilders.h"
#include "tests/support/ObjectBuilders.h"
#include "tests/support/PlainScan.h"

namespace engine {
namespace {

// Builds small worlds of colliders, asks Physics2D a query, asks testkit::PlainScan the same one,
// and compares the two answers as text. The Describe functions make that text, so a failure
// message shows exactly what was compared. RandomScene draws its world, its changes and its
// queries from one seeded generator, which lets a scene number in a failure message lead back to
// the same run. Its Compare and Change take turns, so later queries meet outlines that moved,
// changed or vanished after earlier ones. The remaining tests place colliders by hand for corner
// hits, layers, parents and animated fields.
constexpr float kInf = std::numeric_limits<float>::infinity();

using QueryDifferentialTest = testkit::ObjectWorldTest;

/// Text naming a hit exactly (bits of every float), for comparing and for failure messages.
std::string Describe(const RaycastHit2D& hit) {
    std::ostringstream text;
    // Nine significant digits are enough to tell any two different floats apart. With the default
    // of six, 1 and the next float above it, about 1.00000012, would both print as 1 and a
    // last-bit difference would pass.
    text.precision(9);
    // The instance ID tells apart two colliders whose hits have the same numbers. A miss prints
    // "none" but still prints its other fields, so those must match those of a default hit.
    text << (hit ? std::to_string(hit.get_collider()->GetInstanceID()) : "none") << " p(" << hit.get_point().x
         << "," << hit.get_point().y << ") n(" << hit.get_normal().x << "," << hit.get_normal().y
         << ") d=" << hit.get_distance() << " f=" << hit.get_fraction();
    return text.str();
}

std::string Describe(const std::vector<RaycastHit2D>& hits, size_t count) {
    std::string text;
    // Stops at the shorter of `count` and the list, so the scan's full list can be cut to the
    // engine's buffer size: with a buffer of 3 and five expected hits, the first three are
    // described. No hits give an empty text, unlike a single missed hit, which gives "none" and
    // its fields.
    for (size_t i = 0; i < std::min(count, hits.size()); ++i) {
        text += Describe(hits[i]) + "; ";
    }
    return text;
}

std::string DescribeCollider(const Ref<Collider2D>& collider) {
    return collider ? std::to_string(collider->GetInstanceID()) : "none";
}

/// One random world: objects under a few parents, colliders of every kind, and the changes made to it.
class RandomScene {
public:
    explicit RandomScene(uint32_t seed) : random_(seed) {
        // Most scenes are small and dense; some spread far, some hold huge outlines.
        const int style = Pick(0, 9);
        // Styles 0 to 5 give 6, 6 and 7 give 60, 8 and 9 give 4000, so about six scenes in ten are
        // the small ones.
        spread_ = style < 6 ? 6.0f : (style < 8 ? 60.0f : 4000.0f);
        const int parents = Pick(1, 5);
        for (int i = 0; i < parents; ++i) {
            Ref<GameObject> parent = GameObject::Create("Parent");
            // The first parent is always a root: with i at 0, Pick(0, i - 1) would ask for a range
            // that ends before it starts. Later ones choose among earlier objects, so no loop can
            // form.
            if (i > 0 && Pick(0, 2) == 0) {
                parent->get_transform()->SetParent(
                    objects_[static_cast<size_t>(Pick(0, i - 1))]->get_transform(), false);
            }
            // Posed after SetParent, because Pose reads the parent to decide how far the object
            // may lie from it.
            Pose(parent->get_transform());
            objects_.push_back(parent);
        }
        const int colliders = Pick(2, 32);
        for (int i = 0; i < colliders; ++i) {
            AddCollider();
        }
    }

    /// One random change of the world.
    void Change() {
        // Twelve equally likely values, of which two re-pose an object. Some picks leave the world
        // as it was, for example when there is no collider left to change.
        switch (Pick(0, 11)) {
            case 0:
            case 1:
                Pose(AnyObject()->get_transform());
                break;
            case 2: {
                Ref<Collider2D> collider = AnyCollider();
                if (collider) {
                    collider->set_enabled(!collider->get_enabled());
                }
                break;
            }
            case 3: {
                Ref<GameObject> object = AnyObject();
                object->SetActive(!object->get_activeSelf());
                break;
            }
            case 4: {
                const Ref<Transform> moved = AnyObject()->get_transform();
                const Ref<Transform> parent =
                    Pick(0, 3) == 0 ? Ref<Transform>() : AnyObject()->get_transform();
                // Hanging an object under its own descendant would close a loop in the hierarchy,
                // so such a pick is dropped. A null parent, drawn one time in four, makes the
                // object a root.
                if (!parent || !parent->IsChildOf(moved)) {
                    moved->SetParent(parent, Pick(0, 1) == 0);
                }
                break;
            }
            case 5:
                // Destroying stops at two objects, so this step does not by itself strip the scene
                // bare. Children go with their parent, so one call can invalidate several handles;
                // Forget has to follow at once because AnyObject picks without checking for dead
                // ones.
                if (objects_.size() > 2) {
                    const size_t index = static_cast<size_t>(Pick(0, static_cast<int>(objects_.size()) - 1));
                    Object::DestroyImmediate(objects_[index]);
                    Forget();
                }
                break;
            case 6:
                // Layers stay within 0 to 4, the same five that the random masks in Compare can
                // name.
                AnyObject()->set_layer(Pick(0, 4));
                break;
            case 7: {
                Ref<Collider2D> collider = AnyCollider();
                if (collider) {
                    collider->set_isTrigger(!collider->get_isTrigger());
                }
                break;
            }
            case 8:
                Reshape(AnyCollider());
                break;
            case 9:
                AddCollider();
                break;
            case 10:
                // These switches are static and outlast this scene, which is why the test resets
                // the project settings between seeds.
                Physics2D::set_queriesHitTriggers(Pick(0, 3) != 0);
                Physics2D::set_queriesStartInColliders(Pick(0, 3) != 0);
                break;
            default:
                Animate(AnyCollider());
                break;
        }
    }

    /// A random query through the engine and through the plain scan; "" when they agree, else what
    /// differs.
    std::string Compare() {
        // Made anew for each comparison, so that it stands for the world after the latest Change.
        const testkit::PlainScan scan = testkit::PlainScan::OfScenes();
        // A drawn mask has five bits, one for each layer in use: 5 is binary 00101 and sees layers
        // 0 and 2, while 0 sees none.
        const int32_t mask = Pick(0, 3) == 0 ? Physics2D::AllLayers : Pick(0, 31);
        float minDepth = -kInf;
        float maxDepth = kInf;
        if (Pick(0, 3) == 0) {
            // Whole limits meet the whole local depths that Pose gives, so colliders can lie
            // exactly on a limit. With minDepth -1 and a width of 0 the range is the single depth
            // -1.
            minDepth = static_cast<float>(Pick(-2, 1));
            maxDepth = minDepth + static_cast<float>(Pick(0, 2));
        }
        const Vector2 a = Point();
        // One time in ten both points are the same, which gives a line without length or a ray
        // without direction.
        const Vector2 b = Pick(0, 9) == 0 ? a : Point();
        std::ostringstream what;
        what.precision(9);
        what << "mask " << mask << " depth [" << minDepth << "," << maxDepth << "] a(" << a.x << "," << a.y
             << ") b(" << b.x << "," << b.y << ") ";
        // Gives an empty text on agreement, so the results of two checks can simply be joined with
        // +. `what` is captured by reference and read at the call, so details that a case adds
        // first, such as the distance, appear in the message.
        const auto differ = [&](const std::string& kind, const std::string& engineSide,
                                const std::string& scanSide) {
            return engineSide == scanSide
                       ? std::string()
                       : what.str() + kind + "\n  engine: " + engineSide + "\n  scan:   " + scanSide;
        };
        switch (Pick(0, 6)) {
            case 0:
            case 1: {
                const Vector2 direction = Pick(0, 12) == 0 ? Vector2::zero : b - a;
                float distance = static_cast<float>(Pick(0, 12));
                if (Pick(0, 4) == 0) {
                    // One ray in five gets an unusual range, half of them unbounded and half
                    // negative; the scan decides what the engine must answer for both.
                    distance = Pick(0, 1) == 0 ? kInf : -1.0f;
                }
                std::array<RaycastHit2D, 8> buffer;
                // The engine is offered just the first `size` places of the buffer. With size 2
                // and five expected hits it must return the scan's first two in order, and with
                // size 0 it must return none.
                const auto size = static_cast<size_t>(Pick(0, 8));
                const int32_t count = Physics2D::RaycastNonAlloc(a, direction, std::span(buffer.data(), size),
                                                                 distance, mask, minDepth, maxDepth);
                const std::vector<RaycastHit2D> expected =
                    scan.RaycastAll(a, direction, distance, mask, minDepth, maxDepth);
                const std::vector<RaycastHit2D> got(buffer.begin(), buffer.begin() + count);
                what << "dir(" << direction.x << "," << direction.y << ") dist " << distance;
                return differ("RaycastNonAlloc[" + std::to_string(size) + "]", Describe(got, got.size()),
                              Describe(expected, size));
            }
            case 2: {
                const Vector2 direction = b - a;
                const std::vector<RaycastHit2D> got =
                    Physics2D::RaycastAll(a, direction, kInf, mask, minDepth, maxDepth);
                // The single Raycast must equal the first entry of the scan's list. When that list
                // is empty there is no entry 0 to read, so the expected text is that of a default
                // hit.
                return differ("RaycastAll", Describe(got, got.size()),
                              Describe(scan.RaycastAll(a, direction, kInf, mask, minDepth, maxDepth),
                                       SIZE_MAX)) +
                       differ(
                           "Raycast",
                           Describe(Physics2D::Raycast(a, direction, kInf, mask, minDepth, maxDepth)),
                           Describe(scan.RaycastAll(a, direction, kInf, mask, minDepth, maxDepth), 1).empty()
                               ? Describe(RaycastHit2D())
                               : Describe(scan.RaycastAll(a, direction, kInf, mask, minDepth, maxDepth)[0]));
            }
            case 3: {
                std::array<RaycastHit2D, 8> buffer;
                const auto size = static_cast<size_t>(Pick(1, 8));
                const int32_t count = Physics2D::LinecastNonAlloc(a, b, std::span(buffer.data(), size), mask,
                                                                  minDepth, maxDepth);
                const std::vector<RaycastHit2D> got(buffer.begin(), buffer.begin() + count);
                const std::vector<RaycastHit2D> expected = scan.LinecastAll(a, b, mask, minDepth, maxDepth);
                return differ("LinecastNonAlloc[" + std::to_string(size) + "]", Describe(got, got.size()),
                              Describe(expected, size)) +
                       differ("Linecast", Describe(Physics2D::Linecast(a, b, mask, minDepth, maxDepth)),
                              expected.empty() ? Describe(RaycastHit2D()) : Describe(expected[0]));
            }
            case 4:
                // The overlap queries return one collider, so where several cover the point the
                // engine must also choose the same one as the scan.
                return differ("OverlapPoint",
                              DescribeCollider(Physics2D::OverlapPoint(a, mask, minDepth, maxDepth)),
                              DescribeCollider(scan.OverlapPoint(a, mask, minDepth, maxDepth)));
            case 5: {
                const Vector2 size(Size(), Size());
                const auto angle = static_cast<float>(Pick(0, 7) * 45);
                what << "size(" << size.x << "," << size.y << ") angle " << angle;
                return differ(
                    "OverlapBox",
                    DescribeCollider(Physics2D::OverlapBox(a, size, angle, mask, minDepth, maxDepth)),
                    DescribeCollider(scan.OverlapBox(a, size, angle, mask, minDepth, maxDepth)));
            }
            default: {
                // One radius in six is negative. The others are half of a Size, so they can be 0
                // as well.
                const float radius = Pick(0, 5) == 0 ? -1.0f : Size() * 0.5f;
                what << "radius " << radius;
                return differ("OverlapCircle",
                              DescribeCollider(Physics2D::OverlapCircle(a, radius, mask, minDepth, maxDepth)),
                              DescribeCollider(scan.OverlapCircle(a, radius, mask, minDepth, maxDepth)));
            }
        }
    }

private:
    // Both ends are included and `low` must not be above `high`. Each call moves the shared
    // generator on, so adding, removing or reordering a draw changes everything a seed produces
    // afterwards.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    /// Coordinates on a half-unit lattice most of the time (edges, corners and cell borders get met
    /// exactly), else anywhere; rarely at the far end of the floats.
    float Coordinate() {
        if (Pick(0, 200) == 0) {
            // Near the largest finite float: the difference between two such points of opposite
            // sign overflows to infinity, so directions made from them can be infinite too.
            return Pick(0, 1) == 0 ? 3.4e38f : -3.4e38f;
        }
        const float unit = std::uniform_real_distribution<float>(-spread_, spread_)(random_);
        // Two in three are rounded to halves: 1.3 doubles to 2.6, rounds to 3 and becomes 1.5.
        return Pick(0, 2) == 0 ? unit : std::round(unit * 2.0f) / 2.0f;
    }
    Vector2 Point() { return Vector2(Coordinate(), Coordinate()); }
    // Apart from the rare huge value, gives 0 to 4 in steps of a half, with a quarter added one
    // time in three. Zero is a possible result, so boxes without width and circles without radius
    // occur; negative values do not.
    float Size() {
        if (Pick(0, 60) == 0) {
            return 1e6f;
        }
        return static_cast<float>(Pick(0, 8)) * 0.5f + (Pick(0, 2) == 0 ? 0.25f : 0.0f);
    }

    void Pose(const Ref<Transform>& transform) {
        // Children stay within a quarter of the scene's spread, 1.5 units for a spread of 6, so
        // that they remain near their parent.
        const float spread = transform->get_parent() ? spread_ / 4.0f : spread_;
        transform->set_localPosition(
            Vector3(std::round(std::uniform_real_distribution<float>(-spread, spread)(random_) * 2.0f) / 2.0f,
                    std::round(std::uniform_real_distribution<float>(-spread, spread)(random_) * 2.0f) / 2.0f,
                    static_cast<float>(Pick(-2, 2))));
        // Half a turn about the vertical axis mirrors the outline in x and also flips the depths
        // of the children.
        const float yaw = Pick(0, 4) == 0 ? 180.0f : 0.0f;
        // The turn is a multiple of 45 degrees, and half the time 10 more, so outlines along the
        // axes, on the diagonals and at neither are all met.
        transform->set_localRotation(
            Quaternion::Euler(0.0f, yaw, static_cast<float>(Pick(0, 7) * 45 + Pick(0, 1) * 10)));
        // Three of the seven entries are 1, so about three scales in seven leave that axis alone.
        // -1 mirrors it and 0 squashes it flat, for the children as well; x and y are drawn
        // separately.
        const float scales[] = {1.0f, 1.0f, 1.0f, 2.0f, 0.5f, -1.0f, 0.0f};
        transform->set_localScale(Vector3(scales[Pick(0, 6)], scales[Pick(0, 6)], 1.0f));
    }

    void AddCollider() {
        Ref<GameObject> object = GameObject::Create("Collider");
        if (Pick(0, 3) != 0) {
            // The new object is not yet in objects_, so it cannot be picked as its own parent.
            // Objects of earlier colliders can be, which lets the nesting grow deeper than the
            // first parents.
            object->get_transform()->SetParent(AnyObject()->get_transform(), false);
        }
        Pose(object->get_transform());
        object->set_layer(Pick(0, 4));
        Ref<Collider2D> collider;
        switch (Pick(0, 3)) {
            case 0:
            case 1: {
                auto box = object->AddComponent<BoxCollider2D>();
                box->set_size(Vector2(Size(), Size()));
                collider = box;
                break;
            }
            case 2: {
                auto circle = object->AddComponent<CircleCollider2D>();
                // One time in ten 1 is taken off, which makes most small radii negative: a Size of
                // 1 gives 0.5 - 1 = -0.5.
                circle->set_radius(Size() * 0.5f - (Pick(0, 9) == 0 ? 1.0f : 0.0f));
                collider = circle;
                break;
            }
            default: {
                auto edge = object->AddComponent<EdgeCollider2D>();
                std::vector<Vector2> points;
                for (int i = Pick(2, 5); i > 0; --i) {
                    // Taking 2 off moves the usual range of Size to -2 up to 2.25, so the points
                    // fall on both sides of the object's origin. Points may coincide.
                    points.push_back(Vector2(Size() - 2.0f, Size() - 2.0f));
                }
                edge->set_points(points);
                collider = edge;
                break;
            }
        }
        collider->set_offset(Pick(0, 2) == 0 ? Vector2(Size() - 2.0f, Size() - 2.0f) : Vector2::zero);
        collider->set_isTrigger(Pick(0, 4) == 0);
        if (Pick(0, 8) == 0) {
            collider->set_enabled(false);
        }
        objects_.push_back(object);
        colliders_.push_back(collider);
    }

    void Reshape(const Ref<Collider2D>& collider) {
        if (!collider) {
            return;
        }
        if (auto box = collider.As<BoxCollider2D>()) {
            box->set_size(Vector2(Size(), Size()));
        } else if (auto circle = collider.As<CircleCollider2D>()) {
            circle->set_radius(Size() * 0.5f);
        } else if (auto edge = collider.As<EdgeCollider2D>()) {
            edge->set_points({Vector2(Size(), 0.0f), Vector2(0.0f, Size()), Vector2(-Size(), -Size())});
        }
        if (Pick(0, 1) == 0) {
            collider->set_offset(Vector2(Size() - 2.0f, 0.0f));
        }
    }

    /// Writes a field in place, as an animated property does.
    void Animate(const Ref<Collider2D>& collider) {
        if (!collider) {
            return;
        }
        if (Pick(0, 3) == 0) {
            FieldBinder::Bind(collider->GetType(), "isTrigger")->SetBool(*collider, Pick(0, 1) == 0);
            return;
        }
        // Each kind gets a path that its type has: "radius" for circles, a side of "size" for
        // boxes, and for edges the offset that all colliders share.
        const char* path = collider.As<CircleCollider2D>() ? "radius"
                           : collider.As<BoxCollider2D>()  ? (Pick(0, 1) == 0 ? "size.x" : "size.y")
                                                           : "offset.y";
        const std::optional<FieldBinding> field = FieldBinder::Bind(collider->GetType(), path);
        // A fatal assertion in a helper leaves just this helper: the failure is recorded and the
        // missing binding is not used, but the calling test runs on.
        ASSERT_TRUE(field.has_value()) << path;
        field->SetFloat(*collider, Size());
    }

    Ref<GameObject> AnyObject() {
        // Needs a non-empty list of live handles. The constructor makes at least one parent, and
        // Forget restores both conditions after a destruction.
        return objects_[static_cast<size_t>(Pick(0, static_cast<int>(objects_.size()) - 1))];
    }
    Ref<Collider2D> AnyCollider() {
        // Colliders can die with their objects, so dead handles go first. The result is null when
        // none are left, and callers must check for that.
        Forget();
        if (colliders_.empty()) {
            return Ref<Collider2D>();
        }
        return colliders_[static_cast<size_t>(Pick(0, static_cast<int>(colliders_.size()) - 1))];
    }
    /// Drops handles of destroyed objects.
    void Forget() {
        std::erase_if(objects_, [](const Ref<GameObject>& object) { return !object; });
        std::erase_if(colliders_, [](const Ref<Collider2D>& collider) { return !collider; });
        if (objects_.empty()) {
            // Keeps objects_ from ever being empty, since AnyObject would otherwise draw from 0 to
            // -1.
            objects_.push_back(GameObject::Create("Parent"));
        }
    }

    std::mt19937 random_;
    float spread_ = 6.0f;
    std::vector<Ref<GameObject>> objects_;
    std::vector<Ref<Collider2D>> colliders_;
};

TEST_F(QueryDifferentialTest, RandomScenesGiveThePlainScansHitsInItsOrder) {
    constexpr uint32_t kScenes = 1000;
    constexpr int kRounds = 4;
    constexpr int kQueries = 12;
    for (uint32_t seed = 1; seed <= kScenes; ++seed) {
        {
            // The inner block ends the scene's life, and with it its handles, before the objects
            // themselves are destroyed below.
            RandomScene scene(seed);
            for (int round = 0; round < kRounds; ++round) {
                for (int query = 0; query < kQueries; ++query) {
                    const std::string difference = scene.Compare();
                    // Compares four rounds of twelve queries per scene, 48,000 in all, and stops
                    // at the first difference. Three changes follow each round, so several queries
                    // share one state of the world before it moves on.
                    ASSERT_EQ(difference, "")
                        << "scene " << seed << ", round " << round << ", query " << query;
                }
                for (int change = 0; change < 3; ++change) {
                    scene.Change();
                }
            }
        }
        for (const Ref<GameObject>& root : SceneList::get_activeScene().GetRootGameObjects()) {
            // Objects left behind would still be found by the next seed's queries, which would
            // then no longer depend on that seed alone.
            Object::DestroyImmediate(root);
        }
        ProjectSettings::Reset();
    }
}

TEST_F(QueryDifferentialTest, RaysGrazingCornersAndEndingOnThemFindThePlainScansHits) {
    // Boxes off the lattice near the origin and across cell borders, where the boxes' margins are
    // thinnest; rays and lines aimed at their corners pass within rounding of them, so every box test
    // along the way must let through whatever the exact cast would hit.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> offset(-0.45f, 0.45f);
    std::uniform_real_distribution<float> around(-12.0f, 12.0f);
    struct Corner {
        float x;
        float y;
    };
    std::vector<Corner> corners;
    for (int i = 0; i < 24; ++i) {
        // Sides run from 0.3 to 1.65.
        const Vector2 size(0.3f + std::fabs(offset(random)) * 3.0f, 0.3f + std::fabs(offset(random)) * 3.0f);
        // Six columns 3.7 apart and four rows 4.1 apart: box 8 stands in column 2, row 1, near
        // (-1.6, -2.9). Shifts of at most 0.45 leave centers in a row at least 2.8 apart, more
        // than the widest box, so boxes never overlap.
        const Vector3 center(static_cast<float>(i % 6) * 3.7f - 9.0f + offset(random),
                             static_cast<float>(i / 6) * 4.1f - 7.0f + offset(random), 0.0f);
        testkit::PlacedBox("Box" + std::to_string(i), center, size);
        for (const float sx : {-0.5f, 0.5f}) {
            for (const float sy : {-0.5f, 0.5f}) {
                corners.push_back({center.x + sx * size.x, center.y + sy * size.y});
            }
        }
    }
    // One scan serves the whole test because nothing moves after this point.
    const testkit::PlainScan scan = testkit::PlainScan::OfScenes();
    for (const Corner& corner : corners) {
        for (int ray = 0; ray < 60; ++ray) {
            // Some from far off: a long line's end is where rounding of its range matters most.
            const float reach = ray % 5 == 4 ? 150.0f : 1.0f;
            const Vector2 from(corner.x + around(random) * reach, corner.y + around(random) * reach);
            Vector2 to(corner.x, corner.y);
            // Moves the target by a single float step: remainders 1 and 5 of ray / 8 shift x up
            // and down, 2 and 6 do the same to y, and the rest aim at the computed corner itself.
            if (ray % 4 == 1) {
                to.x = std::nextafter(to.x, ray % 8 == 1 ? kInf : -kInf);
            } else if (ray % 4 == 2) {
                to.y = std::nextafter(to.y, ray % 8 == 2 ? kInf : -kInf);
            }
            const Vector2 direction = to - from;
            // Every third ray runs on past the corner without limit; the others end at it, as
            // nearly as a float length allows, so rounding decides whether they reach it.
            const float distance = ray % 3 == 0 ? kInf : direction.get_magnitude();
            std::array<RaycastHit2D, 8> buffer;
            const int32_t count = Physics2D::RaycastNonAlloc(from, direction, buffer, distance);
            EXPECT_EQ(Describe(std::vector<RaycastHit2D>(buffer.begin(), buffer.begin() + count), 8),
                      Describe(scan.RaycastAll(from, direction, distance), 8))
                << "ray from (" << from.x << "," << from.y << ") to (" << to.x << "," << to.y << ")";
            const int32_t lines = Physics2D::LinecastNonAlloc(from, to, buffer);
            EXPECT_EQ(Describe(std::vector<RaycastHit2D>(buffer.begin(), buffer.begin() + lines), 8),
                      Describe(scan.LinecastAll(from, to), 8))
                << "line from (" << from.x << "," << from.y << ") to (" << to.x << "," << to.y << ")";
        }
    }
}

TEST_F(QueryDifferentialTest, CollidersOnLayersAQueryLeavesOutAreFoundWhereTheyAreByTheNextThatSees) {
    // Queries rebuild only the moved outlines on layers they may hit: the others wait, stale, for a
    // query that sees their layer, which must find them where they are now, on the layer they are on now.
    const auto a = testkit::PlacedBox("A", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f}, 3);
    const auto b = testkit::PlacedCircle("B", {0.0f, 3.0f, 0.0f}, 0.5f, 5);
    struct Step {
        const char* what;
        Ref<Collider2D> collider;
        float x;
        int32_t layer;
    };
    // The steps build on one another and their order matters: each starts from where the previous
    // ones left both colliders. In the third, A comes to x 30 on layer 5, so the mask for layer 3
    // must find nothing there and the mask for layer 5 must find A.
    const Step steps[] = {
        {"A moves", a, 10.0f, 3},
        {"A moves again", a, 20.0f, 3},
        {"A moves onto B's layer", a, 30.0f, 5},
        {"A goes back to its layer in place", a, 30.0f, 3},
        {"B moves", b, 10.0f, 5},
        {"B moves onto A's layer", b, 20.0f, 3},
        {"B moves onto a layer no query names", b, 0.0f, 7},
    };
    // Layer 7 is in none of the first three masks, so after the last step B is seen by AllLayers
    // alone.
    const int32_t masks[] = {1 << 3, 1 << 5, (1 << 3) | (1 << 5), Physics2D::AllLayers};
    const float places[] = {0.0f, 10.0f, 20.0f, 30.0f};
    for (const Step& step : steps) {
        Transform* transform = step.collider->get_transform().Get();
        // Keeps the height, so A stays at y 0 and B at y 3, the two heights the point queries
        // below use.
        transform->set_position(Vector3(step.x, transform->get_position().y, 0.0f));
        step.collider->get_gameObject()->set_layer(step.layer);
        // Each mask in turn, so that the ones after the first meet what the first left stale.
        for (const int32_t mask : masks) {
            const testkit::PlainScan scan = testkit::PlainScan::OfScenes();
            for (const float place : places) {
                const Vector2 from(place, -5.0f);
                const Vector2 up(0.0f, 1.0f);
                std::array<RaycastHit2D, 8> buffer;
                // From y -5 a range of 20 reaches y 15, so one ray crosses both colliders when
                // they share an x.
                const int32_t count = Physics2D::RaycastNonAlloc(from, up, buffer, 20.0f, mask);
                EXPECT_EQ(Describe(std::vector<RaycastHit2D>(buffer.begin(), buffer.begin() + count), 8),
                          Describe(scan.RaycastAll(from, up, 20.0f, mask), 8))
                    << step.what << ", mask " << mask << ", ray at x " << place;
                for (const float y : {0.0f, 3.0f}) {
                    const Vector2 point(place, y);
                    EXPECT_EQ(DescribeCollider(Physics2D::OverlapPoint(point, mask)),
                              DescribeCollider(scan.OverlapPoint(point, mask)))
                        << step.what << ", mask " << mask << ", point (" << place << "," << y << ")";
                }
            }
        }
    }
}

TEST_F(QueryDifferentialTest, CachedOutlinesFollowTheirParents) {
    const Ref<GameObject> parent = testkit::PlacedObject("Parent", {0, 0, 0});
    const Ref<BoxCollider2D> child = testkit::PlacedBox("Child", {0, 0, 0}, {1, 1});
    child->get_transform()->SetParent(parent->get_transform(), false);
    const Ref<GameObject> mover = testkit::PlacedObject("Mover", {0, 0, 0});
    const Ref<BoxCollider2D> adopted = testkit::PlacedBox("Adopted", {0, 0, 0}, {1, 1});
    // Both boxes cover the origin here, and the child is the one expected. Asking before anything
    // moves also gives the engine the chance to keep outlines that the moves below must make
    // stale.
    ASSERT_EQ(Physics2D::OverlapPoint({0, 0}), child);

    // The parent moves: the child's outline goes with it.
    parent->get_transform()->set_position({10, 0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({10, 0}), child);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), adopted);
    // A turn and a scale of a grandparent reach a grandchild.
    const Ref<GameObject> top = testkit::PlacedObject("Top", {0, 0, 0});
    // True keeps the world position, so the parent stays at x 10 under its new parent until the
    // scale below.
    parent->get_transform()->SetParent(top->get_transform(), true);
    top->get_transform()->set_localScale({2, 1, 1});
    const RaycastHit2D hit = Physics2D::Raycast({30, 0}, {-1, 0});
    EXPECT_EQ(hit.get_collider(), child);
    // The doubled x scale puts the child's center at 20 and its half width at 1, so a ray coming
    // from the right meets its face at 21.
    EXPECT_FLOAT_EQ(hit.get_point().x, 21);

    // Re-parented under a parent that moved already, the collider is found where it lands.
    mover->get_transform()->set_position({0, 40, 0});
    // False keeps the local position, so the box jumps from the origin to its new parent's place
    // at (0, 40).
    adopted->get_transform()->SetParent(mover->get_transform(), false);
    EXPECT_FALSE(Physics2D::OverlapPoint({0, 0}));
    EXPECT_EQ(Physics2D::OverlapPoint({0, 40}), adopted);
    mover->get_transform()->set_localEulerAngles({0, 0, 90});
    // Under a parent turned by 90 degrees, local (3, 0) points up, which puts the box at (0, 40 +
    // 3).
    adopted->get_transform()->set_localPosition({3, 0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({0, 43}), adopted);
}

TEST_F(QueryDifferentialTest, AnimatedFieldsCountForTheNextQuery) {
    const Ref<CircleCollider2D> circle = testkit::PlacedCircle("Circle", {0, 0, 0}, 0.5f);
    const Ref<BoxCollider2D> box = testkit::PlacedBox("Box", {20, 0, 0}, {1, 1});
    // Asked before the writes, so that the later answers cannot come from a first look at the
    // changed fields.
    ASSERT_FALSE(Physics2D::OverlapPoint({3, 0}));
    FieldBinder::Bind(circle->GetType(), "radius")->SetFloat(*circle, 4.0f);
    EXPECT_EQ(Physics2D::OverlapPoint({3, 0}), circle);
    // A width of 9 around x 20 covers 15.5 to 24.5, so x 24 now lies inside; with the old width of
    // 1 the box ended at 20.5.
    FieldBinder::Bind(box->GetType(), "size.x")->SetFloat(*box, 9.0f);
    EXPECT_EQ(Physics2D::OverlapPoint({24, 0}), box);
    // The box now covers y 4.5 to 5.5, so its old center must be empty as well as the new one
    // filled.
    FieldBinder::Bind(box->GetType(), "offset.y")->SetFloat(*box, 5.0f);
    EXPECT_EQ(Physics2D::OverlapPoint({20, 5}), box);
    EXPECT_FALSE(Physics2D::OverlapPoint({20, 0}));
}

}  // namespace
}  // namespace engine
