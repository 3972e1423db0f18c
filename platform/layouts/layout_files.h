// Layout files on disk: one read whole (with the size limit), the shipped
// layouts and the user's own in $XDG_DATA_HOME/drev-keyboard/layouts/, and
// the --layout value that names one of them or a file.
#pragma once

#include "engine/layout/chord_layout.h"

#include <memory>
#include <string>
#include <vector>

namespace drev {

inline constexpr const char* LayoutFileSuffix = ".layout";
inline constexpr const char* StandardLayoutName = "standard";  // the built-in layout

// A layout read from a file, or the one line that says why it was not.
struct LoadedLayout {
    std::shared_ptr<const ChordLayout> layout;
    std::string error;  // "FILE:LINE: what is wrong"
};

LoadedLayout LoadLayoutFile(const std::string& path);

// The folder of the shipped layouts: $DREV_SHIPPED_LAYOUTS when set (the
// tests), otherwise share/drev-keyboard/layouts beside the program's bin/
// (or at the top of the build tree), otherwise where the build meant to
// install them.
std::string ShippedLayoutFolder();
// $XDG_DATA_HOME/drev-keyboard/layouts, by default ~/.local/share/...
std::string UserLayoutFolder();

struct LayoutEntry {
    std::string id;    // the file name without ".layout": "german"
    std::string path;
    std::string name;  // the file's own name line, or the id
    bool shipped = false;
};

// The user's layouts first, then the shipped ones that no layout of the
// user's of the same id hides; each group by id. Files that cannot be
// read are listed by id all the same (choosing one says what is wrong).
std::vector<LayoutEntry> AvailableLayouts();

// The text of --layout list.
std::string LayoutListText();

// What --layout VALUE stands for: "standard" (nullptr layout, no error), a
// layout's id from the list, or a file's path. The error line, when it
// cannot be read, is "FILE:LINE: what is wrong" or says that no such layout
// is there.
LoadedLayout LoadNamedLayout(const std::string& value);

// Saves a layout as one's own, $XDG_DATA_HOME/drev-keyboard/layouts/ID.layout
// (the folder made if need be, the file replaced whole). ID: small letters,
// digits, "-" and "_". The path written, or empty and the error.
std::string SaveOwnLayout(const std::string& id, const ChordLayout& layout, std::string& error);

// The layout the program starts with, from --layout's value or the
// settings file's: a layout that cannot be read ends the program (status 2)
// when it was given on the command line, and is one line and the built-in
// layout when it came from the settings.
struct StartLayout {
    std::shared_ptr<const ChordLayout> layout;  // nullptr: the built-in layout
    std::string line;                           // for standard error, if not empty
    int exitStatus = 0;                         // 2: end the program
};
StartLayout LayoutForStart(const std::string& value, bool fromSettings);

}  // namespace drev
