/*
 * Finds, loads and saves chord layouts on disk. A value from the command line or the settings goes
 * through LayoutForStart to LoadNamedLayout, which picks the built-in layout, a path, or an id
 * looked up in the user's folder and then the shipped one; LoadLayoutFile does the reading.
 * Throughout, a null layout with an empty error means the built-in layout, so success is judged by
 * the error text and not by the pointer. The folders are read afresh on each lookup, so a layout
 * just saved is found without a restart.
 */
#include "platform/layouts/layout_files.h"

#include "engine/layout/layout_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef DREV_LAYOUTS_DIR
#error "DREV_LAYOUTS_DIR must be defined by the build"
#endif

namespace drev {
namespace {

namespace fs = std::filesystem;

// The file's first name line, for the list; cheap enough for a few files.
std::string NameLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // Looks at no more than 200 lines, skipping blank ones and # comments. "  name  German " gives
    // "German"; a file that cannot be opened or has no such line gives an empty string, and
    // LayoutsIn then shows the id.
    for (int i = 0; i < 200 && std::getline(in, line); ++i) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        if (line.compare(start, 5, "name ") == 0) {
            std::string name = line.substr(start + 5);
            name.erase(0, name.find_first_not_of(" \t"));
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
                name.pop_back();
            return name;
        }
    }
    return {};
}

std::vector<LayoutEntry> LayoutsIn(const std::string& folder, bool shipped) {
    std::vector<LayoutEntry> entries;
    std::error_code error;
    // With the error code, a folder that is missing or cannot be opened gives an empty list
    // instead of an exception.
    for (const fs::directory_entry& file : fs::directory_iterator(folder, error)) {
        const fs::path& path = file.path();
        if (path.extension() != LayoutFileSuffix || !file.is_regular_file(error)) continue;
        LayoutEntry entry{path.stem().string(), path.string(), NameLine(path.string()), shipped};
        if (entry.name.empty()) entry.name = entry.id;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const LayoutEntry& a, const LayoutEntry& b) { return a.id < b.id; });
    return entries;
}

// "german" is an id, while "german.layout" and "./german" are paths, taken from the current
// folder.
bool LooksLikePath(const std::string& value) {
    return value.find('/') != std::string::npos || value.ends_with(LayoutFileSuffix);
}

}  // namespace

LoadedLayout LoadLayoutFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, path + ": cannot be read: " + std::strerror(errno)};
    std::error_code error;
    // Opening a folder as a stream can succeed on Linux and fail only at the read, so it is
    // checked separately for a clear message.
    if (fs::is_directory(path, error)) return {nullptr, path + ": is a folder, not a layout file"};
    // One byte more than the limit is enough to tell a file that is too large without reading it
    // whole: a file of exactly the limit passes, one byte more is refused. A shorter file sets eof
    // and fail but not bad, and gcount gives its true length.
    std::string text(MaxLayoutFileBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    if (in.bad()) return {nullptr, path + ": cannot be read: " + std::strerror(errno)};
    text.resize(std::size_t(in.gcount()));
    if (text.size() > MaxLayoutFileBytes)
        return {nullptr, path + ": the file is larger than a layout can be (" +
                             std::to_string(MaxLayoutFileBytes / 1024) + " KiB)"};
    LayoutReading reading = ReadLayoutText(text, path);
    // Relies on ReadLayoutText setting a fault whenever it returns no layout.
    if (!reading.layout) return {nullptr, LayoutFaultLine(path, *reading.fault)};
    return {std::make_shared<const ChordLayout>(std::move(*reading.layout)), {}};
}

std::string ShippedLayoutFolder() {
    if (const char* folder = std::getenv("DREV_SHIPPED_LAYOUTS"); folder && *folder) return folder;
    // Beside the program, wherever its prefix put it (bin/../share/...), or
    // in the build tree, whose programs lie a folder or two deeper.
    std::error_code error;
    fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    // For /usr/bin/program the first step up gives /usr and tries
    // /usr/share/drev-keyboard/layouts. The climb ends after three steps or at the root, and is
    // skipped when the link could not be read. The inner error code is separate because a folder
    // that is not there must not stop the loop.
    for (int up = 0; !error && up < 3 && folder.has_relative_path(); ++up) {
        folder = folder.parent_path();
        const fs::path beside = folder / "share/drev-keyboard/layouts";
        std::error_code missing;
        if (fs::is_directory(beside, missing)) return beside.string();
    }
    return DREV_LAYOUTS_DIR;
}

