// Writes the C++ source of the eclipse catalogue (cli/eclipse_catalogue.hpp): the lunar and solar
// eclipse of every lunation whose phase may fall in the eclipse window of a year zenmora-cal
// lists (or of the years given), as the searches find them. Every moment is written exactly: the instant as an integer,
// the day counts as hexadecimal floating literals, which the compiler reads back to the bit.
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "astronomy/eclipses.hpp"
#include "astronomy/time.hpp"
#include "model/eclipse_calendar.hpp"
#include "model/eclipse_catalogue.hpp"

namespace {

using namespace zenmora;

// The years zenmora-cal lists, unless others are given; the catalogue spans the lunations of their
// eclipse tables' windows with one lunation more on each side.
constexpr int kFirstYear = 807;
constexpr int kLastYear = 3199;

// A year of the listed range written in plain digits, or nothing.
std::optional<int> yearArgument(std::string_view text) {
    int year = 0;
    if (text.empty() || text.size() > 4) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        year = year * 10 + (c - '0');
    }
    if (year < kFirstYear || year > kLastYear) return std::nullopt;
    return year;
}

std::string exact(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

std::string moment(const astronomy::AstroMoment& m) {
    char date[32];
    std::snprintf(date, sizeof date, "%" PRId64, m.date);
    return std::string("{") + date + ", " + exact(m.ut) + ", " + exact(m.tt) + "}";
}

// A kind the catalogue can hold: a lower-case word that fits its field with the zero after it.
bool isPlainWord(std::string_view kind) {
    if (kind.empty() || kind.size() >= sizeof(zenmora::model::CataloguedEclipse::kind)) return false;
    for (const char c : kind) {
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}

template <typename Result>
bool writeEclipses(std::FILE* out, const char* name, std::int64_t first, std::int64_t last,
                   std::optional<Result> (*search)(std::int64_t)) {
    std::fprintf(out, "constexpr model::CataloguedEclipse %s[] = {\n", name);
    for (std::int64_t k = first; k <= last; ++k) {
        const std::optional<Result> eclipse = search(k);
        if (!eclipse) continue;
        if (!isPlainWord(eclipse->kind)) {
            std::fprintf(stderr, "make_eclipse_catalogue: lunation %" PRId64 " has the kind '%s'\n", k,
                         eclipse->kind.c_str());
            return false;
        }
        std::fprintf(out, "    {%" PRId64 ", \"%s\", %s, %s},\n", k, eclipse->kind.c_str(),
                     moment(eclipse->peak).c_str(), moment(eclipse->phase).c_str());
    }
    std::fprintf(out, "};\n\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<int> firstYear = argc == 4 ? yearArgument(argv[2]) : kFirstYear;
    const std::optional<int> lastYear = argc == 4 ? yearArgument(argv[3]) : kLastYear;
    if ((argc != 2 && argc != 4) || !firstYear || !lastYear || *firstYear > *lastYear) {
        std::fprintf(stderr, "usage: make_eclipse_catalogue OUTPUT.cpp [FIRST_YEAR LAST_YEAR] (years %d-%d)\n",
                     kFirstYear, kLastYear);
        return 2;
    }
    const std::string path = argv[1];
    const std::string partial = path + ".partial";
    try {
        const std::int64_t first = model::eclipseWindowLunations(*firstYear).first - 1;
        const std::int64_t last = model::eclipseWindowLunations(*lastYear).last + 1;

        std::FILE* out = std::fopen(partial.c_str(), "w");
        if (!out) {
            std::perror(partial.c_str());
            return 1;
        }
        std::fprintf(out,
                     "// Written by make_eclipse_catalogue from the eclipse searches at build time.\n"
                     "#include \"cli/eclipse_catalogue.hpp\"\n\n"
                     "namespace zenmora::cli {\n\nnamespace {\n\n");
        bool written = writeEclipses(out, "kLunar", first, last, astronomy::lunarEclipseOfLunation) &&
                       writeEclipses(out, "kSolar", first, last, astronomy::solarEclipseOfLunation);
        std::fprintf(out,
                     "constexpr model::EclipseCatalogue kCatalogue{%" PRId64 ", %" PRId64 ", kLunar, kSolar};\n\n"
                     "}  // namespace\n\n"
                     "const model::EclipseCatalogue& builtEclipseCatalogue() { return kCatalogue; }\n\n"
                     "}  // namespace zenmora::cli\n",
                     first, last);
        written = std::ferror(out) == 0 && written;
        if (std::fclose(out) != 0) written = false;
        if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
            std::remove(partial.c_str());
            std::fprintf(stderr, "make_eclipse_catalogue: cannot write %s\n", path.c_str());
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        std::remove(partial.c_str());
        std::fprintf(stderr, "make_eclipse_catalogue: %s\n", error.what());
        return 1;
    }
}
