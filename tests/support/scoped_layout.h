// A layout in use for one test, read from text (a text the reader refuses
// throws); the built-in layout again when the test ends.
#pragma once

#include "engine/layout/chord_layout.h"
#include "engine/layout/layout_file.h"

#include <memory>
#include <stdexcept>
#include <string_view>

namespace drev::testing {

class ScopedLayout {
public:
    explicit ScopedLayout(std::string_view text) {
        LayoutReading reading = ReadLayoutText(text, "test.layout");
        if (!reading.layout) throw std::runtime_error(LayoutFaultLine("test.layout", *reading.fault));
        UseLayout(std::make_shared<const ChordLayout>(std::move(*reading.layout)));
    }
    ~ScopedLayout() { UseLayout(nullptr); }
    ScopedLayout(const ScopedLayout&) = delete;
    ScopedLayout& operator=(const ScopedLayout&) = delete;
};

}  // namespace drev::testing
