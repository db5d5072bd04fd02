// The slot for the update status line at the foot of the settings area: the state of the update
// service (checking, up to date, a new version, downloading, ready to restart), drawn by the
// update prompt once the service exists.
export function UpdateStatus() {
  return null;
}
