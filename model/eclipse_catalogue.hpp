// A catalogue of the eclipses of a span of lunations, made before the program runs by the very
// searches it stands for. A program that lists many years installs one at its start and the
// lunation lookups of the eclipse tables answer from it; lunations outside it are still searched.
// The model never carries one itself: zenmora-cal installs one of every year it lists, the
// WebAssembly core one of 2000-2100 written by its own build of the searches, and whatever
// installs none (the tests of the search) searches every lunation.
#pragma once

#include <cstdint>
#include <span>

#include "astronomy/time.hpp"

namespace zenmora::model {

// The eclipse at the full moon (lunar) or new moon (solar) of one lunation, field for field what
// astronomy::lunarEclipseOfLunation or solarEclipseOfLunation gives. The kind is held in place,
// not pointed to, so that a catalogue of thousands needs no relocation when the program loads.
struct CataloguedEclipse {
    std::int64_t lunation = 0;
    char kind[12] = {};  // "penumbral", "partial", "annular" or "total", ended by a zero
    astronomy::AstroMoment peak;
    astronomy::AstroMoment phase;
};

// Lunations firstLunation … lastLunation: those with an eclipse are listed in rising lunation
// order, and every other lunation of the span has none.
struct EclipseCatalogue {
    std::int64_t firstLunation = 0;
    std::int64_t lastLunation = -1;
    std::span<const CataloguedEclipse> lunar;
    std::span<const CataloguedEclipse> solar;
};

// Makes the eclipse tables take the lunations of `catalogue` from it (null: search them all). The
// catalogue must outlive its use. Call it before any eclipse lookup and while no other thread
// runs one: the lookups read it without a lock.
void installEclipseCatalogue(const EclipseCatalogue* catalogue);

}  // namespace zenmora::model
