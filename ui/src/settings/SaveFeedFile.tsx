// The slot for "save as calendar file": the chosen feed, made by the core, saved and opened with
// the system's calendar application. It is offered where the build names no feed publisher; until
// it is built, the feed block shows only its heading and the choice.
import type { Feed } from '../feed';

export function SaveFeedFile(_props: { feed: Feed }) {
  return null;
}
