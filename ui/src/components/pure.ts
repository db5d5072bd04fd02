// A component drawn again only when one of its props changes (by identity) or a context it reads
// does; the board's parts that do not follow the shown view use it, so a change of view or month
// redraws the view and leaves the rest alone.
import type { Component, ComponentChildren, FunctionComponent } from 'preact';

function differs(before: object, after: object): boolean {
  const a = before as Record<string, unknown>;
  const b = after as Record<string, unknown>;
  for (const name in a) if (!(name in b)) return true;
  for (const name in b) if (a[name] !== b[name]) return true;
  return false;
}

export function pure<P extends object>(render: (props: P) => ComponentChildren): FunctionComponent<P> {
  // Preact calls a function component with its component instance as `this`.
  function Pure(this: Component<P>, props: P) {
    this.shouldComponentUpdate ??= (next: P) => differs(this.props, next);
    return render(props);
  }
  Pure.displayName = render.name;
  return Pure as FunctionComponent<P>;
}
