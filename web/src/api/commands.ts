// Every back-end command by name, with its argument keys in the order the
// dispatcher takes them. `call` builds the argument object from this table, so
// a key can only be sent under its own name and in its own place.

import type {
  NetConfig, PluginDef, RenamePair, Resize, SearchOptions, VcsChange, VideoOpts, WcxTarget, WfxItem, ZipRename,
} from './records';

export const COMMAND_KEYS = {
  ai_check_key: ['provider', 'key'],
  ai_delete_key: ['provider'],
  ai_has_key: ['provider'],
  ai_list_models: ['provider', 'refresh'],
  ai_save_key: ['provider', 'key'],
  blend_glb: ['path', 'blender'],
  blend_thumb: ['path'],
  blender_found: ['blender'],
  cancel_job: ['jobId'],
  canvas_load: ['dir'],
  canvas_save: ['dir', 'json'],
  cli_args: [],
  clipboard_seq: [],
  close_pur: ['token'],
  convert_images: ['jobId', 'sources', 'format', 'icoSizes', 'quality', 'deleteOriginal', 'resize'],
  convert_videos: ['jobId', 'sources', 'opts'],
  copy_image_to_clipboard: ['path'],
  copy_items: ['jobId', 'sources', 'destDir', 'onConflict'],
  copy_png_to_clipboard: ['b64'],
  create_dir: ['parent', 'name'],
  create_file: ['parent', 'name'],
  create_project_shortcut: ['name', 'desc'],
  create_symlink: ['linkPath', 'target'],
  delete_items: ['paths', 'permanent'],
  dir_breakdown: ['path'],
  dir_size: ['path'],
  drag_icon: [],
  edit_file: ['path', 'editor'],
  elevated_op: ['op', 'sources', 'dest', 'newName'],
  everything_list: ['query', 'max'],
  everything_search: ['query', 'max'],
  ffmpeg_download: ['jobId'],
  ffmpeg_remove: [],
  ffmpeg_set_path: ['path'],
  ffmpeg_status: [],
  file_info: ['path'],
  folder_icon: ['path', 'large'],
  git_graph: ['path', 'limit'],
  git_status: ['path'],
  hash_file: ['path'],
  home_dir: [],
  inspect_plugin_zip: ['path'],
  install_plugin_from_file: ['path', 'kind', 'extensions', 'name'],
  install_plugin_from_url: ['url', 'kind', 'extensions', 'name'],
  list_dir: ['path'],
  list_dir_recursive: ['path'],
  list_drives: [],
  make_list_file: ['lines', 'utf8'],
  move_items: ['jobId', 'sources', 'destDir', 'onConflict'],
  net_delete: ['connId', 'items'],
  net_delete_password: ['connId'],
  net_disconnect: ['connId'],
  net_download: ['jobId', 'connId', 'items', 'destDir', 'mov'],
  net_fetch: ['connId', 'remote', 'destDir'],
  net_list: ['connId', 'path'],
  net_mkdir: ['connId', 'path'],
  net_register: ['config'],
  net_renmov: ['connId', 'oldPath', 'newPath', 'mov', 'overwrite'],
  net_save_password: ['connId', 'password'],
  net_test: ['connId'],
  net_upload: ['jobId', 'connId', 'sources', 'destDir', 'mov'],
  notes_dir: ['custom'],
  open_path: ['path'],
  open_pur: ['path'],
  open_terminal: ['dir', 'shell', 'profile'],
  plugins_add: ['path', 'kind', 'extensions'],
  plugins_get: [],
  plugins_remove: ['id'],
  plugins_update: ['plugin'],
  project_link: ['name'],
  psd_thumb: ['path', 'mtime', 'size'],
  rclone_available: [],
  rclone_delete: ['remote', 'items'],
  rclone_disconnect: ['remote'],
  rclone_download: ['jobId', 'remote', 'items', 'destDir', 'mov'],
  rclone_fetch: ['remote', 'remotePath', 'destDir'],
  rclone_list: ['remote', 'path'],
  rclone_mkdir: ['remote', 'path'],
  rclone_remotes: [],
  rclone_renmov: ['remote', 'oldPath', 'newPath', 'mov', 'overwrite'],
  rclone_set_path: ['path'],
  rclone_upload: ['jobId', 'remote', 'sources', 'destDir', 'mov'],
  read_ai_meta: ['path'],
  read_clipboard: [],
  read_file_meta: ['path'],
  read_hex: ['path', 'offset', 'maxBytes'],
  read_text_enc: ['path', 'maxBytes', 'encoding'],
  read_text_preview: ['path', 'maxBytes'],
  recent_files: [],
  rename_batch: ['pairs'],
  rename_item: ['path', 'newName', 'overwrite'],
  resolve_shortcut: ['path'],
  restore_trash: ['paths'],
  reveal_in_explorer: ['path'],
  run_command: ['dir', 'command'],
  run_exec: ['path', 'params', 'dir'],
  save_clip_file: ['parent', 'name', 'overwrite'],
  save_flat_image: ['src', 'b64', 'format', 'icoSizes', 'quality', 'deleteOriginal', 'resize'],
  save_png: ['path', 'b64', 'overwrite'],
  scan_nfd: ['path', 'recursive'],
  search_cancel: ['searchId'],
  search_start: ['searchId', 'root', 'opts'],
  set_attributes: ['path', 'readonly', 'hidden'],
  shell_context_menu: ['paths', 'extended'],
  shell_icon: ['path', 'large', 'useAttrs', 'overlays'],
  skp_mesh: ['path'],
  skp_thumb: ['path'],
  stash_clipboard: ['kind', 'data'],
  temp_dir: [],
  term_kill: ['id'],
  term_open: ['id', 'dir', 'shell', 'cols', 'rows'],
  term_resize: ['id', 'cols', 'rows'],
  term_write: ['id', 'data'],
  theme_gallery_css: ['file'],
  theme_gallery_index: [],
  thumb_cache_clear: [],
  thumb_cache_info: [],
  thumb_cache_prune: ['maxBytes'],
  thumb_find: ['key'],
  thumb_get: ['path', 'mtime', 'size', 'maxDim'],
  thumb_put: ['key', 'dataUrl', 'meta'],
  unwatch: ['panel'],
  url_thumb: ['path', 'mtime'],
  vcs_abort: ['path'],
  vcs_branch_at: ['path', 'rev', 'name'],
  vcs_commit: ['path', 'files', 'message'],
  vcs_discard: ['path', 'files'],
  vcs_overview: ['path', 'fetch'],
  vcs_pull: ['path'],
  vcs_push: ['path'],
  vcs_resolve: ['path', 'file', 'side'],
  vcs_restore_to: ['path', 'rev'],
  vcs_set_identity: ['path', 'name', 'email'],
  vcs_tortoise: ['path', 'command'],
  vcs_undo_commit: ['path'],
  watch_dir: ['panel', 'path'],
  wcx_extract: ['jobId', 'pluginPath', 'archivePath', 'targets', 'stripPrefix', 'destDir'],
  wcx_list: ['pluginPath', 'archivePath'],
  wdx_fields: ['pluginPath'],
  wdx_values: ['pluginPath', 'fieldIndex', 'unitIndex', 'files'],
  weather_get: ['city', 'units', 'refresh'],
  wfx_answer: ['id', 'ok', 'value'],
  wfx_creds_delete: ['target'],
  wfx_creds_list: [],
  wfx_delete: ['pluginPath', 'items'],
  wfx_disconnect: ['pluginPath', 'root'],
  wfx_download: ['jobId', 'pluginPath', 'items', 'destDir', 'mov'],
  wfx_execute: ['pluginPath', 'remote', 'verb'],
  wfx_fetch: ['pluginPath', 'remote', 'destDir'],
  wfx_list: ['pluginPath', 'path'],
  wfx_mkdir: ['pluginPath', 'path'],
  wfx_renmov: ['pluginPath', 'oldPath', 'newPath', 'mov', 'overwrite'],
  wfx_upload: ['jobId', 'pluginPath', 'sources', 'destDir', 'mov'],
  win_transparency_enabled: [],
  wlx_close: [],
  wlx_search: ['text', 'matchCase', 'wholeWords', 'backwards', 'first'],
  wlx_session_info: [],
  wlx_view: ['filePath'],
  write_file_meta: ['path', 'comment', 'tags'],
  write_text_enc: ['path', 'text', 'encoding'],
  write_text_file: ['path', 'text'],
  zip_add: ['archivePath', 'sources', 'inner', 'replace'],
  zip_create: ['jobId', 'archivePath', 'sources'],
  zip_delete: ['archivePath', 'targets'],
  zip_extract: ['jobId', 'archivePath', 'targets', 'stripPrefix', 'destDir', 'password'],
  zip_list: ['archivePath'],
  zip_new_entry: ['archivePath', 'path', 'isDir'],
  zip_rename: ['archivePath', 'renames'],
} as const satisfies Record<string, readonly string[]>;

