// The trainer's lessons, in the order they are learnt: the single keys, the
// most frequent letters, the rest of the alphabet, capitals and the mode
// chords, digits, punctuation, the editing keys, the Braille cells. Each
// target is found by pressing chords on an engine of its own, so a lesson
// teaches only what the engine does.
#pragma once

#include <string>
#include <vector>

namespace drev::learn {

struct Target {
    std::string words;              // what it types or does: "h", "Enter", "caps lock"
    std::vector<int> chords;        // the chords to press, in order
    std::vector<std::string> typed; // what the engine types for the last one (UTF-8)
};

struct Lesson {
    std::string name;
    std::vector<int> start;  // chords that put the engine in the lesson's mode
    bool braille = false;
    std::vector<Target> targets;
};

const std::vector<Lesson>& Lessons();

// The keys of a chord, named so that they cannot be heard as the letters it
// types: "keys A D E, PC keys F J K"; in Braille "dots 1 4 5, PC keys F J K".
std::string ChordKeysText(int code, bool braille);
// The same without the PC keys: "keys A D E", "key B", "dots 1 2".
std::string ChordKeysShort(int code, bool braille);

}  // namespace drev::learn
