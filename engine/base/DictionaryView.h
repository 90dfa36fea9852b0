// A live view of a dictionary's keys or values, walked through the dictionary's own iterator.
#pragma once

namespace engine {

/// Keys (`Keys` true) or values of the dictionary behind `Iterator`, which yields pairs and offers
/// Key() and Value(); the dictionary's modification rule applies unchanged.
template <typename Iterator, bool Keys>
class DictionaryView {
public:
    using Owner = typename Iterator::Owner;

    class ViewIterator {
    public:
        explicit ViewIterator(Iterator at) : inner(at) {}
        decltype(auto) operator*() const {
            if constexpr (Keys) {
                return inner.Key();
            } else {
                return inner.Value();
            }
        }
        ViewIterator& operator++() {
            ++inner;
            return *this;
        }
        bool operator==(const ViewIterator& other) const noexcept { return inner == other.inner; }

    private:
        Iterator inner;
    };

    explicit DictionaryView(Owner* dictionary) : owner(dictionary) {}
    ViewIterator begin() const { return ViewIterator(owner->begin()); }
    ViewIterator end() const { return ViewIterator(owner->end()); }

private:
    Owner* owner;
};

}  // namespace engine
