// The board's model: the document, its merge and save pipeline, and the maths
// the board and its export share.
export * from './types';
export * from './document';
export * from './ids';
export * from './cache';
export * from './sync';
export * from './merge';
export * from './layout';
export * from './snap';
export * from './connectors';
export * from './strokes';
export * from './undo';
export * from './io';
