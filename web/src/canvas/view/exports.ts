// The board's picture and JSON Canvas exports, as the host's menu runs them.
export { type ExportActions, type ExportBoard, createExportActions as boardExports } from '../export';
