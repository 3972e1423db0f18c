/*
 * Finds chords between engine modes with a breadth-first search: Search presses the 63 chords on a
 * probe engine, from the mode states the round before reached, so ways grow by one chord a round.
 * ShortestWay runs it a second time, with typing chords let in, when the first run finds nothing.
 */
#include "learn/mode_way.h"

#include <algorithm>

namespace drev::learn {
namespace {

// Every mode of the engine is within four mode chords of any other.
constexpr std::size_t MostChords = 4;

struct Node {
    ChordEngine::Modes modes;
    std::vector<int> chords;
};

}  // namespace

bool TypesNothing(const std::vector<std::string>& typed) {
    // An empty list passes too; "^" types nothing, but "^a" does because of the "a".
    for (const std::string& keyString : typed)
        if (keyString.find_first_not_of("+^%") != std::string::npos) return false;
    return true;
}

namespace {

// Length 0 tests the starting state itself, so a learner already in a wanted state gets an empty
// way. With costs 3 and 1 for wanted states 0 and 1, starting in state 0 costs 3, but one chord to
// state 1 costs 1 + 1 = 2 and wins.
std::optional<Way> Search(const ChordEngine::Modes& from, const std::vector<charts::ModeState>& wanted,
                          const std::function<std::size_t(std::size_t)>& cost, bool typingToo) {
    charts::EngineProbe probe;
    std::optional<Way> best;
    std::size_t bestCost = 0;
    std::vector<charts::ModeState> seen{charts::ModeStateOf(from)};
    std::vector<Node> layer{{from, {}}};
    for (std::size_t length = 0; !layer.empty() && length <= MostChords; ++length) {
        if (best && length >= bestCost) break;  // no longer way can cost less
        for (const Node& node : layer) {
            const charts::ModeState state = charts::ModeStateOf(node.modes);
            for (std::size_t i = 0; i < wanted.size(); ++i)
                if (wanted[i] == state && (!best || length + cost(i) < bestCost)) {
                    best = Way{node.chords, i};
                    bestCost = length + cost(i);
                }
        }
        std::vector<Node> next;
        for (const Node& node : layer)
            for (int code = 1; code <= 63; ++code) {
                // Each press starts from the node's own modes, not from what the last code left.
                probe.Restore(node.modes);
                if (!TypesNothing(probe.Press(code)) && !typingToo) continue;
                const charts::ModeState state = probe.Mode();
                // The first visit to a state is by a shortest way, so later ones are dropped.
                if (std::find(seen.begin(), seen.end(), state) != seen.end()) continue;
                seen.push_back(state);
                std::vector<int> chords = node.chords;
                chords.push_back(code);
                next.push_back({probe.Modes(), std::move(chords)});
            }
        layer = std::move(next);
    }
    return best;
}

}  // namespace

// Mode chords first; only where none lead there, chords that type on the
// way (the number sign out of Braille mode types "#").
std::optional<Way> ShortestWay(const ChordEngine::Modes& from, const std::vector<charts::ModeState>& wanted,
                               const std::function<std::size_t(std::size_t)>& cost) {
    if (std::optional<Way> way = Search(from, wanted, cost, false)) return way;
    return Search(from, wanted, cost, true);
}

}  // namespace drev::learn
