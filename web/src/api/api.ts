// The one table through which the pages invoke back-end commands. Each method
// sends its parameters under the command's keys; answers and error texts come
// back unchanged (no time-outs, retries or caching here).

import { putBackAfterSave } from './archiveCopies';
import { call } from './call';
import type {
  ArchiveEntry, FileEntry, FileOpResult, LaunchRequest, ListingPart, NetConfig, PluginDef, RenamePair, Resize,
  SearchOptions, TextPreview, ThumbAnswer, VcsChange, VideoOpts, WcxTarget, ZipRename,
} from './records';
import { remoteApi } from './remote';

/** Trimmed text, or null when nothing is left. */
function blankToNull(v: string | null | undefined): string | null {
  const t = (v ?? '').trim();
  return t === '' ? null : t;
}

const localApi = {
  cliArgs: () => call<'cli_args', LaunchRequest>('cli_args', {}),
  listDrives: () => call<'list_drives', FileEntry[]>('list_drives', {}),
  listDir: (path: string) => call<'list_dir', FileEntry[]>('list_dir', { path }),
  /** The first part of a folder's listing; with `more`, the others come as events (api/listingParts.ts). */
  listDirStream: (path: string, listId: string) => call<'list_dir_stream', ListingPart>('list_dir_stream', { path, listId }),
  listDirRecursive: (path: string) => call<'list_dir_recursive', FileEntry[]>('list_dir_recursive', { path }),
  homeDir: () => call<'home_dir', string>('home_dir', {}),
  tempDir: () => call<'temp_dir', string>('temp_dir', {}),
  dragIcon: () => call<'drag_icon', string>('drag_icon', {}),
  openPath: (path: string) => call<'open_path', null>('open_path', { path }),
  editFile: (path: string, editor?: string | null) => call<'edit_file', null>('edit_file', { path, editor: editor ?? null }),
  revealInExplorer: (path: string) => call<'reveal_in_explorer', null>('reveal_in_explorer', { path }),
  everythingSearch: (query: string, max: number) => call<'everything_search', FileEntry[]>('everything_search', { query, max }),
  everythingList: (query: string, max: number) => call<'everything_list', FileEntry[]>('everything_list', { query, max }),
  weatherGet: (city: string | null | undefined, units: string, refresh: boolean) =>
    call('weather_get', { city: blankToNull(city), units, refresh }),
  themeGalleryIndex: () => call<'theme_gallery_index', string>('theme_gallery_index', {}),
  themeGalleryCss: (file: string) => call<'theme_gallery_css', string>('theme_gallery_css', { file }),
  winTransparencyEnabled: () => call<'win_transparency_enabled', boolean>('win_transparency_enabled', {}),
  aiSaveKey: (provider: string, key: string) => call<'ai_save_key', null>('ai_save_key', { provider, key }),
  aiHasKey: (provider: string) => call<'ai_has_key', boolean>('ai_has_key', { provider }),
  aiDeleteKey: (provider: string) => call<'ai_delete_key', null>('ai_delete_key', { provider }),
  aiCheckKey: (provider: string, key?: string | null) => call('ai_check_key', { provider, key: blankToNull(key) }),
  aiListModels: (provider: string, refresh = false) => call('ai_list_models', { provider, refresh }),
  shellContextMenu: (paths: string[], extended: boolean) => call('shell_context_menu', { paths, extended }),
  openTerminal: (dir: string, shell?: string | null, profile?: string | null) =>
    call<'open_terminal', null>('open_terminal', { dir, shell: shell ?? null, profile: profile ?? null }),
  runCommand: (dir: string, command: string) => call<'run_command', null>('run_command', { dir, command }),
  runExec: (path: string, params?: string | null, dir?: string | null) => call<'run_exec', null>('run_exec', { path, params, dir }),
  makeListFile: (lines: string[], utf8: boolean) => call<'make_list_file', string>('make_list_file', { lines, utf8 }),
  termOpen: (id: number, dir: string, shell: string, cols: number, rows: number) =>
    call<'term_open', { shell?: string } | null>('term_open', { id, dir, shell, cols, rows }),
  termWrite: (id: number, data: string) => call<'term_write', null>('term_write', { id, data }),
  termResize: (id: number, cols: number, rows: number) => call<'term_resize', null>('term_resize', { id, cols, rows }),
  termKill: (id: number) => call<'term_kill', null>('term_kill', { id }),
  writeTextFile: (path: string, text: string) => putBackAfterSave(path, call<'write_text_file', null>('write_text_file', { path, text })),
  /** `ownDocument`: a save nobody asked for (an automatic one), which never follows a link out of the folder. */
  writeTextEnc: (path: string, text: string, encoding: string, ownDocument = false) =>
    putBackAfterSave(path, call<'write_text_enc', null>('write_text_enc', { path, text, encoding, ...(ownDocument ? { ownDocument } : {}) })),
  canvasLoad: (dir: string) => call<'canvas_load', string | null>('canvas_load', { dir }),
  canvasSave: (dir: string, json: string) => call<'canvas_save', null>('canvas_save', { dir, json }),
  notesDir: (custom?: string | null) => call<'notes_dir', string>('notes_dir', { custom: custom ?? null }),
  copyItems: (jobId: string, sources: string[], destDir: string, onConflict: string) =>
    call<'copy_items', FileOpResult>('copy_items', { jobId, sources, destDir, onConflict }),
  moveItems: (jobId: string, sources: string[], destDir: string, onConflict: string) =>
    call<'move_items', FileOpResult>('move_items', { jobId, sources, destDir, onConflict }),
  cancelJob: (jobId: string) => call<'cancel_job', null>('cancel_job', { jobId }),
  convertImages: (jobId: string, sources: string[], format: string, icoSizes: number[], quality: number,
    deleteOriginal: boolean, resize?: Resize | null) =>
    call('convert_images', { jobId, sources, format, icoSizes, quality, deleteOriginal, resize: resize ?? null }),
  saveFlatImage: (src: string, b64: string, format: string, icoSizes: number[], quality: number,
    deleteOriginal: boolean, resize?: Resize | null) =>
    call('save_flat_image', { src, b64, format, icoSizes, quality, deleteOriginal, resize: resize ?? null }),
  convertVideos: (jobId: string, sources: string[], opts: VideoOpts) => call('convert_videos', { jobId, sources, opts }),
  ffmpegStatus: () => call('ffmpeg_status', {}),
  ffmpegSetPath: (path: string) => call('ffmpeg_set_path', { path }),
  ffmpegRemove: () => call('ffmpeg_remove', {}),
  ffmpegDownload: (jobId: string) => call('ffmpeg_download', { jobId }),
  deleteItems: (paths: string[], permanent: boolean) => call('delete_items', { paths, permanent }),
  elevatedOp: (op: string, sources: string[], dest: string, newName: string) =>
    call('elevated_op', { op, sources, dest, newName }),
  restoreTrash: (paths: string[]) => call('restore_trash', { paths }),
  renameItem: (path: string, newName: string, overwrite = false) => call<'rename_item', string>('rename_item', { path, newName, overwrite }),
  renameBatch: (pairs: RenamePair[]) => call('rename_batch', { pairs }),
  scanNfd: (path: string, recursive: boolean) => call('scan_nfd', { path, recursive }),
  createDir: (parent: string, name: string) => call<'create_dir', string>('create_dir', { parent, name }),
  createFile: (parent: string, name: string) => call<'create_file', string>('create_file', { parent, name }),
  readClipboard: () => call('read_clipboard', {}),
  saveClipFile: (parent: string, name: string, overwrite: boolean) => call('save_clip_file', { parent, name, overwrite }),
  clipboardSeq: () => call<'clipboard_seq', number>('clipboard_seq', {}),
  stashClipboard: (kind: 'text' | 'image', data: string) => call<'stash_clipboard', null>('stash_clipboard', { kind, data }),
  copyImageToClipboard: (path: string) => call<'copy_image_to_clipboard', null>('copy_image_to_clipboard', { path }),
  copyPngToClipboard: (b64: string) => call<'copy_png_to_clipboard', null>('copy_png_to_clipboard', { b64 }),
  savePng: (path: string, b64: string, overwrite?: boolean | null) => call('save_png', { path, b64, overwrite }),
  createSymlink: (linkPath: string, target: string) => call('create_symlink', { linkPath, target }),
  resolveShortcut: (path: string) => call('resolve_shortcut', { path }),
  projectLink: (name: string) => call<'project_link', { url: string; command: string }>('project_link', { name }),
  createProjectShortcut: (name: string, desc: string) => call<'create_project_shortcut', string>('create_project_shortcut', { name, desc }),
  openPur: (path: string) => call('open_pur', { path }),
  closePur: (token: number) => call<'close_pur', null>('close_pur', { token }),
  readTextPreview: (path: string, maxBytes: number) => call<'read_text_preview', TextPreview>('read_text_preview', { path, maxBytes }),
  readTextEnc: (path: string, maxBytes: number, encoding: string) =>
    call<'read_text_enc', TextPreview>('read_text_enc', { path, maxBytes, encoding }),
  readHex: (path: string, offset: number, maxBytes: number) => call('read_hex', { path, offset, maxBytes }),
  dirSize: (path: string) => call('dir_size', { path }),
  dirBreakdown: (path: string) => call('dir_breakdown', { path }),
  fileInfo: (path: string) => call('file_info', { path }),
  setAttributes: (path: string, readonly: boolean, hidden: boolean) => call('set_attributes', { path, readonly, hidden }),
  hashFile: (path: string) => call<'hash_file', string>('hash_file', { path }),
  readFileMeta: (path: string) => call('read_file_meta', { path }),
  readAiMeta: (path: string) => call('read_ai_meta', { path }),
  writeFileMeta: (path: string, comment: string, tags: string[]) => call('write_file_meta', { path, comment, tags }),
  gitStatus: (path: string) => call('git_status', { path }),
  gitGraph: (path: string, limit: number) => call('git_graph', { path, limit }),
  vcsOverview: (path: string, fetch: boolean) => call('vcs_overview', { path, fetch }),
  vcsCommit: (path: string, files: string[], message: string) => call<'vcs_commit', string>('vcs_commit', { path, files, message }),
  vcsPush: (path: string) => call<'vcs_push', string>('vcs_push', { path }),
  vcsPull: (path: string) => call<'vcs_pull', string>('vcs_pull', { path }),
  vcsResolve: (path: string, file: string, side: string) => call<'vcs_resolve', string>('vcs_resolve', { path, file, side }),
  vcsAbort: (path: string) => call<'vcs_abort', string>('vcs_abort', { path }),
  vcsDiscard: (path: string, files: VcsChange[]) => call<'vcs_discard', string>('vcs_discard', { path, files }),
  vcsUndoCommit: (path: string) => call<'vcs_undo_commit', string>('vcs_undo_commit', { path }),
  vcsRestoreTo: (path: string, rev: string) => call<'vcs_restore_to', string>('vcs_restore_to', { path, rev }),
  vcsBranchAt: (path: string, rev: string, name: string) => call<'vcs_branch_at', string>('vcs_branch_at', { path, rev, name }),
  vcsSetIdentity: (path: string, name: string, email: string) => call<'vcs_set_identity', string>('vcs_set_identity', { path, name, email }),
  vcsTortoise: (path: string, command: string) => call('vcs_tortoise', { path, command }),
  recentFiles: () => call<'recent_files', FileEntry[]>('recent_files', {}),
  watchDir: (panel: number, path: string) => call<'watch_dir', null>('watch_dir', { panel, path }),
  unwatch: (panel: number) => call<'unwatch', null>('unwatch', { panel }),
  searchStart: (searchId: string, root: string, opts: SearchOptions) => call<'search_start', null>('search_start', { searchId, root, opts }),
  searchCancel: (searchId: string) => call<'search_cancel', null>('search_cancel', { searchId }),
  thumbGet: (path: string, mtime: number, size: number, maxDim: number) =>
    call<'thumb_get', ThumbAnswer>('thumb_get', { path, mtime, size, maxDim }),
  thumbPut: (key: string, dataUrl: string, meta?: string | null) => call('thumb_put', { key, dataUrl, meta: meta ?? null }),
  thumbFind: (key: string) => call('thumb_find', { key }),
  urlThumb: (path: string, mtime: number) => call('url_thumb', { path, mtime }),
  psdThumb: (path: string, mtime: number, size: number) => call<'psd_thumb', ThumbAnswer | null>('psd_thumb', { path, mtime, size }),
  skpThumb: (path: string) => call<'skp_thumb', string | null>('skp_thumb', { path }),
  blendThumb: (path: string) => call('blend_thumb', { path }),
  blendGlb: (path: string, blender: string) => call('blend_glb', { path, blender }),
  blenderFound: (blender: string) => call<'blender_found', boolean>('blender_found', { blender }),
  gpuPresent: () => call<'gpu_present', boolean>('gpu_present', {}),
  skpMesh: (path: string) => call<'skp_mesh', ArrayBuffer>('skp_mesh', { path }),
  thumbCacheInfo: () => call('thumb_cache_info', {}),
  thumbCacheClear: () => call('thumb_cache_clear', {}),
  thumbCachePrune: (maxBytes: number) => call('thumb_cache_prune', { maxBytes }),
  pluginsGet: () => call<'plugins_get', PluginDef[]>('plugins_get', {}),
  pluginsAdd: (path: string, kind: string, extensions: string[]) => call('plugins_add', { path, kind, extensions }),
  pluginsRemove: (id: string) => call('plugins_remove', { id }),
  pluginsUpdate: (plugin: PluginDef) => call('plugins_update', { plugin }),
  installPluginFromUrl: (url: string, kind: string, extensions: string[], name: string) =>
    call('install_plugin_from_url', { url, kind, extensions, name }),
  installPluginFromFile: (path: string, kind: string, extensions: string[], name: string) =>
    call('install_plugin_from_file', { path, kind, extensions, name }),
  inspectPluginZip: (path: string) => call('inspect_plugin_zip', { path }),
  wcxList: (pluginPath: string, archivePath: string) => call<'wcx_list', ArchiveEntry[]>('wcx_list', { pluginPath, archivePath }),
  wcxExtract: (pluginPath: string, archivePath: string, targets: WcxTarget[], stripPrefix: string, destDir: string,
    jobId?: string | null) =>
    call('wcx_extract', { jobId: jobId ?? null, pluginPath, archivePath, targets, stripPrefix, destDir }),
  wlxView: (filePath: string) => call('wlx_view', { filePath }),
  wlxClose: () => call('wlx_close', {}),
  wfxAnswer: (id: number, ok: boolean, value: string) => call<'wfx_answer', null>('wfx_answer', { id, ok, value }),
  wfxCredsList: () => call('wfx_creds_list', {}),
  wfxCredsDelete: (target: string) => call('wfx_creds_delete', { target }),
  netRegister: (config: NetConfig) => call('net_register', { config }),
  netSavePassword: (connId: string, password: string) => call('net_save_password', { connId, password }),
  netDeletePassword: (connId: string) => call('net_delete_password', { connId }),
  netTest: (connId: string) => call('net_test', { connId }),
  netDisconnect: (connId: string) => call('net_disconnect', { connId }),
  rcloneAvailable: () => call<'rclone_available', boolean>('rclone_available', {}),
  rcloneRemotes: () => call('rclone_remotes', {}),
  rcloneSetPath: (path: string) => call('rclone_set_path', { path }),
  wdxFields: (pluginPath: string) => call('wdx_fields', { pluginPath }),
  wdxValues: (pluginPath: string, fieldIndex: number, unitIndex: number, files: string[]) =>
    call('wdx_values', { pluginPath, fieldIndex, unitIndex, files }),
  zipList: (archivePath: string) => call<'zip_list', ArchiveEntry[]>('zip_list', { archivePath }),
  zipExtract: (archivePath: string, targets: WcxTarget[], stripPrefix: string, destDir: string,
    password?: string | null, jobId?: string | null) =>
    call('zip_extract', { jobId: jobId ?? null, archivePath, targets, stripPrefix, destDir, password }),
  zipCreate: (jobId: string, archivePath: string, sources: string[]) => call('zip_create', { jobId, archivePath, sources }),
  zipDelete: (archivePath: string, targets: WcxTarget[]) => call('zip_delete', { archivePath, targets }),
  zipAdd: (archivePath: string, sources: string[], inner: string, replace = false, jobId?: string | null) =>
    call('zip_add', { jobId: jobId ?? null, archivePath, sources, inner, replace }),
  zipRename: (archivePath: string, renames: ZipRename[]) => call('zip_rename', { archivePath, renames }),
  zipNewEntry: (archivePath: string, path: string, isDir: boolean) => call('zip_new_entry', { archivePath, path, isDir }),
};

/** Commands the icon cache and the lister host page invoke beside the table. */
const sideApi = {
  shellIcon: (path: string, large: boolean, useAttrs: boolean, overlays: boolean) =>
    call<'shell_icon', string | null>('shell_icon', { path, large, useAttrs, overlays }),
  folderIcon: (path: string, large: boolean) => call<'folder_icon', string | null>('folder_icon', { path, large }),
  wlxSearch: (text: string, matchCase: boolean, wholeWords: boolean, backwards: boolean, first: boolean) =>
    call<'wlx_search', boolean>('wlx_search', { text, matchCase, wholeWords, backwards, first }),
  wlxSessionInfo: () => call<'wlx_session_info', { name?: string; search?: boolean } | null>('wlx_session_info', {}),
};

export const api = { ...localApi, ...remoteApi, ...sideApi };
export type Api = typeof api;
