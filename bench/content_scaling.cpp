// Outside input that must scale linearly: a content object with many keys, a project with many tags.
// Each figure is the cost per key (tag) at 200,000 against 20,000: 10x the input, at most about 12x the
// time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Figure.h"
#include "engine/object/ProjectSettings.h"
#include "engine/scene/ContentDocument.h"

namespace {

using benchkit::Candidate;
using benchkit::FigureSides;
using benchkit::Goal;

// Measures whether parsing a wide JSON object and declaring project tags cost the same per item as
// the input grows. Each figure pairs a large and a small candidate of the same work. `items`
// carries the input size, so the two sides compare per key or per tag and not per run.
constexpr int32_t kSmall = 20000;
constexpr int32_t kLarge = 200000;

// The first key has no comma before it, so there is no trailing one: two keys give "key0": 0 and
// "key1": 1 inside the braces.
std::string WideObject(int32_t keys) {
    std::string text = "{\n";
    for (int32_t i = 0; i < keys; ++i) {
        text += (i == 0 ? "  \"key" : ",\n  \"key") + std::to_string(i) + "\": " + std::to_string(i);
    }
    return text + "\n}\n";
}

Candidate ParsesKeys(int32_t keys) {
    // Built once, outside the timed loop. The lambda shares ownership, so the text outlives this
    // function.
    auto text = std::make_shared<std::string>(WideObject(keys));
    Candidate candidate;
    candidate.run = [text](int64_t reps) {
        for (int64_t i = 0; i < reps; ++i) {
            benchmark::DoNotOptimize(engine::ContentDocument::Parse(*text, "wide.json"));
        }
    };
    candidate.items = keys;
    return candidate;
}

Candidate DeclaresTags(int32_t count) {
    auto tags = std::make_shared<std::vector<std::string>>();
    for (int32_t i = 0; i < count; ++i) {
        tags->push_back("Tag" + std::to_string(i));
    }
    Candidate candidate;
    candidate.run = [tags](int64_t reps) {
        for (int64_t i = 0; i < reps; ++i) {
            engine::ProjectSettings::set_tags(*tags);
        }
    };
    // The tags are static engine state, so they are reset and do not leak into other figures.
    candidate.finish = [] { engine::ProjectSettings::Reset(); };
    candidate.items = count;
    return candidate;
}

void RegisterFigures() {
    benchkit::Figure::Register("Content object parse per key, 200,000 keys vs 20,000", Goal::RatioAtMost(1.2),
                               [] {
                                   return FigureSides{ParsesKeys(kLarge), ParsesKeys(kSmall)};
                               });
    benchkit::Figure::Register("Project tags declared per tag, 200,000 tags vs 20,000",
                               Goal::RatioAtMost(1.2), [] {
                                   return FigureSides{DeclaresTags(kLarge), DeclaresTags(kSmall)};
                               });
}

// The comma expression runs the registration during static initialisation and then yields true for
// the constant.
[[maybe_unused]] const bool registered = (RegisterFigures(), true);

}  // namespace
