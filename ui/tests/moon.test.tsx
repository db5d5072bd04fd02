import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import { MoonIcon } from '../src/components/MoonIcon';
import { moonLitPath } from '../src/components/moon';

describe('moon icon', () => {
  it.each([
    // illumination, waxing, path of the lit part
    [0, true, null],
    [0.02, true, null],
    [1 / 15, true, 'M 12 2.5 A 9.5 9.5 0 0 1 12 21.5 A 8.233 9.5 0 0 0 12 2.5 Z'],
    [1 / 15, false, 'M 12 2.5 A 9.5 9.5 0 0 0 12 21.5 A 8.233 9.5 0 0 1 12 2.5 Z'],
    [0.5, true, 'M 12 2.5 A 9.5 9.5 0 0 1 12 21.5 A 0 9.5 0 0 0 12 2.5 Z'],
    [0.5, false, 'M 12 2.5 A 9.5 9.5 0 0 0 12 21.5 A 0 9.5 0 0 1 12 2.5 Z'],
    [0.8, true, 'M 12 2.5 A 9.5 9.5 0 0 1 12 21.5 A 5.7 9.5 0 0 1 12 2.5 Z'],
    [0.8, false, 'M 12 2.5 A 9.5 9.5 0 0 0 12 21.5 A 5.7 9.5 0 0 0 12 2.5 Z'],
    [1, true, 'M 12 2.5 A 9.5 9.5 0 0 1 12 21.5 A 9.5 9.5 0 0 1 12 2.5 Z'],
    [1, false, 'M 12 2.5 A 9.5 9.5 0 0 0 12 21.5 A 9.5 9.5 0 0 0 12 2.5 Z'],
    [Number.NaN, true, null],
  ])('at %s (waxing %s) the lit part is %s', (illumination, waxing, path) => {
    expect(moonLitPath(illumination, waxing)).toBe(path);
  });

  it('draws disc, lit part and outline, bottom to top, 16 pixels unless told', () => {
    const host = document.createElement('div');
    render(<MoonIcon illumination={1 / 15} waxing />, host);
    const svg = host.querySelector('svg')!;
    expect(svg.getAttribute('width')).toBe('16');
    expect(svg.getAttribute('viewBox')).toBe('0 0 24 24');
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    expect([...svg.children].map((layer) => layer.getAttribute('class'))).toEqual(['moon-disc', 'moon-lit', 'moon-outline']);

    render(<MoonIcon illumination={0} waxing={false} size={34} />, host);
    expect(host.querySelector('svg')!.getAttribute('width')).toBe('34');
    expect([...host.querySelector('svg')!.children].map((layer) => layer.getAttribute('class'))).toEqual([
      'moon-disc',
      'moon-outline',
    ]);
  });
});
