#include "platform/braille/louis_table.h"

#include "platform/braille/louis_fitness.h"
#include "platform/braille/louis_log.h"

#include <liblouis.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

// liblouis's own resolver and table folders, exported by the library
// though not in its header: where it finds a table named by a file name or
// by an include line in another table, so that the tables looked at before
// liblouis opens them are the very files it would open.
extern "C" char** EXPORT_CALL _lou_defaultTableResolver(const char* tableList, const char* base);
extern "C" char* EXPORT_CALL _lou_getTablePath(void);

namespace drev {
namespace {

// No file name is longer; liblouis copies a name into buffers of its own
// without looking at its length.
constexpr std::size_t MaxTableNameLength = 255;
// Deeper than any table's includes; a chain deeper still is refused before
// liblouis follows it.
constexpr std::size_t MaxIncludeDepth = 32;

// A string liblouis gave, freed as its documentation asks.
std::string Taken(char* owned) {
    std::string text = owned != nullptr ? owned : "";
    std::free(owned);
    return text;
}

std::string Quoted(std::string_view name) {
    constexpr std::size_t Shown = 60;
    return "Braille table '" + std::string(name.substr(0, Shown)) + (name.size() > Shown ? "..." : "") + "'";
}

bool IsRegularFile(const std::string& path) {
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The file liblouis would open for `name` (included from `base`, or from
// nowhere), or empty.
std::string Resolved(const std::string& name, const char* base) {
    char** files = _lou_defaultTableResolver(name.c_str(), base);
    std::string file = files != nullptr && files[0] != nullptr ? files[0] : "";
    for (char** each = files; each != nullptr && *each != nullptr; ++each) std::free(*each);
    std::free(files);
    return file;
}

// The names a table's include lines name.
std::vector<std::string> Includes(const std::string& file) {
    std::vector<std::string> names;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 7, "include") != 0) continue;
        const std::size_t name = line.find_first_not_of(" \t", start + 7);
        if (name == std::string::npos || name == start + 7) continue;
        names.push_back(line.substr(name, line.find_first_of(" \t\r", name) - name));
    }
    return names;
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The loop that closes on chain[from]: "a.ctb includes b.cti, which includes a.ctb".
std::string Loop(const std::vector<std::string>& chain, std::size_t from) {
    std::string words = FileName(chain[from]);
    for (std::size_t i = from + 1; i < chain.size(); ++i)
        words += (i == from + 1 ? " includes " : ", which includes ") + FileName(chain[i]);
    return words + (chain.size() == from + 1 ? " includes " : ", which includes ") + FileName(chain[from]);
}

// What stops liblouis from reading the table and everything it includes
// safely: a file that is no regular file (a FIFO would wait forever), a
// table that includes itself through others (liblouis would recurse until
// it crashed). Empty when there is none; each file is looked at once.
std::string IncludeProblem(const std::string& file, std::vector<std::string>& chain, std::set<std::string>& done) {
    if (!IsRegularFile(file)) return file + " is not a regular file";
    if (chain.size() >= MaxIncludeDepth) return FileName(file) + " is included more than 32 deep";
    if (!done.insert(file).second) return {};
    chain.push_back(file);
    for (const std::string& name : Includes(file)) {
        const std::string included = Resolved(name, file.c_str());
        if (included.empty()) continue;  // liblouis says so itself
        char* real = ::realpath(included.c_str(), nullptr);
        const std::string canonical = real != nullptr ? real : included;
        std::free(real);
        if (const auto seen = std::find(chain.begin(), chain.end(), canonical); seen != chain.end())
            return Loop(chain, static_cast<std::size_t>(seen - chain.begin())) + ", a loop";
        if (std::string problem = IncludeProblem(canonical, chain, done); !problem.empty()) return problem;
    }
    chain.pop_back();
    return {};
}

std::string TableFilesProblem(const std::string& name) {
    const std::string file = Resolved(name, nullptr);
    if (file.empty()) return {};  // not found: liblouis's own words say so
    char* real = ::realpath(file.c_str(), nullptr);
    const std::string canonical = real != nullptr ? real : file;
    std::free(real);
    std::vector<std::string> chain;
    std::set<std::string> done;
    return IncludeProblem(canonical, chain, done);
}

// Every regular file in liblouis's table folders, so that a FIFO or a
// device there is never opened while the tables are listed.
std::vector<std::string> RegularTableFiles() {
    std::vector<std::string> files;
    char* path = _lou_getTablePath();
    const std::string folders = path != nullptr ? path : "";
    std::free(path);
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(',', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        std::error_code error;
        if (folder.empty()) continue;
        for (std::filesystem::directory_iterator entry(folder, error), last; !error && entry != last;
             entry.increment(error))
            if (entry->is_regular_file(error)) files.push_back(entry->path().string());
    }
    return files;
}

// Only a plain file name: liblouis reads a list of tables from a comma, and
// a folder would open files from anywhere.
bool PlainFileName(std::string_view name) {
    return !name.empty() && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
           });
}

