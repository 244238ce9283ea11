// Archives in panels: opening them (`opening.ts`), extracting with the
// password loop (`extraction.ts`), copying and moving out and in
// (`transfers.ts`), whole archives made and unpacked (`packing.ts`), and the
// editing only ZIP archives allow (`edits.ts`). This file holds what they
// share and puts them together.
import type { api } from '../../../api/api';
import type { ArchiveEntry, PluginDef, WcxTarget, ZipRename } from '../../../api/records';
import type { Settings } from '../../../settings/settings';
import type { PanelState } from '../../panel/panelState';
import { joinLocal } from '../../path/pathKinds';
import type { Places } from '..';
import { type ArchiveView, entryFolder } from './place';
import type { ToastType } from '../../services/toasts';
import type { FileEntry, Row, Side } from '../../types';
import type { Jobs } from '../../ops/jobs/jobs';
import { createArchiveEdits } from './edits';
import { archiveDialogs, createExtractions } from './extraction';
import { skippedEntriesText } from './results';
import type { DialogRequest } from '../../ops/flows/requests';
import { cancelled } from './common';
import { createArchiveOpening } from './opening';
import { createArchivePacking } from './packing';
import { createArchiveDrops } from './drops';
import { createArchiveTransfers } from './transfers';

export type ArchiveApi = Pick<
  typeof api,
  'zipExtract' | 'wcxExtract' | 'zipList' | 'wcxList' | 'zipCreate' | 'zipDelete' | 'zipAdd'
  | 'zipRename' | 'zipNewEntry' | 'inspectPluginZip' | 'installPluginFromFile' | 'pluginsGet'
  | 'tempDir' | 'openPath' | 'editFile' | 'deleteItems' | 'listDir'
>;

/** What the archive flows need of the panels. */
export interface ArchivePanels {
  openArchive(side: Side, row: Row): Promise<boolean>;
  rereadArchive(side: Side, cursor?: string | null): Promise<boolean>;
  refreshPanel(side: Side): void;
  plugins(): PluginDef[];
  setPlugins(list: unknown): void;
  /** Where each path lives, with the verbs of its folders. */
  places: Places;
}

export interface ArchiveFlowDeps {
  api: ArchiveApi;
  panels: ArchivePanels;
  panel(side: Side): PanelState;
  rows(side: Side): Row[];
  active(): Side;
  settings(): Settings;
  toast(message: string, type?: ToastType): void;
  dialog(req: DialogRequest | null): void;
  jobs: Jobs;
  newJobId(): string;
  /** Shows a file in the built-in viewer (when the viewer exists). */
  /** Shows a row in the viewer; `entry` names the archive entry the row's file was extracted from. */
  showViewer?(side: Side, row: Row, entry?: string): void;
}

export { pluginAddedText, splitExtensions, stem } from './common';

export type ArchiveFlows = ReturnType<typeof createArchiveFlows>;

/** What the archive flows share: dialogs as promises, extraction with the password loop, and the panels' folders. */
function createArchiveTools(d: ArchiveFlowDeps) {
  /** Passwords typed for archives, by archive path, for the life of the page. */
  const passwords = new Map<string, string>();
  const dialogs = archiveDialogs(d.dialog);
  const { extractWithPassword, extractionJob } = createExtractions(d, dialogs.ask, passwords, cancelled);

  /**
   * One file of an archive into a temporary folder of its own (so two entries
   * of one name never meet); answers the extracted file's path.
   */
  async function extractToTemp(view: ArchiveView, row: Row, prompt = true): Promise<string> {
    const temp = await d.api.tempDir();
    const dest = joinLocal(temp, `arc-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`);
    const report = await extractWithPassword({
      packer: view.plugin, archivePath: view.path, targets: [{ path: row.path, isDir: false }],
      strip: entryFolder(row.path), dest, prompt, jobId: null,
    });
    if (report.skipped.length > 0) throw skippedEntriesText(report.skipped, false);
    return joinLocal(dest, row.name);
  }

  return {
    ...dialogs,
    extractWithPassword,
    extractionJob,
    extractToTemp,
    cancelled,
    refreshBoth: () => {
      d.panels.refreshPanel(0);
      d.panels.refreshPanel(1);
    },
    /** A folder that takes local files in (a folder of the disk): where extractions may land. */
    takesFiles: (path: string) => !!d.panels.places.folderAt(path).receive,
    shown: (p: PanelState) => d.panels.places.shown(p),
  };
}

export type ArchiveTools = ReturnType<typeof createArchiveTools>;

export function createArchiveFlows(d: ArchiveFlowDeps) {
  const tools = createArchiveTools(d);
  const opening = createArchiveOpening(d, tools);
  const transfers = createArchiveTransfers(d, tools);
  const edits = createArchiveEdits(d, tools);
  return {
    ...opening,
    ...transfers,
    ...createArchiveDrops(d, tools, transfers),
    ...createArchivePacking(d, tools),
    openArchiveFile: (side: Side, row: Row) => void opening.openArchiveFile(side, row),
    openArchiveEntry: (row: Row, view: ArchiveView) => void opening.openArchiveEntry(row, view),
    extractToTemp: tools.extractToTemp,
    extractWithPassword: tools.extractWithPassword,
    deleteInside: edits.deleteInside,
    newEntry: edits.newEntry,
    rename: edits.rename,
    renameMany: edits.renameMany,
    edit: edits.edit,
  };
}
