#include "platform/typer/x11/xtest_spare_places.h"

#include <algorithm>

namespace drev {
namespace {

// The same character; a plain one may use a place bound without that need.
bool Same(const std::optional<SpareBinding>& bound, const SpareBinding& wanted) {
    return bound && bound->lower == wanted.lower && bound->upper == wanted.upper;
}

bool Listed(const std::vector<int>& keycodes, int keycode) {
    return std::find(keycodes.begin(), keycodes.end(), keycode) != keycodes.end();
}

}  // namespace

SparePlacePool::SparePlacePool(std::vector<int> keycodes, int levels, int firstGroup,
                               std::chrono::milliseconds reuseAfter)
    : levels_(levels == 4 ? 4 : 2), firstGroup_(((firstGroup % kGroups) + kGroups) % kGroups),
      reuseAfter_(reuseAfter) {
    // A keycode listed twice is one key: two would bind it twice over.
    for (int keycode : keycodes)
        if (!Contains(keycode)) keys_.push_back({keycode});
}

std::vector<SparePlace> SparePlacePool::Candidates(const SpareBinding& binding,
                                                   Clock::time_point keepUsedFrom) const {
    const int width = binding.Paired() ? 2 : 1;
    const int levels = binding.plain ? width : levels_;
    const auto kept = [&](const Key& key, int group, int level) {
        for (int i = 0; i < width; ++i)
            if (key.cells[group][level + i].lastUse >= keepUsedFrom) return true;
        return false;
    };
    std::vector<SparePlace> places;
    for (const bool inUse : {false, true})
        for (int i = 0; i < kGroups; ++i) {
            const int group = (firstGroup_ + i) % kGroups;
            for (int level = 0; level < levels; level += width)
                for (const Key& key : keys_)
                    if (!key.withdrawn && (key.kept > 0) == inUse && group >= std::max(key.kept, key.shown) &&
                        !kept(key, group, level))
                        places.push_back({key.keycode, group, level});
        }
    return places;
}

SparePlacePool::Key* SparePlacePool::KeyOf(int keycode) {
    auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.keycode == keycode; });
    return it == keys_.end() ? nullptr : &*it;
}

SparePlacePool::Cell& SparePlacePool::At(const SparePlace& place, int offset) {
    return KeyOf(place.keycode)->cells[place.group][place.level + offset];
}

const SparePlacePool::Cell& SparePlacePool::At(const SparePlace& place, int offset) const {
    return const_cast<SparePlacePool*>(this)->At(place, offset);
}

void SparePlacePool::Forget(Key& key, const SpareBinding& binding) {
    for (auto& group : key.cells)
        for (Cell& cell : group)
            if (cell.binding == binding) cell.binding.reset();
}

std::optional<SparePlace> SparePlacePool::Find(const SpareBinding& binding, Clock::time_point now) {
    for (Key& key : keys_) {
        if (key.withdrawn) continue;
        for (int group = 0; group < kGroups; ++group) {
            for (int level = 0; level < (binding.plain ? 1 : levels_); ++level) {
                if (!Same(key.cells[group][level].binding, binding)) continue;
                const int width = binding.Paired() ? 2 : 1;
                for (int i = 0; i < width; ++i) key.cells[group][level + i].lastUse = now;
                return SparePlace{key.keycode, group, level};
            }
        }
    }
    return std::nullopt;
}

// A free place costs nothing; a bound one is taken back oldest first, and
// only once a client that reads its last use late has read it. A place
// freed by a binding taken back keeps its last use for the same reason.
std::optional<SparePlacePool::Lease> SparePlacePool::Lend(const SpareBinding& binding, Clock::time_point now,
                                                          bool onlyUsableNow, Clock::time_point keepUsedFrom) {
    if (std::optional<SparePlace> own = Find(binding, now)) return Lease{*own, false, now};
    const int width = binding.Paired() ? 2 : 1;
    const std::vector<SparePlace> candidates = Candidates(binding, keepUsedFrom);
    if (candidates.empty()) return std::nullopt;
    auto usableAt = [&](const SparePlace& place) {
        Clock::time_point at = now;
        for (int i = 0; i < width; ++i) {
            const Cell& cell = At(place, i);
            if (cell.binding || cell.lastUse != Clock::time_point{}) at = std::max(at, cell.lastUse + reuseAfter_);
        }
        return at;
    };
    auto unbound = [&](const SparePlace& place) {
        for (int i = 0; i < width; ++i)
            if (At(place, i).binding) return false;
        return true;
    };
    auto chosen = std::find_if(candidates.begin(), candidates.end(),
                               [&](const SparePlace& p) { return unbound(p) && usableAt(p) <= now; });
    if (chosen == candidates.end())
        chosen = std::min_element(candidates.begin(), candidates.end(), [&](const SparePlace& a, const SparePlace& b) {
            return usableAt(a) < usableAt(b);
        });
    const SparePlace place = *chosen;
    const Clock::time_point at = usableAt(place);
    if (onlyUsableNow && at > now) return std::nullopt;
    Key& key = *KeyOf(place.keycode);
    for (int i = 0; i < width; ++i)
        if (const std::optional<SpareBinding> old = At(place, i).binding) Forget(key, *old);
    for (int i = 0; i < width; ++i) At(place, i) = {binding, at};
    return Lease{place, true, at};
}