std::string UserLayoutFolder() {
    std::string base;
    // A relative or empty XDG_DATA_HOME is passed over for HOME. With neither usable the result is
    // empty, which callers must check before using it as a folder.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        return {};
    return base + "/drev-keyboard/layouts";
}

std::vector<LayoutEntry> AvailableLayouts() {
    std::vector<LayoutEntry> all;
    const std::string userFolder = UserLayoutFolder();
    if (!userFolder.empty()) all = LayoutsIn(userFolder, false);
    // If the user has german and the program ships french and german, the list is the user's
    // german, then the shipped french.
    for (LayoutEntry& shipped : LayoutsIn(ShippedLayoutFolder(), true))
        if (std::none_of(all.begin(), all.end(), [&](const LayoutEntry& own) { return own.id == shipped.id; }))
            all.push_back(std::move(shipped));
    return all;
}

std::string LayoutListText() {
    std::ostringstream text;
    text << StandardLayoutName << "\tthe built-in layout\n";
    for (const LayoutEntry& entry : AvailableLayouts())
        text << entry.id << '\t' << entry.name << " (" << entry.path << ")\n";
    return text.str();
}

LoadedLayout LoadNamedLayout(const std::string& value) {
    // Tested before the files, so this name always means the built-in layout; a file called
    // standard.layout is reached by its path.
    if (value == StandardLayoutName) return {};
    if (LooksLikePath(value)) return LoadLayoutFile(value);
    for (const LayoutEntry& entry : AvailableLayouts())
        if (entry.id == value) return LoadLayoutFile(entry.path);
    return {nullptr, "no layout '" + value + "' in " + UserLayoutFolder() + " or " + ShippedLayoutFolder() +
                         "; --layout list lists them, and a file is named by its path"};
}

std::string SaveOwnLayout(const std::string& id, const ChordLayout& layout, std::string& error) {
    // The allowed characters leave out "/" and ".", so the id cannot lead out of the folder.
    // "my-keys" passes; "My Keys" fails on its capitals and its space.
    const bool goodId = !id.empty() && id.size() <= 64 &&
                        id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
    if (!goodId) {
        error = "'" + id + "' is no layout name for a file: small letters, digits, - and _";
        return {};
    }
    const std::string folder = UserLayoutFolder();
    if (folder.empty()) {
        error = "neither XDG_DATA_HOME nor HOME is set: no folder for one's own layouts";
        return {};
    }
    std::error_code fault;
    fs::create_directories(folder, fault);
    if (fault) {
        error = "cannot make " + folder + ": " + fault.message();
        return {};
    }
    const std::string path = folder + "/" + id + LayoutFileSuffix;
    // The text goes to a second file that then replaces the old one by rename, so a failed write
    // leaves the old layout whole. A leftover "my-keys.layout.new" is not listed, as its extension
    // is ".new".
    const std::string written = path + ".new";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out << LayoutFileText(layout, "A layout of DREV Keyboard, written by its layout editor");
        // Flushing brings write errors out before the rename, and a failed open shows here too.
        // The message is built before the remove, which could change errno.
        if (!out.flush()) {
            error = "cannot write " + written + ": " + std::strerror(errno);
            fs::remove(written, fault);
            return {};
        }
    }
    fs::rename(written, path, fault);
    if (fault) {
        error = "cannot write " + path + ": " + fault.message();
        fs::remove(written, fault);
        return {};
    }
    return path;
}

StartLayout LayoutForStart(const std::string& value, bool fromSettings) {
    LoadedLayout loaded = LoadNamedLayout(value);
    // Tests the error and not the pointer, since the built-in layout is a null pointer as well.
    if (loaded.error.empty()) return {std::move(loaded.layout), {}, 0};
    if (fromSettings) return {nullptr, loaded.error + "; the built-in layout is used", 0};
    return {nullptr, loaded.error, 2};
}

}  // namespace drev
