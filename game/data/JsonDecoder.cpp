// Buffered reads of the binary form, bounded by the bytes the stream holds.
#include "game/data/JsonDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/Stream.h"
#include "engine/base/Text.h"
#include "game/data/JsonChild.h"
#include "game/data/JsonSpareBuffer.h"

namespace game {
namespace {

// A seekable stream is read ahead this far; texts from other streams are read in pieces of this size,
// so memory grows only with bytes that exist.
constexpr size_t kChunk = 64 * 1024;
// The largest buffer kept for the thread's next decoder: what reading a seekable stream ahead needs.
constexpr size_t kKeptCapacity = 2 * kChunk;

using Spare = JsonSpareBuffer<std::unique_ptr<uint8_t[]>>;

}  // namespace

JsonDecoder::JsonDecoder(engine::Stream& stream) : stream_(stream), seekable_(stream.get_CanSeek()) {
    if (seekable_) {
        length_ = stream.get_Length();
        position_ = stream.get_Position();
    }
    buffer_ = Spare::Take(capacity_);
}

JsonDecoder::~JsonDecoder() {
    Spare::Leave(buffer_, capacity_, kKeptCapacity);
}

void JsonDecoder::Finish() {
    if (seekable_ && at_ < size_) {
        stream_.set_Position(position_ - static_cast<int64_t>(size_ - at_));
        position_ -= static_cast<int64_t>(size_ - at_);
        size_ = at_;
    }
}

void JsonDecoder::Fill(size_t wanted, size_t useful, const char* what) {
    const size_t kept = size_ - at_;
    size_t target = std::max(wanted, std::min(useful, kChunk));
    if (seekable_) {
        const int64_t inStream = std::max<int64_t>(0, length_ - position_);
        target = std::max(wanted, kept + static_cast<size_t>(std::min<int64_t>(inStream, kChunk)));
    }
    if (capacity_ < target) {
        // Spare room after the bytes lets short texts be copied in moves of a fixed size.
        auto grown = std::make_unique_for_overwrite<uint8_t[]>(target + JsonPaddedText::kSlack);
        if (kept > 0) {
            std::memcpy(grown.get(), buffer_.get() + at_, kept);
        }
        buffer_ = std::move(grown);
        capacity_ = target;
    } else if (at_ > 0 && kept > 0) {
        std::memmove(buffer_.get(), buffer_.get() + at_, kept);
    }
    at_ = 0;
    size_ = kept;
    while (size_ < wanted) {
        const size_t got = stream_.Read(std::span<uint8_t>(buffer_.get() + size_, target - size_));
        if (got == 0) {
            throw engine::EndOfStreamError(std::string("JsonNode::Deserialize: the stream ended inside ") +
                                           what + " (" + std::to_string(size_) + " of " +
                                           std::to_string(wanted) + " bytes)");
        }
        size_ += got;
        position_ += static_cast<int64_t>(got);
    }
    // What lies past the bytes reads as zeros, so a check may read ahead a whole word.
    std::memset(buffer_.get() + size_, 0, JsonPaddedText::kSlack);
}

int32_t JsonDecoder::Length() {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const uint8_t part = Byte();
        if (shift == 28 && part > 0x0F) {
            throw engine::FormatError("JsonNode::Deserialize: the fifth byte " + std::to_string(part) +
                                      " of a text length does not fit in 32 bits");
        }
        value |= static_cast<uint32_t>(part & 0x7F) << shift;
        if ((part & 0x80) == 0) {
            break;
        }
    }
    return static_cast<int32_t>(value);
}

std::string JsonDecoder::String() {
    const int32_t length = Length();
    if (length < 0) {
        throw engine::FormatError("JsonNode::Deserialize: invalid text length " + std::to_string(length));
    }
    const auto wanted = static_cast<size_t>(length);
    if (seekable_ && length > std::max<int64_t>(0, Left())) {
        throw engine::EndOfStreamError("JsonNode::Deserialize: a text of " + std::to_string(length) +
                                       " bytes but " + std::to_string(std::max<int64_t>(0, Left())) +
                                       " bytes left");
    }
    if (size_ - at_ >= wanted) {
        const uint8_t* bytes = buffer_.get() + at_;
        at_ += wanted;
        std::string text(reinterpret_cast<const char*>(bytes), wanted);
        // Checked once: plain ASCII needs no look at its sequences.
        return IsAscii(bytes, wanted) ? text : engine::ReplaceInvalidUtf8(std::move(text));
    }
    std::string text;
    if (seekable_) {
        text.reserve(wanted);  // checked against the bytes left above
    }
    while (text.size() < wanted) {
        if (at_ == size_) {
            Fill(1, wanted - text.size(), "a text");
        }
        const size_t take = std::min(size_ - at_, wanted - text.size());
        text.append(reinterpret_cast<const char*>(buffer_.get() + at_), take);
        at_ += take;
    }
    return engine::ReplaceInvalidUtf8(std::move(text));
}

}  // namespace game
