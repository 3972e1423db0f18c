// A table read by the numbers the engine counts with: a key 1 to 6, a chord
// code 0 to 63, a layout row 1 to 63, a column 1 to 5. Those numbers are
// signed (Int16, int), as the engine's variables and its tables' contents
// are, and they start where the engine starts counting, not always at 0.
// The table takes such a number as it is, checks it against its own range
// and turns it into a place in its storage, here and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <exception>

namespace drev {

template <typename T, int First, int Last>
struct NumberedTable {
    static_assert(First <= Last, "a table holds at least one entry");
    static constexpr std::size_t Size = static_cast<std::size_t>(Last - First) + 1;

    using value_type = T;
    using iterator = typename std::array<T, Size>::iterator;
    using const_iterator = typename std::array<T, Size>::const_iterator;

    constexpr T& operator[](int number) { return entries[Place(number)]; }
    constexpr const T& operator[](int number) const { return entries[Place(number)]; }

    static constexpr bool Holds(int number) { return number >= First && number <= Last; }

    constexpr iterator begin() { return entries.begin(); }
    constexpr iterator end() { return entries.end(); }
    constexpr const_iterator begin() const { return entries.begin(); }
    constexpr const_iterator end() const { return entries.end(); }
    static constexpr std::size_t size() { return Size; }
    constexpr void fill(const T& value) { entries.fill(value); }

    friend constexpr bool operator==(const NumberedTable&, const NumberedTable&) = default;

    // Public, so that the table is an aggregate: it is written as a braced
    // list of its entries, First's entry first, as an array is.
    std::array<T, Size> entries{};

private:
    // A number outside the table is a fault in the program, never in what
    // a user gave (the readers check that before it gets here): it ends the
    // program, through the key guard that lets every held key go, rather
    // than read or write past the table.
    static constexpr std::size_t Place(int number) {
        if (!Holds(number)) std::terminate();
        return static_cast<std::size_t>(number - First);
    }
};

// The same for a vector, or any container counted from 0, whose entries go
// by a signed number where that number comes from: a group or level as X
// numbers them, a count a C library gives as an int.
template <typename Entries>
constexpr auto& EntryAt(Entries& entries, int number) {
    if (number < 0 || static_cast<std::size_t>(number) >= entries.size()) std::terminate();
    return entries[static_cast<std::size_t>(number)];
}

}  // namespace drev
