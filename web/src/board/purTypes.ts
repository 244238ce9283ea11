// A PureRef board as the back end's `open_pur` answers it. Optional fields are
// absent from a record when the board has no value for them.

export type Mat = [number, number, number, number, number, number];

export interface PurStroke {
  bbox: [number, number, number, number];
  d: string;
  color: string;
  width: number;
}

export interface PurItem {
  id: number;
  parent: number;
  z: number;
  kind: 'image' | 'note' | 'drawing' | 'group';
  mat: Mat;
  has_image: boolean;
  width?: number;
  height?: number;
  crop?: { w: number; h: number; ox: number; oy: number };
  linked?: boolean;
  source?: string;
  strokes?: PurStroke[];
  text?: string;
  fixed_size?: [number, number];
  background_color?: string;
  text_color?: string;
}

export interface PurBoard {
  token: number;
  items: PurItem[];
  scene_rect?: [number, number, number, number];
  format_version?: string;
  app_version?: string;
}
