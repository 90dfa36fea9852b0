// The game's JSON model: text parsing against nlohmann-json and json-c on the same bytes, heap use per
// input byte, and the binary form against the text form of the same tree.
#include <benchmark/benchmark.h>
#include <json-c/json.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/Figure.h"
#include "engine/base/BinaryReader.h"
#include "engine/base/BinaryWriter.h"
#include "engine/base/MemoryStream.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonObject.h"
#include "game/data/JsonText.h"

namespace {

using benchkit::Candidate;
using benchkit::FigureSides;
using benchkit::Goal;
using benchkit::Metric;
using game::JsonNodePtr;

constexpr const char* kInputNames[] = {"the content corpus", "a 1 MB indented save file",
                                       "a 1 MB compact event file", "a 10 MB compact event file"};

/// One input: its name, its files' texts and whether its text form is indented.
struct Input {
    std::string name;
    std::vector<std::string> texts;
    bool indented = false;

    size_t get_bytes() const {
        size_t total = 0;
        for (const std::string& text : texts) {
            total += text.size();
        }
        return total;
    }
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// Every JSON file the game ships.
Input ContentCorpus() {
    Input input{kInputNames[0], {}, true};
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CONTENT_DIR)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        input.texts.push_back(ReadFile(path));
    }
    return input;
}

/// A save file of about `bytes`, as the game writes it: indented, every leaf a quoted text.
Input SaveFile(size_t bytes) {
    auto root = game::JsonObject::New();
    root->Add("version", game::JsonText::New("7"));
    auto slots = game::JsonArray::New();
    root->Add("slots", slots);
    // The first batch's text tells how many batches make up the size.
    size_t batches = 1;
    for (int32_t slot = 0; static_cast<size_t>(slot) < batches; ++slot) {
        for (int32_t batch = 0; batch < 16; ++batch) {
            auto entry = game::JsonObject::New();
            entry->Add("name", game::JsonText::New("Player " + std::to_string(slot * 16 + batch)));
            entry->Add("level", game::JsonText::FromInt(slot % 40 + 1));
            entry->Add("coins", game::JsonText::FromInt(slot * 137 + batch));
            entry->Add("playTime", game::JsonText::FromDouble(slot * 61.25 + batch * 0.5));
            entry->Add("tutorialDone", game::JsonText::FromBool(slot % 3 == 0));
            auto position = game::JsonObject::New();
            position->Add("x", game::JsonText::FromFloat(static_cast<float>(slot) * 1.5f));
            position->Add("y", game::JsonText::FromFloat(static_cast<float>(batch) * 0.25f));
            entry->Add("position", position);
            auto items = game::JsonArray::New();
            for (int32_t item = 0; item < 6; ++item) {
                auto owned = game::JsonObject::New();
                owned->Add("id", game::JsonText::New("item_" + std::to_string((slot + item) % 97)));
                owned->Add("count", game::JsonText::FromInt(item + 1));
                items->Add(owned);
            }
            entry->Add("items", items);
            slots->Add(entry);
        }
        if (slot == 0) {
            batches = bytes / root->ToString("").size() + 1;
        }
    }
    return Input{kInputNames[1], {root->ToString("")}, true};
}

/// A compact file of analytics events of about `bytes`, numbers and booleans bare.
Input EventFile(size_t bytes, std::string name) {
    std::string text = "[";
    for (int64_t i = 0; text.size() < bytes; ++i) {
        if (i > 0) {
            text += ',';
        }
        text += "{\"event\":\"level_complete\",\"ts\":" + std::to_string(1700000000000 + i * 1237) +
                ",\"session\":\"5f0c2a9e-" + std::to_string(10000 + i % 9000) +
                "\",\"props\":{\"level\":" + std::to_string(i % 60) +
                ",\"score\":" + std::to_string(i * 7 % 10000) + ".25,\"stars\":" + std::to_string(i % 4) +
                ",\"first\":" + (i % 5 == 0 ? "true" : "false") + ",\"mode\":\"story\"}}";
    }
    text += ']';
    return Input{std::move(name), {text}, false};
}

const std::vector<Input>& Inputs() {
    static const std::vector<Input> inputs = [] {
        std::vector<Input> made;
        made.push_back(ContentCorpus());
        made.push_back(SaveFile(1 << 20));
        made.push_back(EventFile(1 << 20, kInputNames[2]));
        made.push_back(EventFile(10 << 20, kInputNames[3]));
        return made;
    }();
    return inputs;
}

/// Frees go straight to the allocator's ordinary lists (no fast lists), so tidying up after one batch's
/// frees is not left to the next batch's first large allocation, whichever candidate that is.
[[maybe_unused]] const bool noFastLists = mallopt(M_MXFAST, 0) == 1;

