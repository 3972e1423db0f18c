/*
 * Builds the roff source of the layout section from the chord reference and the charts. All chart
 * text passes through RoffText, while the requests such as .SS and .PP are added around it
 * unescaped.
 */
#include "tools/layout-text/man_section.h"

#include "charts/chart_text.h"
#include "charts/chord_reference.h"

#include <cstdint>
#include <cstdio>

namespace drev::charts {
namespace {

// The next code point of UTF-8 text, advancing i.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    // Reads as 0 past the end, so a sequence cut short at the end of the text causes no read
    // outside it.
    const auto byte = [&](std::size_t at) { return std::uint8_t(at < text.size() ? text[at] : 0); };
    const std::uint8_t lead = byte(i);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte. For C3 A9 the length is 2 and the mask
    // 0x1F, leaving 3; the loop then makes 3 << 6 | 0x29 = 0xE9, "é".
    char32_t codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) codePoint = codePoint << 6 | (byte(i + k) & 0x3F);
    i += length;
    return codePoint;
}

std::string Line(std::string_view text) { return RoffText(text) + "\n"; }

}  // namespace

std::string RoffText(std::string_view utf8) {
    std::string roff;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, i);
        switch (c) {
            case '\\': roff += "\\e"; break;
            case '-': roff += "\\-"; break;
            case '\'': roff += "\\(aq"; break;
            case '`': roff += "\\(ga"; break;
            case '^': roff += "\\(ha"; break;
            case '~': roff += "\\(ti"; break;
            default:
                if (c < 0x80) {
                    roff += char(c);
                } else {
                    char escape[16];
                    // At least four hexadecimal digits, so 0xE9 becomes \[u00E9]. Six digits are
                    // the longest that NextCodePoint can yield, which fits the buffer.
                    std::snprintf(escape, sizeof escape, "\\[u%04X]", unsigned(c));
                    roff += escape;
                }
        }
    }
    // "." and "'" start requests at the beginning of a line.
    if (!roff.empty() && (roff.front() == '.' || roff.front() == '\'')) roff.insert(0, "\\&");
    return roff;
}

std::string LayoutManSection() {
    std::string roff = ".SH LAYOUT\n";
    roff += "Every chord of every mode, then the charts of the help windows, as text.\n";
    roff += Line(TextOfChart(Chart::MainCharacters).intro);
    const auto subsection = [&roff](const ChartText& text) {
        roff += ".SS " + RoffText(text.title) + "\n";
        for (const ChartTextSection& section : text.sections) {
            // Headings that already end in a colon do not get a second one.
            const bool colon = section.heading.ends_with(':');
            // Between .nf and .fi roff keeps the line breaks, so the lines of a chart are not run
            // together into a paragraph.
            roff += ".PP\n" + Line(section.heading + (colon ? "" : ":")) + ".RS\n.nf\n";
            for (const std::string& line : section.lines) roff += Line(line);
            roff += ".fi\n.RE\n";
        }
    };
    subsection(ReferenceText());
    for (Chart chart : AllCharts) subsection(TextOfChart(chart));
    return roff;
}

}  // namespace drev::charts
