// The board's ways out: pictures, the clipboard and JSON Canvas.
export { type ActionResult, type BoardAction, type ExportActions, createExportActions } from './actions';
export { type ExportBoard, type ExportCard } from './board';
export { toJsonCanvas } from './jsonCanvas';
export { exportFolderName, exportPath } from './paths';
export { pictureScene, pictureSize } from './scene';