export type CommandName = keyof typeof COMMAND_KEYS;

/** Argument object of each command; optional keys are the ones that may be absent or null. */
export interface CommandArgs {
  ai_check_key: { provider: string; key?: string | null };
  ai_delete_key: { provider: string };
  ai_has_key: { provider: string };
  ai_list_models: { provider: string; refresh: boolean };
  ai_save_key: { provider: string; key: string };
  blend_glb: { path: string; blender: string };
  blend_thumb: { path: string };
  blender_found: { blender: string };
  cancel_job: { jobId: string };
  canvas_load: { dir: string };
  canvas_save: { dir: string; json: string };
  cli_args: Record<string, never>;
  clipboard_seq: Record<string, never>;
  close_pur: { token: number };
  convert_images: { jobId: string; sources: string[]; format: string; icoSizes: number[]; quality: number; deleteOriginal: boolean; resize?: Resize | null };
  convert_videos: { jobId: string; sources: string[]; opts: VideoOpts };
  copy_image_to_clipboard: { path: string };
  copy_items: { jobId: string; sources: string[]; destDir: string; onConflict: string };
  copy_png_to_clipboard: { b64: string };
  create_dir: { parent: string; name: string };
  create_file: { parent: string; name: string };
  create_project_shortcut: { name: string; desc: string };
  create_symlink: { linkPath: string; target: string };
  delete_items: { paths: string[]; permanent: boolean };
  dir_breakdown: { path: string };
  dir_size: { path: string };
  drag_icon: Record<string, never>;
  edit_file: { path: string; editor?: string | null };
  elevated_op: { op: string; sources: string[]; dest: string; newName: string };
  everything_list: { query: string; max: number };
  everything_search: { query: string; max: number };
  ffmpeg_download: { jobId: string };
  ffmpeg_remove: Record<string, never>;
  ffmpeg_set_path: { path: string };
  ffmpeg_status: Record<string, never>;
  file_info: { path: string };
  folder_icon: { path: string; large: boolean };
  git_graph: { path: string; limit: number };
  git_status: { path: string };
  hash_file: { path: string };
  home_dir: Record<string, never>;
  inspect_plugin_zip: { path: string };
  install_plugin_from_file: { path: string; kind: string; extensions: string[]; name: string };
  install_plugin_from_url: { url: string; kind: string; extensions: string[]; name: string };
  list_dir: { path: string };
  list_dir_recursive: { path: string };
  list_drives: Record<string, never>;
  make_list_file: { lines: string[]; utf8: boolean };
  move_items: { jobId: string; sources: string[]; destDir: string; onConflict: string };
  net_delete: { connId: string; items: WfxItem[] };
  net_delete_password: { connId: string };
  net_disconnect: { connId: string };
  net_download: { jobId: string; connId: string; items: WfxItem[]; destDir: string; mov: boolean };
  net_fetch: { connId: string; remote: string; destDir: string };
  net_list: { connId: string; path: string };
  net_mkdir: { connId: string; path: string };
  net_register: { config: NetConfig };
  net_renmov: { connId: string; oldPath: string; newPath: string; mov: boolean; overwrite: boolean };
  net_save_password: { connId: string; password: string };
  net_test: { connId: string };
  net_upload: { jobId: string; connId: string; sources: string[]; destDir: string; mov: boolean };
  notes_dir: { custom?: string | null };
  open_path: { path: string };
  open_pur: { path: string };
  open_terminal: { dir: string; shell?: string | null; profile?: string | null };
  plugins_add: { path: string; kind: string; extensions: string[] };
  plugins_get: Record<string, never>;
  plugins_remove: { id: string };
  plugins_update: { plugin: PluginDef };
  project_link: { name: string };
  psd_thumb: { path: string; mtime: number; size: number };
  rclone_available: Record<string, never>;
  rclone_delete: { remote: string; items: WfxItem[] };
  rclone_disconnect: { remote: string };
  rclone_download: { jobId: string; remote: string; items: WfxItem[]; destDir: string; mov: boolean };
  rclone_fetch: { remote: string; remotePath: string; destDir: string };
  rclone_list: { remote: string; path: string };
  rclone_mkdir: { remote: string; path: string };
  rclone_remotes: Record<string, never>;
  rclone_renmov: { remote: string; oldPath: string; newPath: string; mov: boolean; overwrite: boolean };
  rclone_set_path: { path: string };
  rclone_upload: { jobId: string; remote: string; sources: string[]; destDir: string; mov: boolean };
  read_ai_meta: { path: string };
  read_clipboard: Record<string, never>;
  read_file_meta: { path: string };
  read_hex: { path: string; offset: number; maxBytes: number };
  read_text_enc: { path: string; maxBytes: number; encoding: string };
  read_text_preview: { path: string; maxBytes: number };
  recent_files: Record<string, never>;
  rename_batch: { pairs: RenamePair[] };
  rename_item: { path: string; newName: string; overwrite: boolean };
  resolve_shortcut: { path: string };
  restore_trash: { paths: string[] };
  reveal_in_explorer: { path: string };
  run_command: { dir: string; command: string };
  run_exec: { path: string; params?: string | null; dir?: string | null };
  save_clip_file: { parent: string; name: string; overwrite: boolean };
  save_flat_image: { src: string; b64: string; format: string; icoSizes: number[]; quality: number; deleteOriginal: boolean; resize?: Resize | null };
  save_png: { path: string; b64: string; overwrite?: boolean | null };
  scan_nfd: { path: string; recursive: boolean };
  search_cancel: { searchId: string };
  search_start: { searchId: string; root: string; opts: SearchOptions };
  set_attributes: { path: string; readonly: boolean; hidden: boolean };
  shell_context_menu: { paths: string[]; extended: boolean };
  shell_icon: { path: string; large: boolean; useAttrs: boolean; overlays: boolean };
  skp_mesh: { path: string };
  skp_thumb: { path: string };
  stash_clipboard: { kind: string; data: string };
  temp_dir: Record<string, never>;
  term_kill: { id: number };
  term_open: { id: number; dir: string; shell: string; cols: number; rows: number };
  term_resize: { id: number; cols: number; rows: number };
  term_write: { id: number; data: string };
  theme_gallery_css: { file: string };
  theme_gallery_index: Record<string, never>;
  thumb_cache_clear: Record<string, never>;
  thumb_cache_info: Record<string, never>;
  thumb_cache_prune: { maxBytes: number };
  thumb_find: { key: string };
  thumb_get: { path: string; mtime: number; size: number; maxDim: number };
  thumb_put: { key: string; dataUrl: string; meta?: string | null };
  unwatch: { panel: number };
  url_thumb: { path: string; mtime: number };
  vcs_abort: { path: string };
  vcs_branch_at: { path: string; rev: string; name: string };
  vcs_commit: { path: string; files: string[]; message: string };
  vcs_discard: { path: string; files: VcsChange[] };
  vcs_overview: { path: string; fetch: boolean };
  vcs_pull: { path: string };
  vcs_push: { path: string };
  vcs_resolve: { path: string; file: string; side: string };
  vcs_restore_to: { path: string; rev: string };
  vcs_set_identity: { path: string; name: string; email: string };
  vcs_tortoise: { path: string; command: string };
  vcs_undo_commit: { path: string };
  watch_dir: { panel: number; path: string };
  wcx_extract: { jobId?: string | null; pluginPath: string; archivePath: string; targets: WcxTarget[]; stripPrefix: string; destDir: string };
  wcx_list: { pluginPath: string; archivePath: string };
  wdx_fields: { pluginPath: string };
  wdx_values: { pluginPath: string; fieldIndex: number; unitIndex: number; files: string[] };
  weather_get: { city?: string | null; units: string; refresh: boolean };
  wfx_answer: { id: number; ok: boolean; value: string };
  wfx_creds_delete: { target: string };
  wfx_creds_list: Record<string, never>;
  wfx_delete: { pluginPath: string; items: WfxItem[] };
  wfx_disconnect: { pluginPath: string; root: string };
  wfx_download: { jobId: string; pluginPath: string; items: WfxItem[]; destDir: string; mov: boolean };
  wfx_execute: { pluginPath: string; remote: string; verb: string };
  wfx_fetch: { pluginPath: string; remote: string; destDir: string };
  wfx_list: { pluginPath: string; path: string };
  wfx_mkdir: { pluginPath: string; path: string };
  wfx_renmov: { pluginPath: string; oldPath: string; newPath: string; mov: boolean; overwrite: boolean };
  wfx_upload: { jobId: string; pluginPath: string; sources: string[]; destDir: string; mov: boolean };
  win_transparency_enabled: Record<string, never>;
  wlx_close: Record<string, never>;
  wlx_search: { text: string; matchCase: boolean; wholeWords: boolean; backwards: boolean; first: boolean };
  wlx_session_info: Record<string, never>;
  wlx_view: { filePath: string };
  write_file_meta: { path: string; comment: string; tags: string[] };
  write_text_enc: { path: string; text: string; encoding: string };
  write_text_file: { path: string; text: string };
  zip_add: { archivePath: string; sources: string[]; inner: string; replace?: boolean | null };
  zip_create: { jobId: string; archivePath: string; sources: string[] };
  zip_delete: { archivePath: string; targets: WcxTarget[] };
  zip_extract: { jobId?: string | null; archivePath: string; targets: WcxTarget[]; stripPrefix: string; destDir: string; password?: string | null };
  zip_list: { archivePath: string };
  zip_new_entry: { archivePath: string; path: string; isDir: boolean };
  zip_rename: { archivePath: string; renames: ZipRename[] };
}
