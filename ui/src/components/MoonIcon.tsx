import { MOON_RADIUS, moonLitPath } from './moon';

interface Props {
  illumination: number;
  waxing: boolean;
  size?: number;
}

// Decoration only: the phase is also told in words wherever it matters.
export function MoonIcon({ illumination, waxing, size = 16 }: Props) {
  const lit = moonLitPath(illumination, waxing);
  return (
    <svg class="moon" width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <circle class="moon-disc" cx="12" cy="12" r={MOON_RADIUS} />
      {lit && <path class="moon-lit" d={lit} />}
      <circle class="moon-outline" cx="12" cy="12" r={MOON_RADIUS} />
    </svg>
  );
}
