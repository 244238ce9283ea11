export { DrawingLayer, type DrawingLayerProps } from './DrawingLayer';