/// Freed memory stays with the process between batches (no trimming of the heap's top), so a batch does
/// not time the kernel faulting back in pages that the previous batch's frees gave away.
[[maybe_unused]] const bool noTrimming =
    mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1 && mallopt(M_TOP_PAD, 64 << 20) == 1;

/// Parses every text of `input` with `parse`, keeping the results until `finish` (so freeing them is
/// not timed).
template <typename Result>
Candidate Parses(const Input& input, std::function<Result(const std::string&)> parse,
                 std::function<void(Result&)> release = {}) {
    auto kept = std::make_shared<std::vector<Result>>();
    Candidate candidate;
    candidate.run = [&input, parse, kept](int64_t reps) {
        for (int64_t i = 0; i < reps; ++i) {
            for (const std::string& text : input.texts) {
                kept->push_back(parse(text));
            }
        }
    };
    candidate.finish = [kept, release] {
        if (release) {
            for (Result& result : *kept) {
                release(result);
            }
        }
        kept->clear();
    };
    candidate.items = static_cast<double>(input.get_bytes());
    return candidate;
}

Candidate OurParse(const Input& input) {
    return Parses<JsonNodePtr>(input, [](const std::string& text) { return game::JsonNode::Parse(text); });
}

Candidate NlohmannParse(const Input& input) {
    return Parses<nlohmann::json>(input, [](const std::string& text) { return nlohmann::json::parse(text); });
}

Candidate JsonCParse(const Input& input) {
    return Parses<json_object*>(
        input, [](const std::string& text) { return json_tokener_parse(text.c_str()); },
        [](json_object*& object) {
            json_object_put(object);
            object = nullptr;
        });
}

/// The trees of `input`, and their binary forms.
struct Trees {
    std::vector<JsonNodePtr> trees;
    std::vector<std::vector<uint8_t>> binary;

    explicit Trees(const Input& input) {
        for (const std::string& text : input.texts) {
            JsonNodePtr tree = game::JsonNode::Parse(text);
            engine::MemoryStream stream;
            tree->SaveToStream(stream);
            binary.push_back(stream.ToArray());
            trees.push_back(std::move(tree));
        }
    }
};

Candidate BinaryDecodes(const Input& input) {
    auto trees = std::make_shared<Trees>(input);
    auto streams = std::make_shared<std::vector<std::unique_ptr<engine::MemoryStream>>>();
    for (const auto& bytes : trees->binary) {
        streams->push_back(std::make_unique<engine::MemoryStream>(bytes, false));
    }
    auto kept = std::make_shared<std::vector<JsonNodePtr>>();
    Candidate candidate;
    candidate.run = [streams, kept](int64_t reps) {
        for (int64_t i = 0; i < reps; ++i) {
            for (const auto& stream : *streams) {
                stream->set_Position(0);
                engine::BinaryReader reader(*stream);
                kept->push_back(game::JsonNode::Deserialize(reader));
            }
        }
    };
    candidate.finish = [kept] { kept->clear(); };
    candidate.items = static_cast<double>(input.get_bytes());
    return candidate;
}

Candidate BinaryEncodes(const Input& input) {
    auto trees = std::make_shared<Trees>(input);
    Candidate candidate;
    candidate.run = [trees](int64_t reps) {
        for (int64_t i = 0; i < reps; ++i) {
            for (const JsonNodePtr& tree : trees->trees) {
                engine::MemoryStream stream;
                engine::BinaryWriter writer(stream);
                tree->Serialize(writer);
                benchmark::DoNotOptimize(stream.get_Length());
            }
        }
    };
    candidate.items = static_cast<double>(input.get_bytes());
    return candidate;
}

/// One write of each tree of `input` by `write`, every batch on trees parsed just before it (untimed), so
/// no write finds what an earlier one left in the tree.
Candidate WritesOfFreshTrees(const Input& input, std::function<void(const JsonNodePtr&)> write) {
    auto trees = std::make_shared<std::vector<JsonNodePtr>>();
    Candidate candidate;
    candidate.prepare = [&input, trees] {
        trees->clear();
        for (const std::string& text : input.texts) {
            trees->push_back(game::JsonNode::Parse(text));
        }
    };
    candidate.run = [trees, write](int64_t) {
        for (const JsonNodePtr& tree : *trees) {
            write(tree);
        }
    };
    candidate.items = static_cast<double>(input.get_bytes());
    candidate.singleShot = true;
    return candidate;
}

