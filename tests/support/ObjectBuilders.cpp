// The object test kit: tree specs, the callback journal, the per-test world and log capture.
#include "tests/support/ObjectBuilders.h"

#include <cctype>
#include <stdexcept>

#include "engine/object/Lifecycle.h"
#include "engine/object/ProjectSettings.h"

namespace testkit {
namespace {

// Builds object trees from a short text and gives each test a fresh world in which callback
// entries and engine lines are collected. BuildTree hands its tree's name map and root list to a
// recursive parser that fills them. The journal and the captured lines are process-wide lists
// without a lock, so SetUp empties them before a test and TearDown after it.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

std::vector<LoggedLine>& CapturedLines() {
    static std::vector<LoggedLine> lines;
    return lines;
}

void CaptureLine(engine::EngineLogKind kind, const std::string& line) {
    CapturedLines().push_back({kind, line});
}

// Recursive descent over items of the form: optional '-', name, optional '(' children ')'. For
// example "a(b -c(d)) e" makes roots a and e, puts b and c under a and d under c, and deactivates
// c. The parser keeps a view and references, so the text and both containers must outlive it.
class TreeTextParser {
public:
    TreeTextParser(std::string_view layout,
                   std::map<std::string, engine::Ref<engine::GameObject>, std::less<>>& byName,
                   std::vector<engine::Ref<engine::GameObject>>& roots)
        : text_(layout), byName_(byName), roots_(roots) {}

    void Parse() {
        // The null parent marks the top level. ParseList also stops at ')', so a stray one, as in
        // "a)", is left over and rejected here at position 1.
        ParseList(engine::Ref<engine::GameObject>());
        SkipBlanks();
        if (at_ != text_.size()) {
            Fail("unexpected text");
        }
    }

private:
    // Leaves the ')' unread for ParseItem to check. The loop ends because each ParseItem call
    // advances or throws.
    void ParseList(const engine::Ref<engine::GameObject>& parent) {
        while (true) {
            SkipBlanks();
            if (at_ == text_.size() || text_[at_] == ')') {
                return;
            }
            ParseItem(parent);
        }
    }

    void ParseItem(const engine::Ref<engine::GameObject>& parent) {
        bool inactive = false;
        if (text_[at_] == '-') {
            inactive = true;
            ++at_;
        }
        const size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) != 0 ||
                                      text_[at_] == '_' || text_[at_] == '.')) {
            ++at_;
        }
        if (at_ == start) {
            Fail("expected a name");
        }
        const std::string name(text_.substr(start, at_ - start));
        // Names are the lookup keys, so they must be unique in the whole tree, not just among
        // siblings.
        if (byName_.count(name) != 0) {
            Fail("repeated name " + name);
        }
        engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
        if (parent) {
            object->get_transform()->SetParent(parent->get_transform(), false);
        } else {
            roots_.push_back(object);
        }
        byName_.emplace(name, object);
        SkipBlanks();
        if (at_ < text_.size() && text_[at_] == '(') {
            ++at_;
            ParseList(object);
            SkipBlanks();
            if (at_ == text_.size() || text_[at_] != ')') {
                Fail("expected ')'");
            }
            ++at_;
        }
        // Deactivation waits until the children are parsed, so the subtree is built while this
        // object is still active.
        if (inactive) {
            object->SetActive(false);
        }
    }

    void SkipBlanks() {
        while (at_ < text_.size() && text_[at_] == ' ') {
            ++at_;
        }
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw std::invalid_argument("BuildTree: " + what + " at " + std::to_string(at_) + " in '" +
                                    std::string(text_) + "'");
    }

    std::string_view text_;
    size_t at_ = 0;
    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>>& byName_;
    std::vector<engine::Ref<engine::GameObject>>& roots_;
};

}  // namespace

// The failure does not stop the test, so the caller goes on with a null reference after an unknown
// name.
engine::Ref<engine::GameObject> ObjectTree::operator[](std::string_view name) const {
    auto found = byName_.find(name);
    if (found == byName_.end()) {
        ADD_FAILURE() << "no object named " << name << " in the tree";
        return engine::Ref<engine::GameObject>();
    }
    return found->second;
}

ObjectTree BuildTree(std::string_view layout) {
    ObjectTree tree;
    TreeTextParser(layout, tree.byName_, tree.roots_).Parse();
    return tree;
}

void CallJournal::Record(std::string entry) {
    Journal().push_back(std::move(entry));
}

// Swapping empties the journal, so a second call returns just what was recorded in between.
std::vector<std::string> CallJournal::Take() {
    std::vector<std::string> taken;
    taken.swap(Journal());
    return taken;
}

void CallJournal::Clear() {
    Journal().clear();
}

void ObjectWorldTest::SetUp() {
    engine::Lifecycle::Reset();
    engine::ProjectSettings::Reset();
    CallJournal::Clear();
    CapturedLines().clear();
    // Installed after the resets, so lines they log are not held against the test.
    engine::SetEngineLogHandler(&CaptureLine);
}

// Lines the test did not fetch with TakeLog each fail it. The handler is removed before the
// resets, so their output is not captured.
void ObjectWorldTest::TearDown() {
    for (const LoggedLine& line : CapturedLines()) {
        ADD_FAILURE() << "unexpected engine line: " << line.text;
    }
    CapturedLines().clear();
    engine::SetEngineLogHandler(nullptr);
    engine::Lifecycle::Reset();
    engine::ProjectSettings::Reset();
    CallJournal::Clear();
}

std::vector<LoggedLine> ObjectWorldTest::TakeLog() {
    std::vector<LoggedLine> taken;
    taken.swap(CapturedLines());
    return taken;
}

}  // namespace testkit
