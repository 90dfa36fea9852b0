// The save document's level results and progress counters: best scores per level and mode, the
// last-played record, the current level and mode, total time, the tip counter and currency.
#include "game/data/SaveManager.h"

#include <algorithm>

#include "engine/base/EnumTable.h"
#include "engine/base/NumberText.h"
#include "game/levels/LevelManager.h"

namespace game {

namespace {

// Result numbers keep two decimals, total time and checkpoint coordinates three; both frozen.
std::string ResultText(float value) {
    // Scores are compared and reread in this rounded form: 12.346 is kept as 12.35.
    return engine::NumberText::FormatFixed(value, 2);
}

std::string TimeText(float value) {
    return engine::NumberText::FormatFixed(value, 3);
}

}  // namespace

// These names are keys in the save document, so renaming a mode cuts it off from its stored
// results. kCurrentMode must be resolved before the call, as ModeResult does.
std::string SaveManager::ModeName(int32_t mode) {
    return engine::EnumName(static_cast<GameMode>(mode));
}

// Walks from the level results to the level and then to the mode's name. With create set, missing
// objects are added on the way; otherwise a missing or JSON null entry comes back as nullptr, so
// callers need one test only.
JsonNodePtr SaveManager::ModeResult(std::string_view levelName, int32_t mode, bool create) {
    const std::string name = ModeName(mode == kCurrentMode ? GetModeIndex() : mode);
    const std::shared_ptr<JsonObject> results = Ensure<JsonObject>(Doc(), SaveKeys::levelResults);
    if (create) {
        return Ensure<JsonObject>(*Ensure<JsonObject>(*results, levelName), name);
    }
    const JsonNodePtr found = Child(Child(results, levelName), name);
    return JsonNode::IsNull(found) ? nullptr : found;
}

// The entry is made for the mode in force now, so the mode has to be set before the level. From
// here on HasLevelResult is true for it, though the level is not yet completed.
void SaveManager::SetCurrentLevel(std::string_view levelName) {
    SetText(Doc(), SaveKeys::currentLevel, std::string(levelName));
    EnsureLevelResultEntry(levelName, kCurrentMode);
}

std::string SaveManager::GetCurrentLevel() {
    return document == nullptr ? std::string() : document->Get(SaveKeys::currentLevel)->get_Value();
}

void SaveManager::EnsureLevelResultEntry(std::string_view levelName, int32_t mode) {
    ModeResult(levelName, mode, true);
}

bool SaveManager::HasLevelResult(std::string_view levelName, int32_t mode) {
    return document != nullptr && ModeResult(levelName, mode, false) != nullptr;
}

// Tests whether the completed key is present, not what it holds; RecordLevelResult is what writes
// it.
bool SaveManager::IsLevelCompleted(std::string_view levelName) {
    return HasLevelResult(levelName, kCurrentMode) &&
           !JsonNode::IsNull(Child(ModeResult(levelName, kCurrentMode, false), SaveKeys::completed));
}

void SaveManager::RecordLevelResult(const LevelResult& result) {
    // Must come before the completed mark is written below, or the currency for a first completion
    // would not be granted. Completion is kept per mode, so finishing the same level in another
    // mode earns it again.
    if (!IsLevelCompleted(result.levelName) && LevelManager::Instance->IsLastLevelOfGroup(result.levelName)) {
        AddCurrency(1);
    }
    const JsonNodePtr modeEntry = ModeResult(result.levelName, kCurrentMode, true);
    const float score = ComputeLevelScore(result);
    const float stored = modeEntry->Get(SaveKeys::bestScore)->get_AsFloat();
    // A worse run leaves the best score alone: 950 stored against 870 stays 950.00.
    SetText(*modeEntry, SaveKeys::bestScore, ResultText(std::max(stored, score)));
    SetText(*modeEntry, SaveKeys::completed, std::string(JsonNode::kTrueText));

    // Sits beside the level entries under its own key and is overwritten by each run, even one
    // that sets no best score.
    const std::shared_ptr<JsonObject> last =
        Ensure<JsonObject>(*Ensure<JsonObject>(Doc(), SaveKeys::levelResults), SaveKeys::lastPlayed);
    SetText(*last, SaveKeys::levelName, result.levelName);
    SetText(*last, SaveKeys::seconds, ResultText(result.seconds));
    SetText(*last, SaveKeys::meterScore, ResultText(result.meterScore));
    SetText(*last, SaveKeys::deaths, engine::NumberText::Format(result.deaths));
    SetText(*last, SaveKeys::damageTaken, ResultText(result.damageTaken));
}

// A meter score of 100 in 60 seconds with 2 deaths and 30 damage gives 1000 - 60 - 40 - 30 = 870.
// Nothing limits the result, so a poor run can go below zero.
float SaveManager::ComputeLevelScore(const LevelResult& result) {
    return result.meterScore * 10.0f - result.seconds - 20.0f * static_cast<float>(result.deaths) -
           result.damageTaken;
}

// Adds an empty record to the document if none exists, unlike GetLastPlayedLevelName, which only
// looks. The fractions come back rounded to two decimals.
LevelResult SaveManager::GetLastResult() {
    const JsonNodePtr last =
        Ensure<JsonObject>(*Ensure<JsonObject>(Doc(), SaveKeys::levelResults), SaveKeys::lastPlayed);
    LevelResult result;
    result.levelName = last->Get(SaveKeys::levelName)->get_Value();
    result.seconds = last->Get(SaveKeys::seconds)->get_AsFloat();
    result.meterScore = last->Get(SaveKeys::meterScore)->get_AsFloat();
    result.deaths = last->Get(SaveKeys::deaths)->get_AsInt();
    result.damageTaken = last->Get(SaveKeys::damageTaken)->get_AsFloat();
    return result;
}

std::string SaveManager::GetLastPlayedLevelName() {
    const JsonNodePtr name =
        Child(Child(Doc().Get(SaveKeys::levelResults), SaveKeys::lastPlayed), SaveKeys::levelName);
    return name == nullptr ? std::string() : name->get_Value();
}

// Also decides which entry kCurrentMode refers to in every later result call.
void SaveManager::SetModeIndex(int32_t mode) {
    SetText(Doc(), SaveKeys::mode, engine::NumberText::Format(mode));
}

int32_t SaveManager::GetModeIndex() {
    return Doc().Get(SaveKeys::mode)->get_AsInt();
}

// The sum is rounded to three decimals on each call, so very small steps vanish: 10.000 plus
// 0.0004 stays 10.000. Add longer stretches of time rather than tiny ones.
void SaveManager::AddToTotalTime(float seconds) {
    const float total = Doc().Get(SaveKeys::totalTime)->get_AsFloat();
    SetText(Doc(), SaveKeys::totalTime, TimeText(total + seconds));
}

float SaveManager::GetTotalTime() {
    return document == nullptr ? 0.0f : document->Get(SaveKeys::totalTime)->get_AsFloat();
}

void SaveManager::SetTipCounter(int32_t value) {
    SetText(Doc(), SaveKeys::tipCounter, engine::NumberText::Format(value));
}

int32_t SaveManager::GetTipCounter() {
    return Doc().Get(SaveKeys::tipCounter)->get_AsInt();
}

// A negative amount spends, and the balance stops at zero: 3 with -5 gives 0. The document is
// saved at once.
void SaveManager::AddCurrency(int32_t amount) {
    const int32_t stored = Doc().Get(SaveKeys::currency)->get_AsInt();
    SetText(Doc(), SaveKeys::currency, engine::NumberText::Format(std::max(stored + amount, 0)));
    Save();
}

bool SaveManager::HasCurrency() {
    const JsonNodePtr currency = Doc().Get(SaveKeys::currency);
    return !JsonNode::IsNull(currency) && currency->get_AsInt() > 0;
}

}  // namespace game
