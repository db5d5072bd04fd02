// The lit part of the moon icon on its 24 × 24 view box: a half circle on the lit side closed by
// the terminator, a half ellipse whose horizontal radius shrinks to 0 at half light.

export const MOON_RADIUS = 9.5;
// Below this share only the faint disc shows: a sliver thinner than a hairline reads as noise.
export const MOON_VISIBLE = 0.02;

// Short and exact enough for the view box; "-0" never appears.
function num(value: number): string {
  return String(Math.round(value * 1000) / 1000 + 0);
}

// The path of the lit part, or null when nothing is lit. A waxing moon is lit on the right. Sweep
// flag 1 turns clockwise on screen: the first arc runs from the top down the lit side; the second
// comes back up, bulging toward the lit side below half light (crescent) and away from it above
// (gibbous).
export function moonLitPath(illumination: number, waxing: boolean): string | null {
  if (!(illumination > MOON_VISIBLE)) return null;
  const lit = Math.min(1, illumination);
  const rx = MOON_RADIUS * Math.abs(1 - 2 * lit);
  const gibbous = lit > 0.5;
  const s1 = waxing ? 1 : 0;
  const s2 = gibbous ? s1 : 1 - s1;
  const r = num(MOON_RADIUS);
  return `M 12 2.5 A ${r} ${r} 0 0 ${s1} 12 21.5 A ${num(rx)} ${r} 0 0 ${s2} 12 2.5 Z`;
}
