// An archive shown as folders on top of the panel's folder: opening it,
// entering its folders, reading it again after a change, and going up.
import { type PanelState, clampCursor, indexOfName } from '../panel/panelState';
import {
  type ArchiveListApi, type ArchiveView, archiveRows, archiveUp, listArchive, packerFor,
} from '../places/archive/place';
import { api as sharedApi } from '../../api/api';
import type { Row, Side } from '../types';
import type { Core } from './core';
import type { Navigation } from './navigation';

export function createArchiveView(c: Core, nav: Navigation) {
  const { d, panel, visible, updatePanel } = c;
  const archiveApi: ArchiveListApi = d.archives ?? sharedApi;

  /** Shows one folder of the panel's archive; the cursor goes to `cursor` when it is there, else to the top. */
  function showArchiveFolder(side: Side, view: ArchiveView, cursor?: string | null) {
    updatePanel(side, (p) => {
      const next: PanelState = {
        ...p, archive: view, entries: archiveRows(view.all, view.inner), branch: false, selected: new Set(), cursor: 0, filter: '',
      };
      return { ...next, cursor: Math.max(0, indexOfName(visible(next), cursor)) };
    });
  }

  /** Opens an archive file of the panel's folder as folders; a listing failure leaves the panel as it was. */
  function openArchive(side: Side, row: Row): Promise<boolean> {
    const packer = packerFor(row.ext, c.session.plugins);
    if (!packer) return Promise.resolve(false);
    return c.latestListing(
      side,
      () => listArchive(archiveApi, packer, row.path),
      (all) => showArchiveFolder(side, { plugin: packer, path: row.path, all, inner: '' }),
      false,
    );
  }

  function enterArchiveFolder(side: Side, inner: string, cursor?: string | null) {
    const view = panel(side).archive;
    if (view) showArchiveFolder(side, { ...view, inner }, cursor);
  }

  /**
   * Reads the panel's archive again after a change: the selection is emptied
   * and the cursor goes to the named row when it is there, else stays.
   */
  function rereadArchive(side: Side, cursor?: string | null): Promise<boolean> {
    const view = panel(side).archive;
    if (!view) return Promise.resolve(false);
    return c.latestListing(
      side,
      () => listArchive(archiveApi, view.plugin, view.path),
      (all) => updatePanel(side, (p) => {
        const shown = p.archive;
        if (shown?.path !== view.path) return p;
        const archive = { ...shown, all };
        const next: PanelState = { ...p, archive, entries: archiveRows(archive.all, archive.inner), selected: new Set() };
        const rows = visible(next);
        const at = indexOfName(rows, cursor);
        return { ...next, cursor: at >= 0 ? at : clampCursor(p.cursor, rows.length) };
      }),
      false,
    );
  }

  /** Up inside an archive: the folder above, or out of the archive onto its file. */
  function archiveGoUp(side: Side, view: ArchiveView) {
    const up = archiveUp(view.inner);
    if (up) return enterArchiveFolder(side, up.inner, up.cursor);
    const name = view.path.slice(view.path.lastIndexOf('/') + 1);
    void nav.loadFolder(side, panel(side).cwd, name);
  }

  return { openArchive, enterArchiveFolder, rereadArchive, archiveGoUp };
}
