/*
 * Checks the rotations between the J2000 equator and the equator and ecliptic of date. The
 * nutation angles and obliquity are tested first, since the nutation matrix and the true ecliptic
 * rest on them, then the matrices, then the longitudes and latitudes read off through them. The
 * obliquity and nutation result is kept from one call to the next, so the test of that reuse
 * depends on the order of its calls. Elsewhere the expected values are published angles or cases
 * simple enough to work out by hand.
 */
#include "astronomy/frames.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "astronomy/constants.hpp"
#include "support.hpp"

namespace zenmora::astronomy {
namespace {

using testing::utcMs;

// A rotation times its transpose is the identity; the tolerance of 1e-15 leaves room only for a
// few roundings.
void expectOrthogonal(const Mat3& r) {
    const Mat3 product = r * transpose(r);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0 : 0.0, 1e-15);
    }
}

TEST(Nutation, AnglesAndObliquityAtJ2000) {
    const AstroMoment epoch = momentFromInstant(utcMs(2000, 1, 1, 12));
    const NutationAngles angles = nutationAngles(epoch);
    EXPECT_NEAR(angles.dpsi, -14.039, 0.0005);
    EXPECT_NEAR(angles.deps, -5.758, 0.0005);
    EXPECT_NEAR(meanObliquity(epoch), 23.4392794, 5e-8);

    const ObliquityAndNutation both = obliquityAndNutation(epoch);
    EXPECT_EQ(both.dpsi, angles.dpsi);
    EXPECT_EQ(both.deps, angles.deps);
    EXPECT_EQ(both.mobl, meanObliquity(epoch));
    // The angles are in arcseconds and the obliquities in degrees, hence the 3600: 23.4392794 −
    // 5.758 / 3600 gives about 23.43768.
    EXPECT_DOUBLE_EQ(both.tobl, both.mobl + both.deps / 3600.0);
}

TEST(Nutation, KeptResultServesWithinAMicroday) {
    const AstroMoment first = momentFromInstant(utcMs(2024, 4, 8, 18, 17));
    const ObliquityAndNutation kept = obliquityAndNutation(first);
    // 0.9e-6 day is about 0.078 s, just inside the micro-day. A fresh computation would differ in
    // the last digits, so exact equality shows the reuse.
    const AstroMoment near = momentFromUt(first.ut + 0.9e-6);
    const ObliquityAndNutation reused = obliquityAndNutation(near);
    EXPECT_EQ(reused.dpsi, kept.dpsi);
    EXPECT_EQ(reused.tobl, kept.tobl);

    // Beyond the micro-day the value is computed afresh and replaces the kept one.
    const AstroMoment later = momentFromUt(first.ut + 0.5);
    const ObliquityAndNutation fresh = obliquityAndNutation(later);
    EXPECT_EQ(fresh.dpsi, nutationAngles(later).dpsi);
    EXPECT_NE(fresh.dpsi, kept.dpsi);
    EXPECT_EQ(obliquityAndNutation(momentFromUt(later.ut + 0.9e-6)).dpsi, fresh.dpsi);
}

TEST(Frames, RotationsAreOrthogonalAndTheirWayBackIsTheTranspose) {
    const AstroMoment moments[] = {momentFromInstant(utcMs(1900, 1, 1)),
                                   momentFromInstant(utcMs(2024, 4, 8)),
                                   momentFromInstant(utcMs(2100, 12, 31))};
    for (const AstroMoment& t : moments) {
        SCOPED_TRACE(t.ut);
        for (const Mat3& r : {precessionMatrix(t, FrameDirection::FromJ2000),
                              nutationMatrix(t, FrameDirection::FromJ2000), equatorOfDateMatrix(t)}) {
            expectOrthogonal(r);
        }
        const Mat3 there = precessionMatrix(t, FrameDirection::FromJ2000);
        const Mat3 back = precessionMatrix(t, FrameDirection::IntoJ2000);
        const Mat3 nutThere = nutationMatrix(t, FrameDirection::FromJ2000);
        const Mat3 nutBack = nutationMatrix(t, FrameDirection::IntoJ2000);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // Compared exactly, not within a tolerance: both directions must hold the same
                // numbers with rows and columns exchanged.
                EXPECT_EQ(back.m[i][j], there.m[j][i]);
                EXPECT_EQ(nutBack.m[i][j], nutThere.m[j][i]);
            }
        }
    }
}

