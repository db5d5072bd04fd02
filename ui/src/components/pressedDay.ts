// One listener for a whole block of day buttons instead of one per day: a year view holds some
// four hundred, each a listener and a closure made afresh whenever the view is drawn.
import type { IsoDate } from '../../core/core';

// The handler that opens the day whose button (with its data-iso) a click landed in, if any.
export function openPressedDay(open: (iso: IsoDate) => void) {
  return (event: MouseEvent) => {
    const target = event.target instanceof Element ? event.target : null;
    const button = target?.closest<HTMLElement>('button[data-iso]');
    if (button && event.currentTarget instanceof Element && event.currentTarget.contains(button) && button.dataset.iso) {
      open(button.dataset.iso);
    }
  };
}