std::vector<SparePlacePool::Bound> SparePlacePool::BindingsOn(int keycode) const {
    std::vector<Bound> bound;
    for (const Key& key : keys_) {
        if (key.keycode != keycode) continue;
        for (int group = 0; group < kGroups; ++group) {
            for (int level = 0; level < levels_; ++level) {
                const std::optional<SpareBinding>& binding = key.cells[group][level].binding;
                if (!binding) continue;
                bound.push_back({{keycode, group, level}, *binding});
                if (binding->Paired()) ++level;
            }
        }
    }
    return bound;
}

std::vector<SparePlacePool::Bound> SparePlacePool::Bindings() const {
    std::vector<Bound> all;
    for (const Key& key : keys_) {
        const std::vector<Bound> on = BindingsOn(key.keycode);
        all.insert(all.end(), on.begin(), on.end());
    }
    return all;
}

std::vector<std::vector<unsigned long>> SparePlacePool::GroupsOf(int keycode) const {
    ByPlace<unsigned long> keysyms{};
    int groupsUsed = 0;
    for (const Bound& bound : BindingsOn(keycode)) {
        const SparePlace& place = bound.place;
        keysyms[place.group][place.level] = bound.binding.lower;
        if (bound.binding.Paired()) keysyms[place.group][place.level + 1] = bound.binding.upper;
        groupsUsed = std::max(groupsUsed, place.group + 1);
    }
    std::vector<std::vector<unsigned long>> groups;
    for (int group = 0; group < groupsUsed; ++group)
        groups.emplace_back(keysyms[group].begin(), keysyms[group].begin() + levels_);
    return groups;
}

std::vector<int> SparePlacePool::BoundKeycodes() const {
    std::vector<int> keycodes;
    for (const Key& key : keys_)
        if (!BindingsOn(key.keycode).empty()) keycodes.push_back(key.keycode);
    return keycodes;
}

void SparePlacePool::Adopt(int keycode, const std::vector<Bound>& bindings, Clock::time_point now) {
    if (!Contains(keycode)) keys_.push_back({keycode});
    Key& key = *KeyOf(keycode);
    key.withdrawn = false;
    key.cells = {};
    for (const Bound& bound : bindings) {
        const SparePlace& place = bound.place;
        const int width = bound.binding.Paired() ? 2 : 1;
        if (place.keycode != keycode || place.group < 0 || place.group >= kGroups || place.level < 0 ||
            place.level + width > levels_)
            continue;
        for (int i = 0; i < width; ++i) key.cells[place.group][place.level + i] = {bound.binding, now};
    }
}

std::vector<int> SparePlacePool::TakeBackAll() {
    std::vector<int> keycodes = BoundKeycodes();
    for (Key& key : keys_)
        for (auto& group : key.cells)
            for (Cell& cell : group) cell.binding.reset();
    return keycodes;
}

void SparePlacePool::Update(const std::vector<int>& spare, const std::vector<int>& stillBound) {
    std::erase_if(keys_, [&](const Key& k) { return !k.withdrawn && !Listed(spare, k.keycode); });
    for (Key& key : keys_)
        if (!Listed(stillBound, key.keycode))
            for (auto& group : key.cells)
                for (Cell& cell : group) cell.binding.reset();
    for (int keycode : spare)
        if (!Contains(keycode)) keys_.push_back({keycode});
}

void SparePlacePool::AddKeysInUse(const std::vector<int>& keycodes, int keptGroups, int layoutGroups) {
    for (const int keycode : keycodes) {
        if (!Contains(keycode)) keys_.push_back({keycode});
        Key& key = *KeyOf(keycode);
        key.kept = std::clamp(keptGroups, 0, kGroups - 1);
        key.shown = std::clamp(layoutGroups, key.kept, kGroups);
    }
}

int SparePlacePool::KeptGroups(int keycode) const {
    const auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.keycode == keycode; });
    return it == keys_.end() ? 0 : it->kept;
}

int SparePlacePool::OwnGroupsUpTo(int keycode) const {
    const auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.keycode == keycode; });
    return it == keys_.end() ? 0 : it->shown;
}

void SparePlacePool::Withdraw(int keycode) {
    if (Key* key = KeyOf(keycode)) {
        key->withdrawn = true;
        for (auto& group : key->cells)
            for (Cell& cell : group) cell.binding.reset();
    }
}

bool SparePlacePool::Readmit(const std::vector<int>& empty) {
    bool any = false;
    for (Key& key : keys_) {
        if (!key.withdrawn || !Listed(empty, key.keycode)) continue;
        key.withdrawn = false;
        any = true;
    }
    return any;
}

bool SparePlacePool::AnyWithdrawn() const {
    return std::any_of(keys_.begin(), keys_.end(), [](const Key& k) { return k.withdrawn; });
}

bool SparePlacePool::HasFreePlace(const SpareBinding& binding) const {
    const int width = binding.Paired() ? 2 : 1;
    for (const SparePlace& place : Candidates(binding)) {
        bool free = true;
        for (int i = 0; i < width; ++i) free = free && !At(place, i).binding;
        if (free) return true;
    }
    return false;
}

bool SparePlacePool::Contains(int keycode) const {
    return std::any_of(keys_.begin(), keys_.end(), [&](const Key& k) { return k.keycode == keycode; });
}

bool SparePlacePool::AnyBound() const {
    return std::any_of(keys_.begin(), keys_.end(), [&](const Key& k) { return !BindingsOn(k.keycode).empty(); });
}

}  // namespace drev