// Over the century to J2100 (TT) the equinox moves along the ecliptic by the general precession
// p_A = 5029.90″, and the equator's pole turns by θ_A = 2003.72″ (IAU 2006).
TEST(Frames, PrecessionOverACentury) {
    const AstroMoment t = momentFromUt(36525.0 - deltaT(36525.0) / 86400.0);  // TT of J2100
    const Mat3 p = precessionMatrix(t, FrameDirection::FromJ2000);
    // The last diagonal element is the cosine of the angle between the two poles, whichever way
    // the matrix turns.
    const double poleShiftArcsec = std::acos(p.m[2][2]) * constants::kArcsecondsPerRadian;
    EXPECT_NEAR(poleShiftArcsec, 2003.7206, 0.001);
    // The J2000 equinox seen on the mean ecliptic of 2100.
    const ObliquityAndNutation mean{0.0, 0.0, meanObliquity(t), meanObliquity(t)};
    // Zero nutation and the mean obliquity in both places leave precession as the only motion;
    // 5029.90″ is about 1.397°.
    const EclipticCoordinates equinox = trueEclipticOfDate({1.0, 0.0, 0.0}, p, mean);
    EXPECT_NEAR(equinox.lonDeg * 3600.0, 5029.90, 0.01);
}

TEST(Frames, LongitudeRangeAndTheEclipticPole) {
    // With no rotation at all the ecliptic pole comes out as exact zeros: longitude 0.
    const Mat3 identity;
    const ObliquityAndNutation none{};
    const EclipticCoordinates pole = trueEclipticOfDate({0.0, 0.0, 1.0}, identity, none);
    EXPECT_EQ(pole.lonDeg, 0.0);
    EXPECT_EQ(pole.latDeg, 90.0);
    // The length of 2 shows that the latitude depends on direction alone.
    const EclipticCoordinates south = trueEclipticOfDate({0.0, 0.0, -2.0}, identity, none);
    EXPECT_EQ(south.lonDeg, 0.0);
    EXPECT_EQ(south.latDeg, -90.0);

    // The pole of the true ecliptic of a real moment, built back through the rotations.
    const AstroMoment t = momentFromInstant(utcMs(2024, 4, 8, 18, 17));
    const double eps = obliquityAndNutation(t).tobl * constants::kRadiansPerDegree;
    // In the equator of date the ecliptic pole leans from the z axis towards −y by the obliquity.
    const Vec3 poleOfDate{0.0, -std::sin(eps), std::cos(eps)};
    const Vec3 poleJ2000 = transpose(equatorOfDateMatrix(t)) * poleOfDate;
    const EclipticCoordinates realPole = trueEclipticOfDate(Vector3{poleJ2000, t});
    EXPECT_NEAR(realPole.latDeg, 90.0, 1e-9);
    // Rounding leaves tiny x and y at the pole, so its longitude may be anything within the range.
    EXPECT_GE(realPole.lonDeg, 0.0);
    EXPECT_LT(realPole.lonDeg, 360.0);

    // Just below the x axis: close to, but below, 360.
    const EclipticCoordinates below = trueEclipticOfDate({1.0, -1e-9, 0.0}, identity, none);
    EXPECT_GT(below.lonDeg, 359.999);
    EXPECT_LT(below.lonDeg, 360.0);
    const EclipticCoordinates tiny = trueEclipticOfDate({1.0, -1e-300, 0.0}, identity, none);
    // Adding 360 to so small a negative angle rounds to exactly 360, which must come out as 0 to
    // keep the range below 360.
    EXPECT_EQ(tiny.lonDeg, 0.0);
}

}  // namespace
}  // namespace zenmora::astronomy