// liblouis gives a cell it has no character for as the Braille pattern
// itself, or as a private-use character when the cell is only a part of a
// longer sign.
bool IsPlaceholder(char32_t c) { return (c >= 0x2800 && c <= 0x28FF) || (c >= 0xE000 && c <= 0xF8FF); }

// liblouis writes a cell it cannot read, without noUndefinedDots, as its
// dots between \ and /.
std::size_t EscapedCellAtEnd(std::u32string_view text) {
    if (text.size() < 3 || text.back() != U'/') return 0;
    std::size_t start = text.size() - 1;
    while (start > 0 && text[start - 1] >= U'1' && text[start - 1] <= U'8') --start;
    return start > 0 && start < text.size() - 1 && text[start - 1] == U'\\' ? text.size() - start + 1 : 0;
}

// The text without the cells at its end that have no character yet.
std::u32string_view WithoutUnreadEnd(std::u32string_view text) {
    for (;;) {
        if (!text.empty() && IsPlaceholder(text.back())) text.remove_suffix(1);
        else if (const std::size_t escaped = EscapedCellAtEnd(text)) text.remove_suffix(escaped);
        else return text;
    }
}

}  // namespace

LouisTable::Opened LouisTable::Open(std::string_view name) {
    if (!PlainFileName(name))
        return {nullptr, Quoted(name) + ": give a table's file name, such as en-ueb-g2.ctb; "
                         "--braille-table list lists them"};
    if (name.size() > MaxTableNameLength)
        return {nullptr, Quoted(name) + ": longer than any file name (" + std::to_string(name.size()) +
                             " characters); --braille-table list lists the tables"};
    const std::string file(name);
    std::string problem;
    {
        LouisLog quiet;  // a table not found is said below, once
        problem = TableFilesProblem(file);
    }
    LouisLog log;
    if (!problem.empty())
        return {nullptr, Quoted(name) + ": " + problem + ", so liblouis cannot read it; "
                                                          "--braille-table list lists the tables"};
    if (lou_getTable(file.c_str()) == nullptr) {
        const std::string said = log.Line();
        return {nullptr, Quoted(name) + ": " + (said.empty() ? "liblouis cannot open or compile it" : said) +
                             "; --braille-table list lists the tables"};
    }
    const LouisTableFacts facts = ExamineLouisTable(file);
    if (!facts.problem.empty())
        return {nullptr, Quoted(name) + " cannot serve for typing on six keys: " + facts.problem +
                             "; --braille-table list lists those that can"};
    std::unique_ptr<LouisTable> table(new LouisTable(file, facts.contracted));
    return {std::move(table), {}};
}

std::u32string LouisTable::Read(const BrailleCells& cells, int mode) const {
    std::vector<widechar> in;
    in.reserve(cells.size());
    for (const std::uint8_t cell : cells) in.push_back(LOU_DOTS | cell);
    // A cell can stand for a long group of letters; liblouis stops where the
    // room ends, so there is room for the longest.
    std::vector<widechar> out(cells.size() * 16 + 16);
    int inLength = static_cast<int>(in.size());
    int outLength = static_cast<int>(out.size());
    if (in.empty() || lou_backTranslateString(name_.c_str(), in.data(), &inLength, out.data(), &outLength,
                                              nullptr, nullptr, mode | dotsIO) == 0)
        return {};
    return std::u32string(out.begin(), out.begin() + outLength);
}

BackTranslation LouisTable::BackTranslate(const BrailleCells& cells, bool wordEnded) const {
    // partialTrans keeps word rules from firing inside a word that is still
    // being typed; only contracted tables have such rules.
    const int mode = !wordEnded && contracted_ ? partialTrans : 0;
    const std::u32string quiet = Read(cells, mode | noUndefinedDots);
    const std::u32string full = Read(cells, mode);
    // An indicator at the end gives no text of its own: the word reads the
    // same without it.
    const bool silentLastCell =
        !cells.empty() && Read(BrailleCells(cells.begin(), cells.end() - 1), mode | noUndefinedDots) == quiet;
    // Read with and without the undefined cells: the same text, up to cells
    // at the end that wait for the sign they are a part of.
    const std::u32string_view read = WithoutUnreadEnd(quiet);
    const bool sameText = read == WithoutUnreadEnd(full) && std::none_of(read.begin(), read.end(), IsPlaceholder);
    std::u32string text(read);
    std::erase_if(text, IsPlaceholder);
    if (sameText && read.size() == full.size() && !silentLastCell)
        return {BackTranslation::Kind::Text, std::move(text)};
    if (sameText && !wordEnded) return {BackTranslation::Kind::AwaitingMore, std::move(text)};
    return {BackTranslation::Kind::Untranslatable, std::move(text)};
}

