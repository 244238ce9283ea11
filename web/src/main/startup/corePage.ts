// Which page the main page's address asks for: `?page=core` shows the
// page-core check page instead of the two-panel window.
export function isCorePage(): boolean {
  return new URLSearchParams(window.location.search).get('page') === 'core';
}