/// Binary writes of trees never written before: every leaf chooses its encoding.
Candidate FirstEncodes(const Input& input) {
    return WritesOfFreshTrees(input, [](const JsonNodePtr& tree) {
        engine::MemoryStream stream;
        engine::BinaryWriter writer(stream);
        tree->Serialize(writer);
        benchmark::DoNotOptimize(stream.get_Length());
    });
}

/// Text writes of trees never written before, the reference of first binary writes.
Candidate FirstTextWrites(const Input& input) {
    const bool indented = input.indented;
    return WritesOfFreshTrees(input, [indented](const JsonNodePtr& tree) {
        benchmark::DoNotOptimize(indented ? tree->ToString("") : tree->ToString());
    });
}

Candidate TextWrites(const Input& input) {
    auto trees = std::make_shared<Trees>(input);
    const bool indented = input.indented;
    Candidate candidate;
    candidate.run = [trees, indented](int64_t reps) {
        for (int64_t i = 0; i < reps; ++i) {
            for (const JsonNodePtr& tree : trees->trees) {
                benchmark::DoNotOptimize(indented ? tree->ToString("") : tree->ToString());
            }
        }
    };
    candidate.items = static_cast<double>(input.get_bytes());
    return candidate;
}

/// Our text parse of one input alone (range(0) indexes the inputs), for profiling; results are freed
/// outside the timed part.
void BM_TextParse(benchmark::State& state) {
    const Input& input = Inputs()[static_cast<size_t>(state.range(0))];
    std::vector<JsonNodePtr> kept;
    for (auto _ : state) {
        for (const std::string& text : input.texts) {
            kept.push_back(game::JsonNode::Parse(text));
        }
        if (kept.size() >= 64) {
            state.PauseTiming();
            kept.clear();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.get_bytes()));
}
BENCHMARK(BM_TextParse)->DenseRange(0, 3);

void RegisterFigures() {
    for (size_t i = 0; i < 4; ++i) {
        const auto input = [i]() -> const Input& { return Inputs()[i]; };
        const std::string name = kInputNames[i];
        benchkit::Figure::Register("JSON text parse vs nlohmann-json, " + name, Goal::SpeedupAtLeast(1.5),
                                   [input] {
                                       return FigureSides{OurParse(input()), NlohmannParse(input())};
                                   });
        benchkit::Figure::Register("JSON text parse vs json-c, " + name, Goal::SpeedupAtLeast(1.5), [input] {
            return FigureSides{OurParse(input()), JsonCParse(input())};
        });
        benchkit::Figure::Register("JSON heap bytes per input byte vs nlohmann-json, " + name,
                                   Metric::HeapBytes, Goal::RatioAtMost(1.0), [input] {
                                       return FigureSides{OurParse(input()), NlohmannParse(input())};
                                   });
        benchkit::Figure::Register("JSON binary decode vs text parse, " + name, Goal::SpeedupAtLeast(3.0),
                                   [input] {
                                       return FigureSides{BinaryDecodes(input()), OurParse(input())};
                                   });
        benchkit::Figure::Register("JSON binary encode vs text write, " + name, Goal::SpeedupAtLeast(2.0),
                                   [input] {
                                       return FigureSides{BinaryEncodes(input()), TextWrites(input())};
                                   });
        benchkit::Figure::Register("JSON binary first encode vs text write, " + name,
                                   Goal::SpeedupAtLeast(2.0), [input] {
                                       return FigureSides{FirstEncodes(input()), FirstTextWrites(input())};
                                   });
    }
}

/// One candidate of the binary-form figures alone on one input, for profiling.
void RegisterProfiles() {
    const auto add = [](const std::string& name, Candidate (*make)(const Input&)) {
        for (size_t i = 0; i < 4; ++i) {
            benchmark::RegisterBenchmark(
                ("BM_Json" + name + "/" + std::to_string(i)).c_str(), [i, make](benchmark::State& state) {
                    Candidate candidate = make(Inputs()[i]);
                    for (auto _ : state) {
                        if (candidate.prepare) {
                            state.PauseTiming();
                            candidate.prepare();
                            state.ResumeTiming();
                        }
                        candidate.run(1);
                        state.PauseTiming();
                        if (candidate.finish) {
                            candidate.finish();
                        }
                        state.ResumeTiming();
                    }
                    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(candidate.items));
                });
        }
    };
    add("Decode", BinaryDecodes);
    add("FirstEncode", FirstEncodes);
    add("Encode", BinaryEncodes);
    add("Parse", OurParse);
    add("Write", TextWrites);
    add("FirstWrite", FirstTextWrites);
}

[[maybe_unused]] const bool registered = (RegisterFigures(), RegisterProfiles(), true);

}  // namespace