bool SwitchBrailleTable(ChordEngine& engine, LouisTable::Opened& held, const std::string& name) {
    if (!engine.PendingBrailleCells().empty()) return false;
    LouisTable::Opened opened;
    if (!name.empty() && !(opened = LouisTable::Open(name)).table) return false;
    engine.UseBrailleTable(opened.table.get());
    held = std::move(opened);  // the table left is no longer used
    return true;
}

namespace {

// Tables that carry no metadata (cs-g1.ctb, es-g1.ctb) are not in
// liblouis's list: they are found among the regular files of the table
// folders, named as tables are (.ctb, .utb, .tbl), and named by the language
// of their file name's code ("cs" of cs-g1.ctb) where a listed table gives it.
std::vector<std::string> TablesWithoutMetadata(const std::vector<std::string>& files,
                                               const std::set<std::string>& listed,
                                               const std::map<std::string, std::string>& languages) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    for (const std::string& path : files) {
        const fs::path entry(path);
        const std::string extension = entry.extension().string();
        if (extension != ".ctb" && extension != ".utb" && extension != ".tbl") continue;
        const std::string file = entry.filename().string();
        if (listed.contains(path) || !PlainFileName(file)) continue;
        if (languages.contains(file.substr(0, file.find_first_of("-_.")))) found.push_back(path);
    }
    return found;
}

}  // namespace

std::vector<BrailleTableInfo> BrailleTables(bool all) {
    LouisLog log;  // tables with faulty metadata are left out, silently
    // Only regular files are indexed, so that a FIFO or a device in a table
    // folder is never opened.
    const std::vector<std::string> files = RegularTableFiles();
    std::vector<const char*> names;
    for (const std::string& file : files) names.push_back(file.c_str());
    names.push_back(nullptr);
    lou_indexTables(names.data());
    std::set<std::string> listed;
    char** tables = lou_listTables();
    for (char** table = tables; table != nullptr && *table != nullptr; ++table) {
        listed.insert(*table);
        std::free(*table);
    }
    std::free(tables);
    std::map<std::string, std::string> languages;  // language code -> in words
    std::vector<BrailleTableInfo> found;
    const auto add = [&](const std::string& path) {
        // A table that loops or includes a FIFO would crash or stop liblouis.
        const std::string unsafe = TableFilesProblem(path);
        LouisTableFacts facts = unsafe.empty() ? ExamineLouisTable(path) : LouisTableFacts{};
        if (!unsafe.empty()) facts.problem = unsafe;
        BrailleTableInfo entry;
        entry.name = path.substr(path.find_last_of('/') + 1);
        entry.language = std::move(facts.language);
        entry.kind = std::move(facts.kind);
        entry.problem = std::move(facts.problem);
        entry.shown = Taken(lou_getTableInfo(path.c_str(), "display-name"));
        const std::string code = Taken(lou_getTableInfo(path.c_str(), "language"));
        if (!code.empty() && !entry.language.empty()) languages.emplace(code, entry.language);
        if (entry.language.empty()) {
            const auto known = languages.find(entry.name.substr(0, entry.name.find_first_of("-_.")));
            if (known != languages.end()) entry.language = known->second;
        }
        if (all || entry.problem.empty()) found.push_back(std::move(entry));
    };
    for (const std::string& path : listed) add(path);
    for (const std::string& path : TablesWithoutMetadata(files, listed, languages)) add(path);
    // The self-check compiled every table (some 40 MB): liblouis lets go of
    // them all, and compiles the one in use again at its next cell.
    lou_free();
    std::sort(found.begin(), found.end(), [](const BrailleTableInfo& a, const BrailleTableInfo& b) {
        return std::tie(a.language, a.name) < std::tie(b.language, b.name);
    });
    return found;
}

std::string BrailleTableList(bool all) {
    std::string text;
    for (const BrailleTableInfo& table : BrailleTables(all)) {
        std::string about = table.shown;
        if (!table.problem.empty()) about += (about.empty() ? "" : "; ") + std::string("not for six keys: ") + table.problem;
        char line[1024];
        std::snprintf(line, sizeof line, "%-28s %-20s %-21s %s\n", table.name.c_str(), table.language.c_str(),
                      table.kind.empty() ? "-" : table.kind.c_str(), about.c_str());
        text += line;
    }
    return text;
}

}  // namespace drev
